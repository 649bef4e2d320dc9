/*
 * Tests the folder manager that the Plugin Folders button opens in the window's overlay, and the
 * text kept under the pluginFolders64 setting. Entries split on semicolons, quotes protect a
 * semicolon inside a path, and empty entries are dropped. The manager adds folders through the
 * fixture's chooser or addFolder, removes the selected row, and stores the joined text when Save
 * is clicked or the overlay is closed another way. An unedited list keeps its stored text
 * unchanged, even where rejoining would alter it.
 */
#include "BrowserFixture.h"

#include "Plugins/Browser/PluginFolderManager.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
class PluginFolderManagerTest : public BrowserFixture
{
protected:
    // Writes the setting before opening, then clicks Plugin Folders. EXPECT_NE is used because
    // gtest's ASSERT macros only compile in functions that return void.
    PluginFolderManager& openManager (const juce::String& stored)
    {
        controller->getSettingsFile().setValue ("pluginFolders64", stored);
        auto& p = open();
        p.buttonClicked (&p.getButton (PluginBrowser::pluginFoldersButton));
        EXPECT_NE (p.getFolderManager(), nullptr);
        return *p.getFolderManager();
    }

    juce::String stored() const { return controller->getSettingsFile().getValue ("pluginFolders64"); }
};
} // namespace

TEST (PluginFolderTextTest, SplitsAndJoinsWithQuotesAroundSemicolons)
{
    // The trailing slash in /b/ is kept, the quoted /c;d loses its quotes but keeps its semicolon,
    // and the empty entries are dropped.
    EXPECT_EQ (splitPluginFolders ("/a;/b/;\"/c;d\";;"), juce::StringArray ({ "/a", "/b/", "/c;d" }));
    EXPECT_EQ (splitPluginFolders (""), juce::StringArray());
    // Only entries that contain a semicolon are quoted.
    EXPECT_EQ (joinPluginFolders ({ "/a", "/c;d" }), "/a;\"/c;d\"");
    EXPECT_EQ (joinPluginFolders ({ "/a", "/b" }), "/a;/b");
    const juce::StringArray odd { "/x;y;z", "/plain", ";" };
    // The round trip holds even for an entry that is just a semicolon.
    EXPECT_EQ (splitPluginFolders (joinPluginFolders (odd)), odd);
}

TEST_F (PluginFolderManagerTest, ShowsTheStoredFoldersInAnOverlay)
{
    auto& manager = openManager ("/x;\"/a;b\";/y");
    ASSERT_NE (window->getOverlay(), nullptr);
    EXPECT_EQ (window->getOverlay()->getTitle(), "Scan these folders for plugins:");
    EXPECT_EQ (window->getOverlay()->getEmbeddedComponent(), &manager);
    EXPECT_EQ (manager.getFolders(), juce::StringArray ({ "/x", "/a;b", "/y" }));
    EXPECT_EQ (manager.getAddButton().getButtonText(), "Add Folder");
    EXPECT_EQ (manager.getRemoveButton().getButtonText(), "Remove Folder");
    EXPECT_EQ (manager.getSaveButton().getTooltip(), "Save folders");
}

TEST_F (PluginFolderManagerTest, AddsExactlyNewFoldersAndRemovesTheSelectedOne)
{
    auto& manager = openManager ("/a");
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The fake chooser answers the first request with the home folder. The second Add click finds
    // no answer left and counts as cancelled.
    chooser->answers.push_back (home);
    manager.buttonClicked (&manager.getAddButton());
    EXPECT_EQ (chooser->titles.strings.getLast(), "Please select directory...");
    // The text /a/ differs from /a and is added, while the second /a is a duplicate and is
    // skipped; that leaves three folders.
    manager.addFolder ("/a/");
    manager.addFolder ("/a");
    manager.buttonClicked (&manager.getAddButton()); // cancelled
    EXPECT_EQ (manager.getFolders(), juce::StringArray (std::initializer_list<juce::String> { "/a", home.getFullPathName(), "/a/" }));
    EXPECT_EQ (manager.getList().getModel()->getNumRows(), 3);

    // With no row selected, Remove changes nothing.
    manager.buttonClicked (&manager.getRemoveButton()); // nothing selected
    EXPECT_EQ (manager.getFolders().size(), 3);
    manager.getList().selectRow (1);
    manager.buttonClicked (&manager.getRemoveButton());
    EXPECT_EQ (manager.getFolders(), juce::StringArray ({ "/a", "/a/" }));
    EXPECT_EQ (manager.getList().getModel()->getNumRows(), 2);

    // Save closes the overlay and stores the joined text /a;/a/.
    manager.buttonClicked (&manager.getSaveButton());
    EXPECT_EQ (window->getOverlay(), nullptr);
    EXPECT_EQ (stored(), "/a;/a/");
}

TEST_F (PluginFolderManagerTest, StoresTheFoldersHoweverTheOverlayCloses)
{
    auto& manager = openManager ("/a");
    manager.addFolder ("/my;plugins");
    window->closeOverlays(); // as a click on the shade does
    // The folder with a semicolon is stored in quotes, and reopening splits it back into the same
    // entry.
    EXPECT_EQ (stored(), "/a;\"/my;plugins\"");

    auto& again = openManager (stored());
    EXPECT_EQ (again.getFolders(), juce::StringArray ({ "/a", "/my;plugins" }));
}

TEST_F (PluginFolderManagerTest, UnchangedListIsStoredUnchanged)
{
    // Rejoining would turn /x;;/y; into /x;/y and the quoted /plain into /plain, so equality shows
    // the original text is kept.
    for (const auto* text : { "/x;;/y;", "", "\"/plain\"" })
    {
        openManager (text);
        window->closeOverlays();
        EXPECT_EQ (stored(), text);
    }
}

TEST_F (PluginFolderManagerTest, LaysOutAndPaintsItsRows)
{
    auto& manager = openManager ("/first;/second");
    manager.setSize (600, 300);
    // At 600 × 300 the list is inset 4 at the sides and is 266 tall. The 26-high button row sits
    // at y 270 with 4 left below it; Add and Remove sit 4 apart on the left, and Save ends at 592.
    EXPECT_EQ (manager.getList().getBounds(), juce::Rectangle<int> (4, 0, 592, 266));
    EXPECT_EQ (manager.getList().getRowHeight(), 39);
    EXPECT_EQ (manager.getAddButton().getBounds(), juce::Rectangle<int> (4, 270, 100, 26));
    EXPECT_EQ (manager.getRemoveButton().getBounds(), juce::Rectangle<int> (108, 270, 100, 26));
    EXPECT_EQ (manager.getSaveButton().getBounds(), juce::Rectangle<int> (492, 270, 100, 26));

    auto* model = manager.getList().getModel();
    for (const bool selected : { true, false })
    {
        juce::Image image (juce::Image::ARGB, 200, 39, true);
        {
            juce::Graphics g (image);
            model->paintListBoxItem (0, g, 200, 39, selected);
        }
        // A selected row fills with 0xff808080 and draws white text. An unselected row leaves the
        // background transparent and draws 0xff555555; the text is searched for in the left 100
        // pixels.
        EXPECT_EQ (image.getPixelAt (199, 0), juce::Colour (selected ? 0xff808080 : 0x00000000));
        bool text = false;
        for (int y = 0; y < 39; ++y)
            for (int x = 0; x < 100; ++x)
                text = text || image.getPixelAt (x, y) == juce::Colour (selected ? 0xffffffff : 0xff555555);
        EXPECT_TRUE (text);
    }
}
} // namespace corvane
