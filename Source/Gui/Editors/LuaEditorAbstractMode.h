#pragma once

#include "Gui/Editors/ScriptListModel.h"
#include "Gui/SectionComponent.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace corvane
{
class MainComponent;
class Parameterized;
class TarnwickInterface;
class TWButton;
class TWMidiKeyboardComponent;
class VSTEditorViewport;

/** The full-screen section in which the user writes scripts: the list of the
    script files of one folder, a code editor with Lua colouring, a console,
    the "Interface" view of the widgets the running script declared, an
    on-screen keyboard, and the buttons that apply, create, rename and
    delete scripts. What applying means, where output lines come from and
    what a new script holds are the subclass's.

    Files are never lost: every write goes through the atomic writer, a
    rename writes the new file before it deletes the old one, and a switch
    to another file that cannot save the file it leaves stays where it is.
    Failures show a message box titled "Error" and change nothing.

    The interface view refers to the running script's processor by plain
    reference: the subclass removes it (`removeInterfaceView`) before it lets
    go of a processor, and the base part of `applyScript` builds a new one.

    Message thread only.
*/
class LuaEditorAbstractMode : public SectionComponent,
                              public juce::Timer,
                              public juce::Button::Listener,
                              public ScriptListModel,
                              public juce::TextEditor::Listener
{
public:
    static constexpr int timerMilliseconds = 30;
    static constexpr int historySize = 6;
    static constexpr juce::uint32 consoleTextColour = 0xff202020;

    /** The scripts folder is the controller's user folder `folderName`. */
    LuaEditorAbstractMode (MainComponent& main, TarnwickInterface& controller, const juce::String& folderName);
    ~LuaEditorAbstractMode() override;

    /** The next line the running script printed; false when there is none. */
    virtual bool readOutputLine (juce::String& line);
    /** Runs the script; the base part shows the script's interface. */
    virtual void applyScript (const juce::File& file, const juce::String& name, const juce::String& description,
                              const juce::String& link);
    /** Makes a new script file and returns it. */
    virtual juce::File createNewScript() = 0;

    /** Writes the text into the file; false (shown as an "Error" box unless
        `quiet`) when it could not be written. The list is read again in
        every case. */
    bool saveScript (const juce::File& file, const juce::String& text, bool quiet = false);
    /** Saves the code editor's text into the file (none: nothing to save). */
    bool saveCurrent (const juce::File& file, bool quiet = false);
    /** The folder's first free "<name>.lua" (then "<name>(2).lua" ...),
        written with the text and selected; returns it. */
    juce::File createScript (const juce::String& name, const juce::String& text);
    /** Reads the list again and selects the file's row (none when not listed). */
    void selectFile (const juce::File& file);
    /** Shows the script or the interface view as the tabs say. */
    void switchView();

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void timerCallback() override;
    void resized() override;

    /** The rename field's target for a name typed in it: inside the scripts
        folder with links resolved, neither absolute nor holding "..";
        nothing for any other name. */
    std::optional<juce::File> findRenameTarget (const juce::String& name) const;

    juce::CodeDocument& getDocument() noexcept { return document; }
    juce::CodeEditorComponent& getCodeEditor() const noexcept { return *codeEditor; }
    juce::TableListBox& getFileList() const noexcept { return *fileList; }
    juce::TextEditor& getConsole() const noexcept { return *console; }
    juce::TextEditor& getRenameField() const noexcept { return *renameField; }
    juce::Button& getInterfaceTab() const noexcept { return *interfaceTab; }
    juce::Button& getScriptTab() const noexcept { return *scriptTab; }
    juce::Button& getApplyButton() const;
    juce::Button& getNewButton() const;
    juce::Button& getRenameButton() const;
    juce::Button& getDeleteButton() const;
    juce::Button& getCloseButton() const;
    juce::HyperlinkButton& getLinkButton() const noexcept { return *linkButton; }
    juce::Label& getNameLabel() const noexcept { return *nameLabel; }
    juce::Label& getDescriptionLabel() const noexcept { return *descriptionLabel; }
    TWMidiKeyboardComponent& getKeyboard() const noexcept { return *keyboard; }
    VSTEditorViewport* getInterfaceView() const noexcept { return interfaceView.get(); }
    const juce::String& getLink() const noexcept { return link; }

protected:
    void fileChanged (const juce::File& newFile, const juce::File& previousFile) override;

    /** Appends a button to the tab row, after "Apply". */
    void addExtraButton (juce::Button& button) { extraButtons.push_back (&button); }
    /** The processor whose widgets the interface view shows (null: none). */
    void setScriptProcessor (Parameterized* processor) noexcept { scriptProcessor = processor; }
    /** Deletes the interface view; before the processor it shows goes. */
    void removeInterfaceView();
    void showError (const juce::String& text);

    MainComponent& mainComponent;

private:
    void commitRename();
    void hideRenameField();
    void loadIntoEditor (const juce::File& file);
    void selectListRow (const juce::File& file);
    void addOutputLine (juce::String line);

    juce::CodeDocument document;
    juce::LuaTokeniser tokeniser;
    std::unique_ptr<juce::CodeEditorComponent> codeEditor;
    std::unique_ptr<juce::TableListBox> fileList;
    std::unique_ptr<juce::TextButton> interfaceTab, scriptTab;
    std::unique_ptr<TWButton> applyButton, newButton, renameButton, deleteButton;
    std::unique_ptr<juce::Button> closeButton;
    std::vector<juce::Button*> extraButtons;
    std::unique_ptr<juce::Label> nameLabel, descriptionLabel;
    std::unique_ptr<juce::HyperlinkButton> linkButton;
    std::unique_ptr<juce::TextEditor> console, renameField;
    std::unique_ptr<VSTEditorViewport> interfaceView;
    std::unique_ptr<TWMidiKeyboardComponent> keyboard;
    std::array<juce::String, historySize> history;
    int lineCounter = 0;
    Parameterized* scriptProcessor = nullptr;
    juce::String link;
    /** The file the open rename field renames. */
    juce::File renameFor;

    JUCE_DECLARE_NON_COPYABLE (LuaEditorAbstractMode)
};
} // namespace corvane
