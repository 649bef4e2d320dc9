/*
 * Edits patches through the controller. The constructor builds four radio mode buttons, a name
 * field and Confirm, then clicks the starting mode. That click reaches buttonClicked, which calls
 * startMode to fill the field and set the controls for the mode. Each text change reruns
 * updateConfirm against the names captured at construction. Confirm or Return dispatches on
 * getMode to one patch operation, and each operation closes the overlay when it succeeds.
 */
#include "Gui/Panels/PatchEditComponent.h"

#include "Application/TarnwickInterface.h"
#include "Gui/MainComponent.h"
#include "Gui/Panels/PatchManagerComponent.h"
#include "Gui/TWButton.h"

namespace corvane
{
namespace
{
// All four mode buttons share this group, so turning one on turns the others off.
constexpr int modeRadioGroup = 6501;
// New proposes "My Patch 1" up to "My Patch 500". If every one of these exists, the field keeps
// its text.
constexpr int maxProposedNumber = 500;

struct ModeText
{
    const char* button;
    const char* tooltip;
    const char* confirm;
};

// Indexed by Mode, so the order must match the enum.
constexpr ModeText modeTexts[PatchEditComponent::numModes] = {
    { "New", "Create a new blank patch.", "Create New" },
    { "Save As...", "Save this patch, optionally with a new name.", "Confirm Save" },
    { "Rename", "Rename the current patch.", "Rename It" },
    { "Delete", "Delete the current patch.", "Confirm Delete" },
};
} // namespace

PatchEditComponent::PatchEditComponent (MainComponent& main, TarnwickInterface& c, Mode mode)
    : SectionComponent (c, c.getResources()->baseColour, {}, c.getResources()->backgroundColour, 0.75f),
      mainComponent (main),
      names (c.getPatchList (true))
{
    for (int i = 0; i < numModes; ++i)
        modeButtons[(size_t) i] = own (addTextButton (this, modeTexts[i].button, modeRadioGroup, modeTexts[i].tooltip));
    confirmButton = addButton (this, "Confirm", "Confirm new/save/rename/delete.");

    nameField = addTextEditor ({}, getRowHeight(), {}, true, false, juce::Colour (0xffffffff), juce::Colour (0xff202020));
    nameField->addListener (this);
    // The page itself takes no focus: the overlay hands it to the first child in focus order.
    nameField->setExplicitFocusOrder (1);
    nameField->grabKeyboardFocus();

    // Rename and Delete only make sense for a user patch, so they start disabled for any other
    // shown patch.
    if (! controller->isUserPatch (getShownPatchName (*controller)))
    {
        modeButtons[renameMode]->setEnabled (false);
        modeButtons[deleteMode]->setEnabled (false);
    }
    // startMode then runs from buttonClicked once the click arrives.
    modeButtons[(size_t) mode]->triggerClick();
}

PatchEditComponent::~PatchEditComponent() { nameField->removeListener (this); }

int PatchEditComponent::getMode() const
{
    for (int i = 0; i < numModes; ++i)
        if (modeButtons[(size_t) i]->getToggleState())
            return i;
    return -1;
}

//==============================================================================
void PatchEditComponent::buttonClicked (juce::Button* button)
{
    // Returns at once, because confirm may close and delete this page.
    if (button == confirmButton.get())
    {
        confirm();
        return;
    }
    // Only the button that is now on starts its mode.
    for (int i = 0; i < numModes; ++i)
        if (button == modeButtons[(size_t) i] && button->getToggleState())
            startMode (i);
}

void PatchEditComponent::startMode (int mode)
{
    confirmButton->setButtonText (modeTexts[mode].confirm);
    const auto current = getShownPatchName (*controller);
    switch (mode)
    {
        case newMode:
            // For example, if "My Patch 1" and "My Patch 2" exist, the field gets "My Patch 3".
            for (int n = 1; n <= maxProposedNumber; ++n)
            {
                const auto proposal = "My Patch " + juce::String (n);
                if (! controller->patchExists (proposal))
                {
                    nameField->setText (proposal, true);
                    break;
                }
            }
            break;
        case saveAsMode:
        case renameMode:
        case deleteMode: nameField->setText (current, true); break;
        default: break;
    }
    // In Delete mode the name is shown but cannot be edited. Rename starts with Confirm off: the
    // field holds the current name, which updateConfirm finds among the taken names, so Confirm
    // stays off until the name changes.
    nameField->setEnabled (mode != deleteMode);
    nameField->setReadOnly (mode == deleteMode);
    confirmButton->setEnabled (mode != renameMode);
    // The text's change notification arrives later and applies the same rule;
    // applied now as well, the page never shows a Confirm state the rule forbids.
    updateConfirm();
}

void PatchEditComponent::textEditorTextChanged (juce::TextEditor&) { updateConfirm(); }

void PatchEditComponent::updateConfirm()
{
    const auto mode = getMode();
    if (mode < 0)
        return;
    const auto text = nameField->getText().trim();
    // The match ignores case, so "my patch 1" counts as taken when "My Patch 1" exists.
    const bool taken = names.contains (text, true);
    switch (mode)
    {
        // An empty name names no file: nothing to create or rename to.
        case newMode:
        case renameMode: confirmButton->setEnabled (text.isNotEmpty() && ! taken); break;
        // Save As is allowed only for a non-empty name that the controller reports as a user
        // patch.
        case saveAsMode: confirmButton->setEnabled (text.isNotEmpty() && controller->isUserPatch (text)); break;
        case deleteMode: confirmButton->setEnabled (true); break;
        default: break;
    }
}

void PatchEditComponent::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (confirmButton->isEnabled())
        confirm();
}

void PatchEditComponent::textEditorEscapeKeyPressed (juce::TextEditor&) { mainComponent.closeOverlays(); }

//==============================================================================
void PatchEditComponent::confirm()
{
    const auto name = nameField->getText().trim();
    switch (getMode())
    {
        case newMode: createNew (name); break;
        case saveAsMode: saveAs (name); break;
        case renameMode: rename (name); break;
        case deleteMode: deleteCurrent(); break;
        default: break;
    }
}

void PatchEditComponent::createNew (const juce::String& name)
{
    // Rechecks the live controller, not the snapshot. On failure the page stays open without a
    // message.
    if (controller->patchExists (name) || ! controller->createPatch (name, false))
        return;
    controller->loadPatch (name);
    mainComponent.closeOverlays();
}

void PatchEditComponent::saveAs (const juce::String& name)
{
    const auto current = getShownPatchName (*controller);
    bool saved = false;
    // Saving under the same name writes in place. A name that exists elsewhere is overwritten and
    // then loaded. A new name is created and then loaded.
    if (name == current)
        saved = controller->savePatch (current);
    else if (controller->patchExists (name))
        saved = controller->savePatch (name) && controller->loadPatch (name); // the typed patch is overwritten
    else
        saved = controller->createPatch (name, true) && controller->loadPatch (name);

    if (saved)
        mainComponent.closeOverlays();
    else
        showError ("Could not save the patch file.");
}

void PatchEditComponent::rename (const juce::String& name)
{
    const auto current = getShownPatchName (*controller);
    // An unchanged name just closes the page. Otherwise the current patch is saved first, so its
    // edits go with it under the new name.
    if (name != current)
    {
        if (! controller->savePatch (current))
            showError ("Could not save the patch file.");
        if (! controller->renamePatch (current, name))
        {
            showError ("There is already a project named " + name + ". Please select a different name");
            return;
        }
        controller->loadPatch (name);
    }
    mainComponent.closeOverlays();
}

void PatchEditComponent::deleteCurrent()
{
    const auto current = getShownPatchName (*controller);
    // The page closes whether or not the delete succeeded.
    if (! controller->deletePatch (current))
    {
        showError ("Could not delete project " + current);
        controller->loadPatch ("Default");
    }
    mainComponent.closeOverlays();
}

void PatchEditComponent::showError (const juce::String& text) { mainComponent.showMessageBox ("Error", text, 0, nullptr); }

//==============================================================================
void PatchEditComponent::resized()
{
    SectionComponent::resized();
    // With row = 48 and w = 600, the field sits at (120, 120), is 360 wide and 57 high. Confirm
    // sits at (200, 225), is 200 wide and 72 high.
    const int row = getRowHeight(), unit = row / 6, w = getWidth();
    layoutRow (row, 2 * unit, row / 2, 1.0f);

    const int fieldY = row / 2 + 2 * row;
    const int fieldHeight = (int) (1.2 * row);
    nameField->setBounds ((int) (0.2 * w), fieldY, (int) (0.6 * w), fieldHeight);
    // The text is as tall as the field.
    nameField->applyFontToAllText (resources->bodyFont.withHeight ((float) fieldHeight));

    confirmButton->setBounds (w / 3, fieldY + fieldHeight + row, w / 3, (int) (1.5 * row));
}
} // namespace corvane
