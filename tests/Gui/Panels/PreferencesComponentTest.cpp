/*
 * Tests the Preferences page that the main component opens in its overlay. The tests check that
 * stored settings show on the page, that font, contrast, visibility and style changes are stored
 * and applied, that the restore buttons reset settings and bring back factory patches and MIDI
 * machine scripts, and that the folder buttons launch the user folder. The fixture extends the
 * patch-page fixture with an opener and helpers. Settings are stored through buildMain before the
 * main component reads them. Screen rebuilds are counted from "Close Advanced Control" log lines.
 */
#include "Engine/Platform/ProductIdentity.h"
#include "Gui/Panels/PatchPagesTest.h"
#include "Gui/Panels/PreferencesComponent.h"
#include "Gui/RecordingLauncher.h"
#include "Gui/RecordingMainComponent.h"
#include "Gui/TWButton.h"

namespace corvane
{
namespace
{
class PreferencesTest : public test::PatchPagesTest
{
protected:
    /** The page as the footer opens it: over a new Advanced screen. */
    PreferencesComponent& open()
    {
        // showPreferences posts work, so settle must run before the page can be found in the
        // overlay.
        main->showPreferences (true);
        settle();
        return *overlayPage<PreferencesComponent>();
    }

    juce::PropertiesFile& settings() const { return controller->getSettingsFile(); }

    // Counts "Close Advanced Control" log lines, which the tests use as the number of screen
    // rebuilds; a style change is expected to add exactly one.
    int rebuilds() const { return countLogLines ("Close Advanced Control"); }

    juce::StringArray chooserItems() const
    {
        juce::StringArray items;
        for (int i = 0; i < panel().getPatchList().getNumItems(); ++i)
            items.add (panel().getPatchList().getItemName (i));
        return items;
    }

    // All values are strings because they are stored in the settings file before buildMain creates
    // the main component.
    static juce::StringPairArray stored (const char* numLines, const char* contrast, const char* style,
                                         const char* visibility)
    {
        juce::StringPairArray values;
        values.set ("numlines", numLines);
        values.set ("contrast", contrast);
        values.set ("style", style);
        values.set ("pluginvisibility", visibility);
        return values;
    }
};
} // namespace

TEST_F (PreferencesTest, TheStoredSettingsShowOnThePage)
{
    buildMain (stored ("27", "0.5", "2", "1"));
    auto& page = open();
    EXPECT_EQ (main->getOverlay()->getTitle(), "Preferences");
    // Font slider and stored line count add up to 50: a stored 27 shows as 23, and setting 20
    // below stores 30.
    EXPECT_EQ (page.getFontSlider().getValue(), 23.0);
    // Contrast is stored as a fraction and shown as a percentage: 0.5 → 50.
    EXPECT_EQ (page.getContrastSlider().getValue(), 50.0);
    EXPECT_EQ (page.getStyleList().getText(), "Old School");
    EXPECT_EQ (page.getVisibilityList().getText(), "One plugin visible at any time");
    EXPECT_EQ (page.getDataFolderButton().getButtonText(), getProductName() + " data folder");
    EXPECT_EQ (page.getLogButton().getTooltip(), "Open the log file");
}

TEST_F (PreferencesTest, FontContrastAndVisibilityTakeEffectAtOnceAndAreStored)
{
    juce::StringPairArray contrast;
    contrast.set ("contrast", "0.5");
    buildMain (contrast);
    auto& page = open();
    page.getFontSlider().setValue (20.0, juce::sendNotificationSync);
    EXPECT_EQ (settings().getIntValue ("numlines"), 30);
    EXPECT_EQ (main->getNumLines(), 30);
    // The row height is integer division of the 650 pixel height: 650 / 30 = 21.
    EXPECT_EQ (main->getRowHeight(), 650 / 30);

    page.getContrastSlider().setValue (80.0, juce::sendNotificationSync);
    EXPECT_EQ (settings().getDoubleValue ("contrast"), 0.8);
    // The dim amount is one minus the stored contrast: 1 − 0.8 = 0.2.
    EXPECT_FLOAT_EQ (resources->dimAmount, 0.2f);

    // The choosers step through their arrows.
    for (const auto& [button, id, flags] : { std::tuple (page.getVisibilityList().getLeftButton(), 1, false),
                                             std::tuple (page.getVisibilityList().getRightButton(), 2, true) })
    {
        // Slot 3 is set to the opposite of the expected flag before each click, so the loop over
        // all slots proves the click rewrote every slot.
        main->setModuleDetailFlag (3, ! flags);
        button->triggerClick();
        settle();
        EXPECT_EQ (settings().getIntValue ("pluginvisibility"), id);
        EXPECT_EQ (main->hasMultipleModuleDetails(), flags);
        for (int slot = 0; slot < MainComponent::numModuleSlots; ++slot)
            EXPECT_EQ (main->getModuleDetailFlag (slot), flags) << slot;
    }

    // A click on a chooser's box opens no picker over the page's own overlay.
    page.getStyleList().mouseDown (test::mouseAt (page.getStyleList(), 60, 5));
    // The page is still the overlay's page, showing the click opened no picker in its place.
    EXPECT_EQ (overlayPage<PreferencesComponent>(), &page);
}

TEST_F (PreferencesTest, AStyleChangeRebuildsTheScreenAndThePageAfterTheChooserReturned)
{
    buildMain();
    // SafePointers become null when their component is deleted, which is how the rebuild's
    // deletion of the old page and screen is observed.
    juce::Component::SafePointer<PreferencesComponent> page (&open());
    juce::Component::SafePointer<juce::Component> oldScreen (main->getSection());
    const auto before = rebuilds();

    page->getStyleList().getRightButton()->triggerClick();
    settle();
    EXPECT_FALSE (resources->modernStyle);
    EXPECT_EQ (settings().getIntValue ("style"), 2);
    EXPECT_EQ (rebuilds(), before + 1);
    EXPECT_EQ (page.getComponent(), nullptr);
    EXPECT_EQ (oldScreen.getComponent(), nullptr);
    ASSERT_NE (dynamic_cast<AdvancedControlComponent*> (main->getSection()), nullptr);
    auto* rebuilt = overlayPage<PreferencesComponent>();
    ASSERT_NE (rebuilt, nullptr);
    EXPECT_EQ (rebuilt->getStyleList().getText(), "Old School");

    // The chooser does not wrap around, so this click changes nothing: no rebuild and the same
    // page.
    rebuilt->getStyleList().getRightButton()->triggerClick(); // already the last item
    settle();
    EXPECT_EQ (rebuilds(), before + 1);
    EXPECT_EQ (overlayPage<PreferencesComponent>(), rebuilt);
}

TEST_F (PreferencesTest, RestorePreferencesSetsTheDefaultsAndRebuildsOnlyForAChange)
{
    buildMain (stored ("27", "0.5", "2", "1"));
    open().getRestorePreferencesButton().triggerClick();
    // Taken after the click but before settle, since the restore only runs once the message loop
    // delivers the click.
    const auto before = rebuilds();
    settle();
    EXPECT_EQ (settings().getDoubleValue ("contrast"), 0.8);
    EXPECT_EQ (settings().getIntValue ("numlines"), 25);
    EXPECT_EQ (settings().getIntValue ("pluginvisibility"), 2);
    EXPECT_EQ (settings().getIntValue ("style"), 1);
    EXPECT_TRUE (resources->modernStyle);
    // The stored style 2 differs from the default 1, so restoring rebuilds the screen once.
    EXPECT_EQ (rebuilds(), before + 1);
    EXPECT_NE (overlayPage<PreferencesComponent>(), nullptr);

    // With the keys removed the page shows defaults, so a restore changes nothing.
    for (const auto* key : { "contrast", "numlines", "pluginvisibility", "style" })
        settings().removeValue (key);
    main->closeOverlays();
    auto& page = open(); // the defaults again
    ASSERT_EQ (page.getFontSlider().getValue(), 25.0);
    const auto* screen = main->getSection();
    const auto rebuildsBefore = rebuilds();
    page.getRestorePreferencesButton().triggerClick();
    settle();
    for (const auto* key : { "contrast", "numlines", "pluginvisibility", "style" })
        EXPECT_FALSE (settings().containsKey (key)) << key;
    EXPECT_EQ (main->getSection(), screen);
    // Nothing changed, so the screen, the rebuild count and the page stay as they were, and no key
    // is written back.
    EXPECT_EQ (rebuilds(), rebuildsBefore);
    EXPECT_EQ (overlayPage<PreferencesComponent>(), &page);
}

TEST_F (PreferencesTest, RestoreButtonsBringBackFactoryPatchesAndScripts)
{
    buildMain();
    const auto changed = patchFile ("Bass Jazz"), deleted = patchFile ("Bass Synth");
    const auto original = changed.loadFileAsString();
    ASSERT_TRUE (original.isNotEmpty());
    ASSERT_TRUE (changed.replaceWithText ("<patch/>"));
    ASSERT_TRUE (deleted.deleteFile());
    const auto script = controller->getUserFolder ("MIDIMachines").getChildFile ("Harmonizer.lua");
    ASSERT_TRUE (script.deleteFile());
    // Rediscovery and a rescan make slot 0's plugin list and the chooser reflect the deletions
    // before the restore.
    controller->rediscoverMidiMachines();
    controller->getPatchList (true);
    main->refreshSections();
    ASSERT_FALSE (controller->getPluginListForSlot (0).getNames().contains ("Harmonizer"));
    ASSERT_FALSE (chooserItems().contains ("Bass Synth"));

    auto& page = open();
    // Both buttons are clicked before a single settle; the posted clicks are then delivered in
    // order.
    page.getRestorePatchesButton().triggerClick();
    page.getRestoreMidiMachinesButton().triggerClick();
    settle();
    EXPECT_EQ (changed.loadFileAsString(), original);
    EXPECT_TRUE (deleted.existsAsFile());
    EXPECT_TRUE (chooserItems().contains ("Bass Synth")) << "the restored patch is in the chooser";
    EXPECT_TRUE (script.existsAsFile());
    EXPECT_TRUE (controller->getPluginListForSlot (0).getNames().contains ("Harmonizer"));
}

TEST_F (PreferencesTest, TheFolderButtonsOpenTheUserFolderThatHoldsTheLog)
{
    test::ScopedRecordingLauncher launcher;
    buildMain();
    auto& page = open();
    const auto folder = controller->getUserFolder ({});
    ASSERT_TRUE (controller->getLogFile().isAChildOf (folder));
    page.getDataFolderButton().triggerClick();
    settle();
    // Each recorded launch appears as the path followed by an "end" entry, and the list
    // accumulates across both clicks.
    EXPECT_EQ (launcher.waitForLaunchers (1), juce::StringArray (folder.getFullPathName(), "end"));
    page.getLogButton().triggerClick();
    settle();
    EXPECT_EQ (launcher.waitForLaunchers (2),
               juce::StringArray (folder.getFullPathName(), "end", folder.getFullPathName(), "end"));
}
} // namespace corvane
