/*
 * Tests PluginListModel, which shows one or more ModuleLists as consecutive rows and keeps each
 * type's Show state in a HiddenPluginSet of file paths. Rows are looked up through the added lists
 * at every call, so a list that grows gains rows without being added again. The Show column uses
 * toggles made or reused through refreshComponentForCell, and a double-click flips the hidden
 * state and updates the toggle that currently stands for that row. Painting is checked pixel by
 * pixel for colours and for an ellipsis on long names.
 */
#include "BrowserFixture.h"

#include "Gui/TWLookAndFeel.h"
#include "Support/ScopedGuiForTests.h"

#include <gtest/gtest.h>

namespace corvane
{
using namespace corvane::test;

namespace
{
class PluginListModelTest : public ::testing::Test
{
protected:
    void SetUp() override { writeThemeColours (resources); }

    static juce::PluginDescription type (const juce::String& name, const juce::String& file, int uid)
    {
        juce::PluginDescription d;
        d.name = name;
        d.pluginFormatName = "VST3";
        d.fileOrIdentifier = file;
        // Both ids take uid, so the types differ by id as well as by name.
        d.uniqueId = d.deprecatedUid = uid;
        return d;
    }

    // Paints a one-row model's row background and one cell into a transparent image 20 pixels
    // high. imageWidth can exceed cellWidth, so any ink drawn past the cell can be seen.
    juce::Image paintCell (int column, bool selected, const juce::String& name, int cellWidth, int imageWidth)
    {
        ModuleList list;
        list.add (type (name, "/plugins/Cell.vst3", 1));
        PluginListModel model (resources, hidden);
        model.addList (list);
        juce::Image image (juce::Image::ARGB, imageWidth, 20, true);
        juce::Graphics g (image);
        model.paintRowBackground (g, 0, imageWidth, 20, selected);
        model.paintCell (g, 0, column, cellWidth, 20, selected);
        return image;
    }

    /** The colours of the pixels that are neither the background nor blends. */
    static bool hasPixel (const juce::Image& image, juce::Colour colour, int fromX = 0)
    {
        // Matches exact colours only, so blended edge pixels never count.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = fromX; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) == colour)
                    return true;
        return false;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    ScopedGuiForTests gui;
    // A bare component that serves only as the source of the mouse events passed to the
    // double-clicks.
    juce::Component table;
    UIResources resources;
    HiddenPluginSet hidden;
};
} // namespace

TEST_F (PluginListModelTest, RowsRunThroughTheListsInTheOrderTheyWereAdded)
{
    ModuleList first, empty, second;
    first.add (type ("A", "/a", 1));
    first.add (type ("B", "/b", 2));
    second.add (type ("C", "/c", 3));
    PluginListModel model (resources, hidden);
    model.addList (first);
    model.addList (empty);
    model.addList (second);
    EXPECT_EQ (model.getNumRows(), 3);
    EXPECT_EQ (model.getDescription (2)->name, "C");
    // Indices past the end or below zero both give null.
    EXPECT_EQ (model.getDescription (3), nullptr);
    EXPECT_EQ (model.getDescription (-1), nullptr);

    second.add (type ("D", "/d", 4)); // the lists are read at every call
    EXPECT_EQ (model.getNumRows(), 4);
    EXPECT_EQ (model.getDescription (3)->name, "D");
}

TEST_F (PluginListModelTest, PaintsRowsAndCellsInTheirColours)
{
    // A selected row fills to its right edge with 0xff808080 and draws its name in white.
    const auto selected = paintCell (PluginListModel::nameColumn, true, "Synth", 200, 200);
    EXPECT_EQ (selected.getPixelAt (199, 0), juce::Colour (0xff808080));
    EXPECT_TRUE (hasPixel (selected, juce::Colours::white));

    const auto plain = paintCell (PluginListModel::nameColumn, false, "Synth", 200, 200);
    EXPECT_EQ (plain.getPixelAt (199, 0).getAlpha(), 0);
    EXPECT_TRUE (hasPixel (plain, juce::Colour (0xff555555)));

    // The Show column draws no text, because its toggle is a separate component. Only the
    // transparent row background remains, sampled every 7 pixels along the middle line.
    const auto show = paintCell (PluginListModel::showColumn, false, "Synth", 200, 200);
    EXPECT_FALSE (hasPixel (show, juce::Colour (0xff555555)));
    for (int x = 0; x < 200; x += 7)
        EXPECT_EQ (show.getPixelAt (x, 10).getAlpha(), 0);
}

TEST_F (PluginListModelTest, LongTextsEndInAnEllipsis)
{
    const int width = 80;
    // Twenty-four capitals cannot fit in 80 pixels. The 300-wide image makes any ink past the cell
    // count as beyond.
    const auto image = paintCell (PluginListModel::nameColumn, false, "MMMMMMMMMMMMMMMMMMMMMMMM", width, 300);
    int inkAbove = 0, inkBelow = 0, inkBeyond = 0;
    // Scans the last 12 pixels of the cell and everything past it, sorting ink into three counts:
    // beyond the cell, upper half and lower half.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = width - 12; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ++(x >= width ? inkBeyond : y < image.getHeight() / 2 ? inkAbove : inkBelow);
    // The last pixels of the cell hold the dots, low on the line, not a cut capital.
    EXPECT_GT (inkBelow, 0);
    EXPECT_EQ (inkAbove, 0);
    EXPECT_EQ (inkBeyond, 0);
}

TEST_F (PluginListModelTest, TwoTypesOfOneFileShareTheirShowState)
{
    ModuleList list;
    list.add (type ("Synth Mono", "/plugins/Twin.vst3", 1));
    list.add (type ("Synth Poly", "/plugins/Twin.vst3", 2));
    list.add (type ("Other", "/plugins/Other.vst3", 3));
    PluginListModel model (resources, hidden);
    model.addList (list);

    // Rows 0 and 1 share a file. Given no existing component, the model makes a toggle, which
    // starts on because the hidden set is empty.
    std::unique_ptr<juce::Component> first (model.refreshComponentForCell (0, PluginListModel::showColumn, false, nullptr));
    std::unique_ptr<juce::Component> second (model.refreshComponentForCell (1, PluginListModel::showColumn, false, nullptr));
    auto* toggle = dynamic_cast<juce::ToggleButton*> (first.get());
    auto* twin = dynamic_cast<juce::ToggleButton*> (second.get());
    ASSERT_NE (toggle, nullptr);
    ASSERT_NE (twin, nullptr);
    EXPECT_TRUE (toggle->getToggleState());
    // Columns other than Show get no component.
    EXPECT_EQ (model.refreshComponentForCell (0, PluginListModel::nameColumn, false, nullptr), nullptr);

    // Switching one toggle off hides the shared file, but the twin's toggle only changes when the
    // model refreshes it.
    toggle->setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (hidden, HiddenPluginSet ({ "/plugins/Twin.vst3" }));
    EXPECT_TRUE (twin->getToggleState()); // until the table refreshes it
    EXPECT_EQ (model.refreshComponentForCell (1, PluginListModel::showColumn, false, twin), twin);
    EXPECT_FALSE (twin->getToggleState());

    // Switching the twin back on removes the shared file from the set.
    twin->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (hidden.empty());

    // A toggle the table reuses for another row stands for that row only.
    EXPECT_EQ (model.refreshComponentForCell (2, PluginListModel::showColumn, false, twin), twin);
    // This hides the Twin file again, but the reused toggle now stands for row 2, so it must stay
    // on.
    model.cellDoubleClicked (1, PluginListModel::nameColumn, anyMouseEvent (table));
    EXPECT_TRUE (twin->getToggleState()) << "the row it showed before must not switch it";
    // A double-click on the File column also flips the state, so the column clicked makes no
    // difference.
    model.cellDoubleClicked (2, PluginListModel::fileColumn, anyMouseEvent (table));
    EXPECT_FALSE (twin->getToggleState());
    EXPECT_EQ (hidden, HiddenPluginSet ({ "/plugins/Twin.vst3", "/plugins/Other.vst3" }));
}

TEST_F (PluginListModelTest, ToggleDeletedByTheTableIsSkipped)
{
    ModuleList list;
    list.add (type ("Synth", "/plugins/Synth.vst3", 1));
    PluginListModel model (resources, hidden);
    model.addList (list);
    // The table may delete a toggle the model made, after which findToggle must return null for
    // that type.
    delete model.refreshComponentForCell (0, PluginListModel::showColumn, false, nullptr);
    EXPECT_EQ (model.findToggle (list[0]), nullptr);
    // With no live toggle, the double-click still adds the file to the hidden set.
    model.cellDoubleClicked (0, 2, anyMouseEvent (table));
    EXPECT_EQ (hidden.count ("/plugins/Synth.vst3"), 1u);
}
} // namespace corvane
