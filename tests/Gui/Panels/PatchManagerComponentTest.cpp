/*
 * Tests the patch panel on the Advanced screen: its chooser, its New, Delete and Save buttons, and
 * the message boxes a patch load can raise. Each test builds the main component through the
 * PatchPagesTest fixture, writes patch files into the user Patches folder, and then loads either
 * through the controller's loadPatch or through the chooser's selectionChanged, as the picker
 * would. Anything a load posts only appears after settle, which runs the message loop and then
 * ticks the main component. Results are read back from the panel, the controller's current patch
 * name, the log and the message box on top.
 */
#include "Engine/Platform/ProductIdentity.h"
#include "Gui/Panels/PatchEditComponent.h"
#include "Gui/Panels/PatchPagesTest.h"
#include "Gui/TWButton.h"

namespace corvane
{
namespace
{
using PatchManagerTest = test::PatchPagesTest;

// Returns the list's item names in index order, so tests can find an index by name (indexOf gives
// -1 when the name is absent) or check membership.
juce::StringArray itemNames (const TWList& list)
{
    juce::StringArray names;
    for (int i = 0; i < list.getNumItems(); ++i)
        names.add (list.getItemName (i));
    return names;
}

/** Picks item `name` as the picker would. */
void pick (TWList& list, const juce::String& name) { list.selectionChanged (nullptr, itemNames (list).indexOf (name)); }
} // namespace

TEST_F (PatchManagerTest, TheChooserShowsTheCurrentPatchAndDeleteOnlyServesUserPatches)
{
    buildMain();
    auto& list = panel().getPatchList();
    EXPECT_EQ (list.getTitle(), "Select a patch");
    EXPECT_EQ (list.getTooltip(), "Select a patch");
    // No patch has been loaded yet, so the current name is empty, yet the chooser already shows
    // "Default".
    EXPECT_EQ (controller->getCurrentPatchName(), "");
    EXPECT_EQ (list.getSelectedItemName(), "Default") << "before any load the default patch is current";
    // Delete starts disabled because the default patch is not a user patch.
    EXPECT_FALSE (panel().getDeleteButton().isEnabled());

    writePatch ("RHODES");
    writePatch ("Groove");
    // Only "Groove" expects Delete enabled, even though "RHODES" was written here as well. Groove
    // comes again after the disabled cases to prove the button is enabled again.
    const std::pair<const char*, bool> cases[] = {
        { "Groove", true }, { "Default", false }, { "Test Piano", false }, { "Rhodes", false }, { "RHODES", false },
        { "Groove", true },
    };
    for (const auto& [name, deletable] : cases)
    {
        ASSERT_TRUE (controller->loadPatch (name)) << name;
        // A load of a name the chooser does not list cannot be selected, so the selection is only
        // checked for listed names; the Delete state is checked for every case.
        if (itemNames (panel().getPatchList()).contains (name))
        {
            EXPECT_EQ (panel().getPatchList().getSelectedItemName(), name) << "the panel follows every load";
        }
        EXPECT_EQ (panel().getDeleteButton().isEnabled(), deletable) << name;
    }
}

TEST_F (PatchManagerTest, NamesThatDifferInCaseAreBothListedAndTheExactOneSelected)
{
    buildMain();
    writePatch ("bass");
    writePatch ("Bass");
    ASSERT_TRUE (controller->loadPatch ("Bass"));
    auto& list = panel().getPatchList();
    const auto names = itemNames (list);
    EXPECT_TRUE (names.contains ("bass") && names.contains ("Bass"));
    EXPECT_EQ (list.getSelectedItemName(), "Bass");
    // selectionChanged with the index of "bass" loads that patch, and the selection follows the
    // exact-case name rather than "Bass".
    pick (list, "bass");
    EXPECT_EQ (controller->getCurrentPatchName(), "bass");
    EXPECT_EQ (list.getSelectedItemName(), "bass");

    // The current file goes; the rescanned list no longer has it.
    ASSERT_TRUE (patchFile ("bass").deleteFile());
    controller->getPatchList (true);
    // Counted before refresh so the check after it can show that falling back to the first entry
    // logged no extra load of that entry.
    const auto loads = countLogLines ("Load Patch: " + itemNames (list)[0]);
    panel().refresh();
    // When the current patch is no longer listed, refresh selects index 0 and shows its name,
    // while the controller still reports "bass".
    EXPECT_EQ (list.getSelectedIndex(), 0);
    EXPECT_EQ (list.getText(), list.getItemName (0));
    EXPECT_EQ (controller->getCurrentPatchName(), "bass") << "showing the first entry loads nothing";
    EXPECT_EQ (countLogLines ("Load Patch: " + list.getItemName (0)), loads);
}

TEST_F (PatchManagerTest, RepickingLoadsNothingAndAnUnreadableFileChangesNothing)
{
    buildMain();
    writePatch ("Jazz", { { "instrument-64", "MDA Piano" } });
    auto& list = panel().getPatchList();
    pick (list, "Jazz");
    pick (list, "Jazz");
    settle();
    EXPECT_EQ (countLogLines ("Load Patch: Jazz"), 1) << "the chooser reports only a changed selection";
    EXPECT_EQ (main->getMessageBox(), nullptr);
    // The instrument in slot 5 is kept so that, after the failed load, pointer equality can show
    // that no slot was replaced.
    const auto instrument = controller->getSlotProcessor (5);
    ASSERT_NE (instrument, nullptr);

    // The file ends inside an attribute value, so the XML cannot be parsed and the load must fail.
    ASSERT_TRUE (patchFile ("Broken").replaceWithText ("<patch><instrument-64 value="));
    controller->getPatchList (true);
    panel().refresh();
    pick (panel().getPatchList(), "Broken");
    settle();
    EXPECT_EQ (shownBox(), "Error / Patch: Broken could not be loaded");
    EXPECT_EQ (panel().getPatchList().getSelectedItemName(), "Jazz") << "the chooser snaps back";
    EXPECT_EQ (controller->getCurrentPatchName(), "Jazz");
    EXPECT_EQ (controller->getSlotProcessor (5), instrument) << "the rack is untouched";
}

TEST_F (PatchManagerTest, AMissingInstrumentOffersItsDownloadWhenTheUpdateListsTheBank)
{
    buildMain();
    writePatch ("Needs B", { { "instrument-64", "B (SFZ)" } });
    writePatch ("Plain");
    UpdateMessage::List messages;
    messages.add (new UpdateCheckerSampleBankMessage ("server", "B", "sfz", "1", "https://example.org/banks/B.zip", "c"));
    main->handleUpdateMessages (messages);

    pick (panel().getPatchList(), "Needs B");
    settle();
    EXPECT_EQ (controller->getCurrentPatchName(), "Needs B") << "the patch loads without its instrument";
    auto* box = main->getMessageBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getTitle(), "Missing: B (SFZ)");
    EXPECT_EQ (box->getText(), "This patch makes use of an instrument: B (SFZ), which has not yet been downloaded. "
                               "You can get it here:");
    ASSERT_NE (box->getFirstButton(), nullptr);
    EXPECT_EQ (box->getFirstButton()->getName(), "Close");
    // The factory logs each request as the address and bank name joined by a space; exactly one
    // means the box asked once.
    EXPECT_EQ (sections.requests, juce::StringArray ("https://example.org/banks/B.zip B"));
    auto* download = dynamic_cast<PatchManagerComponent::InstrumentsDownloadComponent*> (box->getEmbeddedComponent());
    ASSERT_NE (download, nullptr);
    ASSERT_NE (download->getDownloadComponent(), nullptr);
    EXPECT_EQ (download->getDownloadComponent()->getName(), "download");
    // The width is 20 rows of 26 pixels, i.e. 520.
    EXPECT_EQ (download->getWidth(), 20 * 26);
    // From the 520 width and row height 26: x 130 is 520 / 4, y 65 is 2.5 × 26, width 260 is 520 /
    // 2, and height 26 is one row.
    EXPECT_EQ (download->getDownloadComponent()->getBounds(), juce::Rectangle<int> (130, 65, 260, 26))
        << "a quarter in, 2.5 rows down, half the width, one row high";
    // 91 + 65 + 13 = 169 pixels, which is 6.5 rows of 26.
    EXPECT_EQ (box->getHeight(), 91 + 65 + 13) << "3.5 rows below the title";

    // The program makes no download component: the box comes without a button.
    main->closeOverlays();
    // With makesDownloads off, the factory still records the request but returns null, so the box
    // holds an empty download page.
    sections.makesDownloads = false;
    // Picking Plain first makes Needs B a changed selection again; a repick of the current item
    // would load nothing.
    pick (panel().getPatchList(), "Plain");
    pick (panel().getPatchList(), "Needs B");
    settle();
    download = dynamic_cast<PatchManagerComponent::InstrumentsDownloadComponent*> (
        main->getMessageBox() != nullptr ? main->getMessageBox()->getEmbeddedComponent() : nullptr);
    ASSERT_NE (download, nullptr);
    EXPECT_EQ (download->getDownloadComponent(), nullptr);
    EXPECT_EQ (download->getNumChildComponents(), 0);

    // Without the bank in the update information.
    main->closeOverlays();
    // An empty message list drops the bank from the update information, so the box states the
    // failure and embeds no page.
    main->handleUpdateMessages ({});
    pick (panel().getPatchList(), "Plain");
    pick (panel().getPatchList(), "Needs B");
    settle();
    EXPECT_EQ (shownBox(), "Missing: B (SFZ) / " + getProductName() + " was not able to download it from the server.");
    ASSERT_NE (main->getMessageBox(), nullptr);
    EXPECT_EQ (main->getMessageBox()->getEmbeddedComponent(), nullptr);
}

TEST_F (PatchManagerTest, ChooserAndButtonsSitOnTheirRowsInThePatchColumn)
{
    buildMain();
    auto& patch = panel();
    EXPECT_EQ (patch.getNumRows(), 2);
    EXPECT_EQ (patch.getPosition(), juce::Point<int> (4, 36)) << "first in the patch column";
    EXPECT_TRUE (screen().collectHelpPages().contains (PatchManagerComponent::helpPage));

    // The list starts at x 30 with width 279, so it ends at 309, leaving 6 pixels on the right.
    patch.setBounds (0, 0, 315, 100);
    EXPECT_EQ (patch.getPatchList().getBounds(), juce::Rectangle<int> (30, 6, 279, 36));
    // The buttons are adjacent and 94 wide: 30 + 94 = 124, 124 + 94 = 218, ending at 312.
    const std::pair<TWButton*, int> buttons[] = {
        { &patch.getNewButton(), 30 }, { &patch.getDeleteButton(), 124 }, { &patch.getSaveButton(), 218 } };
    const char* const texts[] = { "New", "Delete", "Save" };
    const char* const tips[] = { "Create new patch", "Delete currently selected patch", "Save current patch settings" };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (buttons[i].first->getBounds(), juce::Rectangle<int> (buttons[i].second, 48, 94, 26)) << texts[i];
        EXPECT_EQ (buttons[i].first->getButtonText(), texts[i]);
        EXPECT_EQ (buttons[i].first->getTooltip(), tips[i]);
    }
}

TEST_F (PatchManagerTest, EachButtonOpensTheEditPageInItsMode)
{
    buildMain();
    writePatch ("Mine");
    // Loading a user patch first enables Delete, so every click in the table reaches the edit
    // page.
    ASSERT_TRUE (controller->loadPatch ("Mine"));
    const std::pair<TWButton*, int> cases[] = { { &panel().getNewButton(), PatchEditComponent::newMode },
                                                { &panel().getSaveButton(), PatchEditComponent::saveAsMode },
                                                { &panel().getDeleteButton(), PatchEditComponent::deleteMode } };
    for (const auto& [button, mode] : cases)
    {
        button->triggerClick();
        settle();
        auto* page = overlayPage<PatchEditComponent>();
        ASSERT_NE (page, nullptr) << mode;
        EXPECT_EQ (main->getOverlay()->getTitle(), "Edit Patch");
        EXPECT_EQ (main->getOverlay()->getFirstButton()->getName(), "Close");
        EXPECT_TRUE (main->getShade().clicksClose);
        EXPECT_EQ (page->getMode(), mode);
        // Each click must start with no overlay open, so the page is closed before the next case.
        main->closeOverlays();
    }
}
} // namespace corvane
