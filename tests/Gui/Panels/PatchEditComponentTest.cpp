/*
 * Checks the patch edit page in its four modes (new, save as, rename and delete), opened in the
 * main overlay as the patch panel opens it. The helpers open, type and press each call settle()
 * afterwards, because the page hears text and clicks through the message loop, and checks before
 * that would see the old state. Tests write patch files to disk, load them through the controller,
 * and then check the confirm button's state, which files exist and what they hold, the current
 * patch name, and any error box. loadMine marks the current state with a description, so
 * holdsMineState can tell which file was saved from it.
 */
#include "Gui/Panels/PatchEditComponent.h"
#include "Gui/Panels/PatchPagesTest.h"
#include "Gui/TWButton.h"

namespace corvane
{
namespace
{
using Mode = PatchEditComponent::Mode;

class PatchEditTest : public test::PatchPagesTest
{
protected:
    /** The page opened over the window as the patch panel opens it, in its mode. */
    PatchEditComponent& open (Mode mode)
    {
        // The page is handed to the overlay, which owns it; the test only keeps the reference
        // returned by overlayPage.
        main->showInOverlay ("Edit Patch", std::make_unique<PatchEditComponent> (*main, *controller, mode), "Close",
                             true, 1.0f, juce::Colour (MainComponent::pageColour));
        settle();
        return *overlayPage<PatchEditComponent>();
    }

    /** Types into the name field; the page hears of it through the message loop. */
    void type (PatchEditComponent& page, const juce::String& text)
    {
        // Passing true sends the change notification, and the page reacts to it in the message
        // loop that settle() runs.
        page.getNameField().setText (text, true);
        settle();
    }

    void press (PatchEditComponent& page)
    {
        page.getConfirmButton().triggerClick();
        settle();
    }

    bool pageOpen() const { return overlayPage<PatchEditComponent>() != nullptr; }

    /** The current patch "Mine" with its state marked, so a file written from it can be told. */
    void loadMine()
    {
        writePatch ("Mine");
        ASSERT_TRUE (controller->loadPatch ("Mine"));
        // The description is set after loading, so only a file saved from the current state holds
        // this text, not the file writePatch made.
        controller->setPatchDescription ("state of Mine");
    }

    bool holdsMineState (const juce::String& name) const
    {
        return patchFile (name).loadFileAsString().contains ("state of Mine");
    }
};
} // namespace

TEST_F (PatchEditTest, NewProposesTheFirstFreeNameAndRefusesTakenOrBlankNames)
{
    buildMain();
    // With "My Patch" 1 to 3 on disk, the first free name proposed is "My Patch 4".
    for (int n = 1; n <= 3; ++n)
        writePatch ("My Patch " + juce::String (n));
    auto& page = open (PatchEditComponent::newMode);
    EXPECT_EQ (page.getMode(), PatchEditComponent::newMode);
    EXPECT_EQ (page.getNameField().getText(), "My Patch 4");
    EXPECT_EQ (page.getConfirmButton().getButtonText(), "Create New");
    EXPECT_TRUE (page.getConfirmButton().isEnabled());

    // Names are refused when they match a patch regardless of case ("my patch 2", "DEFAULT") or
    // are empty after trimming.
    for (const auto* refused : { "my patch 2", "  ", "", "DEFAULT" })
    {
        type (page, refused);
        EXPECT_FALSE (page.getConfirmButton().isEnabled()) << refused;
    }
    type (page, "  Fresh ");
    ASSERT_TRUE (page.getConfirmButton().isEnabled());
    press (page);
    EXPECT_TRUE (patchFile ("Fresh").existsAsFile()) << "trimmed";
    EXPECT_EQ (controller->getCurrentPatchName(), "Fresh");
    EXPECT_FALSE (pageOpen());
    EXPECT_EQ (panel().getPatchList().getSelectedItemName(), "Fresh");
}

TEST_F (PatchEditTest, BuiltInPatchesLockRenameAndDeleteAndSaveAsWaitsForAnotherName)
{
    buildMain();
    writePatch ("Mine");
    const std::pair<const char*, bool> cases[] = {
        { "Default", false }, { "Test Piano", false }, { "Rhodes", false }, { "Mine", true } };
    for (const auto& [current, userPatch] : cases)
    {
        ASSERT_TRUE (controller->loadPatch (current));
        auto& page = open (PatchEditComponent::saveAsMode);
        EXPECT_EQ (page.getModeButton (PatchEditComponent::renameMode).isEnabled(), userPatch) << current;
        EXPECT_EQ (page.getModeButton (PatchEditComponent::deleteMode).isEnabled(), userPatch) << current;
        EXPECT_EQ (page.getNameField().getText(), current);
        EXPECT_EQ (page.getConfirmButton().getButtonText(), "Confirm Save");
        EXPECT_EQ (page.getConfirmButton().isEnabled(), userPatch) << current;
        main->closeOverlays();
    }

    ASSERT_TRUE (controller->loadPatch ("Default"));
    auto& locked = open (PatchEditComponent::deleteMode);
    EXPECT_EQ (locked.getMode(), -1) << "a disabled mode's click is dropped";
    // Switching to save as keeps Confirm disabled until a free name is typed.
    locked.getModeButton (PatchEditComponent::saveAsMode).triggerClick();
    settle();
    EXPECT_FALSE (locked.getConfirmButton().isEnabled());
    type (locked, "Default copy");
    EXPECT_TRUE (locked.getConfirmButton().isEnabled());
    main->closeOverlays();

    ASSERT_TRUE (controller->loadPatch ("Mine"));
    auto& page = open (PatchEditComponent::saveAsMode);
    page.getModeButton (PatchEditComponent::renameMode).triggerClick();
    settle();
    EXPECT_EQ (page.getMode(), PatchEditComponent::renameMode);
    EXPECT_EQ (page.getConfirmButton().getButtonText(), "Rename It");
    // Rename opens with the patch's own name, which is taken.
    EXPECT_FALSE (page.getConfirmButton().isEnabled()) << "rename starts disabled";
    page.getModeButton (PatchEditComponent::deleteMode).triggerClick();
    settle();
    // Delete uses no name, so the field is disabled and Confirm is enabled.
    EXPECT_FALSE (page.getNameField().isEnabled());
    EXPECT_TRUE (page.getConfirmButton().isEnabled());
    EXPECT_EQ (page.getConfirmButton().getButtonText(), "Confirm Delete");
}

TEST_F (PatchEditTest, SaveAsWritesTheCurrentStateWhereTheNameSays)
{
    buildMain();
    const struct
    {
        const char* typed;
        const char* current;
        const char* box;
    } cases[] = {
        { "Mine", "Mine", "" },                                // unchanged: saved and closed
        { "Other", "Other", "" },                              // another user patch: overwritten and loaded
        { "Brand New", "Brand New", "" },                      // a free name: created and loaded
        { "test run", "Mine", "Could not save the patch file." }, // refused by saving: the page stays
    };
    for (const auto& c : cases)
    {
        loadMine();
        // "Other" is rewritten each round with its own description, so an overwrite by the Mine
        // state can be detected.
        writePatch ("Other", { { "description", "state of Other" } });
        auto& page = open (PatchEditComponent::saveAsMode);
        type (page, c.typed);
        ASSERT_TRUE (page.getConfirmButton().isEnabled()) << c.typed;
        press (page);
        EXPECT_EQ (controller->getCurrentPatchName(), c.current) << c.typed;
        if (juce::String (c.box).isEmpty())
        {
            EXPECT_FALSE (pageOpen()) << c.typed;
            EXPECT_TRUE (holdsMineState (c.typed)) << c.typed;
            EXPECT_EQ (main->getMessageBox(), nullptr);
        }
        else
        {
            EXPECT_TRUE (pageOpen());
            EXPECT_EQ (shownBox(), juce::String ("Error / ") + c.box);
            EXPECT_FALSE (patchFile (c.typed).exists());
            // The error box and the page each need one call to close.
            main->closeOverlays();
            main->closeOverlays();
        }
        // Other may hold the Mine state only when it was the typed name.
        EXPECT_FALSE (holdsMineState ("Other") && juce::String (c.typed) != "Other") << c.typed;
    }
}

TEST_F (PatchEditTest, RenameMovesTheFileUnlessTheNameWasTakenMeanwhile)
{
    buildMain();
    loadMine();
    auto* page = &open (PatchEditComponent::saveAsMode);
    page->getModeButton (PatchEditComponent::renameMode).triggerClick();
    settle();
    type (*page, "Mine");
    EXPECT_FALSE (page->getConfirmButton().isEnabled()) << "its own name is taken";

    // A file that appeared after the page opened is not among its names.
    writePatch ("Later");
    // The page checks names against its list from opening time, so Confirm is enabled, and the
    // taken name is only found when it is pressed.
    type (*page, "Later");
    ASSERT_TRUE (page->getConfirmButton().isEnabled());
    press (*page);
    EXPECT_EQ (shownBox(), "Error / There is already a project named Later. Please select a different name");
    EXPECT_TRUE (pageOpen());
    EXPECT_TRUE (patchFile ("Mine").existsAsFile());
    EXPECT_EQ (controller->getCurrentPatchName(), "Mine");
    main->closeOverlays();

    type (*page, "Moved");
    press (*page);
    EXPECT_FALSE (pageOpen());
    EXPECT_FALSE (patchFile ("Mine").exists());
    EXPECT_TRUE (holdsMineState ("Moved")) << "saved before the move";
    EXPECT_EQ (controller->getCurrentPatchName(), "Moved");

    // The unchanged name: Confirm is enabled only when the list lacks it, and then only closes.
    ASSERT_TRUE (patchFile ("Moved").deleteFile());
    // The list is rebuilt after the deletion, so it lacks "Moved", and Confirm is enabled for the
    // unchanged name.
    controller->getPatchList (true);
    page = &open (PatchEditComponent::saveAsMode);
    page->getModeButton (PatchEditComponent::renameMode).triggerClick();
    settle();
    ASSERT_TRUE (page->getConfirmButton().isEnabled());
    const auto loads = countLogLines ("Load Patch: Moved");
    press (*page);
    EXPECT_FALSE (pageOpen());
    // Pressing only closes the page: no load is logged and no file is written.
    EXPECT_EQ (countLogLines ("Load Patch: Moved"), loads);
    EXPECT_FALSE (patchFile ("Moved").exists());
}

TEST_F (PatchEditTest, DeleteRemovesTheFileAndFallsBackToDefault)
{
    buildMain();
    // In the second round the file is deleted first; deleting still falls back to "Default" and
    // closes the page, and an error box is shown.
    for (const bool fileGoneFirst : { false, true })
    {
        loadMine();
        auto& page = open (PatchEditComponent::deleteMode);
        EXPECT_EQ (page.getNameField().getText(), "Mine");
        if (fileGoneFirst)
        {
            ASSERT_TRUE (patchFile ("Mine").deleteFile());
        }
        press (page);
        EXPECT_FALSE (patchFile ("Mine").exists());
        EXPECT_EQ (controller->getCurrentPatchName(), "Default");
        EXPECT_FALSE (pageOpen());
        EXPECT_EQ (shownBox(), fileGoneFirst ? juce::String ("Error / Could not delete project Mine") : juce::String())
            << fileGoneFirst;
        // This closes the error box if one is open.
        main->closeOverlays();
    }
}

TEST_F (PatchEditTest, ReturnConfirmsOnlyWhileConfirmIsEnabledAndEscapeCloses)
{
    buildMain();
    auto& page = open (PatchEditComponent::newMode);
    // "Default" is taken, so Return does nothing while Confirm is disabled.
    type (page, "Default");
    page.getNameField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    settle();
    EXPECT_TRUE (pageOpen());
    EXPECT_FALSE (patchFile ("Default").exists());

    type (page, "By Return");
    page.getNameField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    settle();
    EXPECT_FALSE (pageOpen());
    EXPECT_EQ (controller->getCurrentPatchName(), "By Return");

    auto& second = open (PatchEditComponent::newMode);
    const auto proposed = second.getNameField().getText();
    // Escape closes the page, and the proposed name is never created.
    second.getNameField().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    settle();
    EXPECT_FALSE (pageOpen());
    EXPECT_FALSE (patchFile (proposed).exists());
}

TEST_F (PatchEditTest, TheChildrenLieOnTheirRows)
{
    buildMain();
    auto& page = open (PatchEditComponent::newMode);
    page.setBounds (0, 0, 600, 200);
    // (600 + 3 - 2 x 8 - 4 x 3) / 4 = 143 wide, 3 pixels apart.
    const juce::Rectangle<int> modes[] = { { 8, 13, 143, 26 }, { 154, 13, 143, 26 }, { 300, 13, 143, 26 },
                                          { 446, 13, 143, 26 } };
    const char* const tips[] = { "Create a new blank patch.", "Save this patch, optionally with a new name.",
                                 "Rename the current patch.", "Delete the current patch." };
    for (int i = 0; i < PatchEditComponent::numModes; ++i)
    {
        // Mode buttons are row-height high at y 13. The name field and Confirm are centred: (600 -
        // 360) / 2 = 120 and (600 - 200) / 2 = 200.
        EXPECT_EQ (page.getModeButton (i).getBounds(), modes[i]) << i;
        EXPECT_EQ (page.getModeButton (i).getTooltip(), tips[i]);
        // All four modes share the first button's radio group, so exactly one of them stays
        // toggled.
        EXPECT_EQ (page.getModeButton (i).getRadioGroupId(), page.getModeButton (0).getRadioGroupId());
    }
    EXPECT_EQ (page.getNameField().getBounds(), juce::Rectangle<int> (120, 65, 360, 31));
    EXPECT_EQ (page.getConfirmButton().getBounds(), juce::Rectangle<int> (200, 122, 200, 39));
    EXPECT_EQ (page.getConfirmButton().getTooltip(), "Confirm new/save/rename/delete.");
}
} // namespace corvane
