#pragma once

#include "Gui/SectionComponent.h"

#include <array>
#include <memory>

namespace corvane
{
class MainComponent;
class TWButton;

/** The page "Edit Patch" that creates a patch, saves the current one
    (optionally under another name), renames or deletes it. The user picks a
    mode, types or confirms a name and presses Confirm; the controller's
    patch operations do the file work, this page only chooses which of them
    to call and when Confirm may be pressed.

    The names it checks against are the patch list as it was when the page
    opened. Every successful Confirm closes the page, which deletes it: the
    click handlers touch nothing after closing.

    Message thread only.
*/
class PatchEditComponent : public SectionComponent,
                           public juce::Button::Listener,
                           public juce::TextEditor::Listener
{
public:
    /** The modes, which are also the indices of their buttons. */
    enum Mode
    {
        newMode = 0,
        saveAsMode = 1,
        renameMode = 2,
        deleteMode = 3
    };

    static constexpr int numModes = 4;

    /** Starts in `mode` once the message loop has delivered the click on its
        button (a disabled mode's click is dropped). */
    PatchEditComponent (MainComponent& mainComponent, TarnwickInterface& controller, Mode mode);
    ~PatchEditComponent() override;

    void buttonClicked (juce::Button* button) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor&) override {}
    void resized() override;

    /** The mode whose button is on; -1 before the first one is. */
    int getMode() const;
    juce::Button& getModeButton (int mode) const { return *modeButtons[(size_t) mode]; }
    TWButton& getConfirmButton() const noexcept { return *confirmButton; }
    juce::TextEditor& getNameField() const noexcept { return *nameField; }

private:
    void startMode (int mode);
    void updateConfirm();
    void confirm();
    void createNew (const juce::String& name);
    void saveAs (const juce::String& name);
    void rename (const juce::String& name);
    void deleteCurrent();
    void showError (const juce::String& text);

    MainComponent& mainComponent;
    std::array<juce::TextButton*, numModes> modeButtons {};
    std::unique_ptr<TWButton> confirmButton;
    std::unique_ptr<juce::TextEditor> nameField;
    const juce::StringArray names;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchEditComponent)
};
} // namespace corvane
