/*
 * Implements the script editor section that script modes share. The constructor builds every
 * child, selects the Script tab and starts a timer that moves printed lines into the console. When
 * the list selection changes, fileChanged saves the file being left, loads the new one into the
 * CodeDocument and calls the virtual applyScript. The base part of applyScript rebuilds the
 * interface view for whatever processor the subclass set. Every save or creation goes through
 * saveScript, which re-reads the list and re-selects the current row. Renaming takes two steps:
 * the Rename button opens renameField for renameFor, and Return or Apply commits it.
 */
#include "Gui/Editors/LuaEditorAbstractMode.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Platform/FolderWalk.h"
#include "Gui/CloseButton.h"
#include "Gui/Editors/ScriptFileText.h"
#include "Gui/Editors/VSTEditorViewport.h"
#include "Gui/MainComponent.h"
#include "Gui/OpenUrl.h"
#include "Gui/Panels/TWMidiKeyboardComponent.h"
#include "Gui/TWButton.h"

#include <cstring>

namespace corvane
{
namespace
{
// Both tab buttons get this same group number.
constexpr int tabGroup = 1;
constexpr int renameFontHeight = 20;
const juce::Colour fieldBackground (0xffffffff);
} // namespace

LuaEditorAbstractMode::LuaEditorAbstractMode (MainComponent& main, TarnwickInterface& c, const juce::String& folderName)
    : SectionComponent (c, juce::Colours::transparentBlack, {}, juce::Colours::transparentBlack, 0.0f),
      ScriptListModel (*main.getResources(), c.getUserFolder (folderName)),
      mainComponent (main)
{
    // document and tokeniser are declared before codeEditor, so they are built before the editor
    // that refers to them and destroyed after it.
    codeEditor = std::make_unique<juce::CodeEditorComponent> (document, &tokeniser);
    addOnTop (*codeEditor);

    fileList = std::make_unique<juce::TableListBox> ("Files", this);
    // Column id 1, width 100, minimum 30 and no maximum (-1); resized later widens column 1 to the
    // full list width.
    fileList->getHeader().addColumn ("  Files", 1, 100, 30, -1, juce::TableHeaderComponent::notSortable);
    fileList->setColour (juce::ListBox::backgroundColourId, juce::Colour (0xffffffff));
    addOnTop (*fileList);

    console = addTextEditor ({}, 15, "Output from MidiMachine's Print function will appear here", false, true,
                             fieldBackground, juce::Colour (consoleTextColour));
    applyButton = addButton (this, "Apply", "Apply your changes");
    interfaceTab = addTextButton (this, "Interface", tabGroup,
                                  "This will show the user interface that is automatically created from Midi Machines");
    scriptTab = addTextButton (this, "Script", tabGroup, "Create or modify Midi Machines.");
    newButton = addButton (this, "New", "Create a new MIDI Machine");
    renameButton = addButton (this, "Rename", "Rename selected MIDI Machine");
    deleteButton = addButton (this, "Delete", "Delete selected MIDI Machine");
    closeButton = addCloseButton (this);
    nameLabel = SectionComponent::addLabel ({});
    descriptionLabel = SectionComponent::addLabel ({});
    linkButton = addHyperlinkButton (this, {}, "Get more information about this MIDI Machine");
    renameField = addTextEditor ({}, renameFontHeight, "Rename your Lua File", true, false, fieldBackground,
                                 juce::Colour (consoleTextColour));
    // Hidden until the Rename button opens it; the listener makes Return commit and Escape cancel.
    renameField->setVisible (false);
    renameField->addListener (this);

    keyboard = std::make_unique<TWMidiKeyboardComponent> (c, TWMidiKeyboardComponent::horizontal);
    addOnTop (*keyboard);

    refresh();
    // updateContent makes the table ask the model for its rows again after refresh.
    fileList->updateContent();
    // Changing the toggle with a synchronous notification calls buttonClicked. During construction
    // that is the base version, which runs switchView.
    scriptTab->setToggleState (true, juce::sendNotificationSync);
    // The timer starts last, so timerCallback never sees a half-built section.
    startTimer (timerMilliseconds);
}

LuaEditorAbstractMode::~LuaEditorAbstractMode()
{
    // Stopping the timer first keeps any callback from running while the children are torn down.
    stopTimer();
    renameField->removeListener (this);
    // A quiet save on the way out: a failure goes to the controller's log instead of a message
    // box.
    if (! saveCurrent (getSelectedFile(), true))
        controller->log ("Could not save the script " + getSelectedFile().getFullPathName());
    removeInterfaceView();
}

juce::Button& LuaEditorAbstractMode::getApplyButton() const { return *applyButton; }
juce::Button& LuaEditorAbstractMode::getNewButton() const { return *newButton; }
juce::Button& LuaEditorAbstractMode::getRenameButton() const { return *renameButton; }
juce::Button& LuaEditorAbstractMode::getDeleteButton() const { return *deleteButton; }
juce::Button& LuaEditorAbstractMode::getCloseButton() const { return *closeButton; }

//==============================================================================
bool LuaEditorAbstractMode::readOutputLine (juce::String&) { return false; }

void LuaEditorAbstractMode::applyScript (const juce::File& file, const juce::String& name,
                                         const juce::String& description, const juce::String& newLink)
{
    // With no processor set, nothing changes, not even an open rename field.
    if (scriptProcessor == nullptr)
        return;
    // While the rename field is open, Apply commits the rename instead of running the script. A
    // field left open for some other file is closed first.
    if (renameField->isVisible())
    {
        // The field renames the file it was opened for, and only while that file is still the selected one.
        if (file == renameFor && file == getSelectedFile())
        {
            commitRename();
            return;
        }
        hideRenameField();
    }

    // The old view goes before the new one is built, so only one view refers to the processor at a
    // time.
    removeInterfaceView();
    interfaceView = std::make_unique<VSTEditorViewport> (mainComponent, *scriptProcessor);
    // Added hidden; switchView then decides whether it shows.
    addChildComponent (*interfaceView);
    nameLabel->setText (name, juce::dontSendNotification);
    descriptionLabel->setText (description, juce::dontSendNotification);
    link = newLink;
    linkButton->setButtonText (newLink);
    // The new view gets its bounds before switchView can make it visible.
    resized();
    switchView();
}

void LuaEditorAbstractMode::removeInterfaceView()
{
    if (interfaceView != nullptr)
        removeChildComponent (interfaceView.get());
    interfaceView.reset();
}

//==============================================================================
void LuaEditorAbstractMode::fileChanged (const juce::File& newFile, const juce::File& previousFile)
{
    // Moving the selection to a file other than the one being renamed closes the rename field.
    if (renameField->isVisible() && renameFor != newFile)
        hideRenameField();

    // Switching files never loses edits: a file that cannot take them stays open.
    if (previousFile != juce::File() && ! saveScript (previousFile, document.getAllContent()))
    {
        restoreSelection (previousFile);
        selectListRow (previousFile);
        return;
    }
    loadIntoEditor (newFile);
    selectListRow (newFile);
    // The name comes from the file and there is no description or link yet; a subclass may supply
    // its own.
    applyScript (newFile, newFile.getFileNameWithoutExtension(), {}, {});
}

void LuaEditorAbstractMode::loadIntoEditor (const juce::File& file)
{
    // No file gives an empty editor. Clearing the undo history keeps undo from bringing back
    // another file's text, and the save point marks the text as unmodified.
    document.replaceAllContent (file == juce::File() ? juce::String() : ScriptFileText::read (file));
    document.clearUndoHistory();
    document.setSavePoint();
    codeEditor->moveCaretToTop (false);
}

void LuaEditorAbstractMode::selectListRow (const juce::File& file)
{
    // The table is refreshed first so that row indices match the list just read; indexOf gives a
    // negative row for a file that is not listed, which deselects every row.
    fileList->updateContent();
    if (const int row = indexOf (file); row >= 0)
        fileList->selectRow (row);
    else
        fileList->deselectAllRows();
    repaint();
}

bool LuaEditorAbstractMode::saveScript (const juce::File& file, const juce::String& text, bool quiet)
{
    const bool saved = ScriptFileText::write (file, text);
    refresh();
    // Re-selecting by file keeps the highlight on the same script even if re-reading the list
    // moved its position.
    selectListRow (getSelectedFile());
    if (! saved && ! quiet)
        showError ("The script could not be saved as " + file.getFullPathName()
                   + ". The file and the text in the editor are as they were.");
    return saved;
}

bool LuaEditorAbstractMode::saveCurrent (const juce::File& file, bool quiet)
{
    // No selected file counts as success, so Apply, Close and destruction go ahead.
    if (file == juce::File())
        return true;
    return saveScript (file, document.getAllContent(), quiet);
}

juce::File LuaEditorAbstractMode::createScript (const juce::String& name, const juce::String& text)
{
    const auto file = getScriptsFolder().getNonexistentChildFile (name, ".lua", true);
    // A failed write returns the empty File, which callers test for.
    if (! saveScript (file, text))
        return {};
    selectFile (file);
    return file;
}

void LuaEditorAbstractMode::selectFile (const juce::File& file)
{
    refresh();
    fileList->updateContent();
    selectRow (indexOf (file));
    repaint();
}

void LuaEditorAbstractMode::switchView()
{
    // The Script tab's toggle alone decides the view; Apply works only in the script view.
    const bool script = scriptTab->getToggleState();
    codeEditor->setVisible (script);
    console->setVisible (script);
    applyButton->setEnabled (script);
    if (interfaceView != nullptr)
        interfaceView->setVisible (! script);
}

void LuaEditorAbstractMode::showError (const juce::String& text) { mainComponent.showMessageBox ("Error", text, 0, nullptr); }

//==============================================================================
void LuaEditorAbstractMode::buttonClicked (juce::Button* button)
{
    // Both tabs lead to switchView, which reads the Script tab's toggle.
    if (button == scriptTab.get() || button == interfaceTab.get())
    {
        switchView();
    }
    else if (button == applyButton.get())
    {
        const auto file = getSelectedFile();
        if (saveCurrent (file))
            applyScript (file, file.getFileNameWithoutExtension(), {}, {});
    }
    else if (button == newButton.get())
    {
        // createNewScript may return the empty File on failure. createScript has already selected
        // the file it wrote, so it is selected again only when the selection is elsewhere.
        const auto file = createNewScript();
        if (file != juce::File() && file != getSelectedFile())
            selectFile (file);
    }
    else if (button == deleteButton.get())
    {
        const auto file = getSelectedFile();
        // The file is taken before deleting so the error can name it.
        if (! deleteSelected())
        {
            showError ("The script " + file.getFullPathName() + " could not be deleted.");
            return;
        }
        // The selection is cleared, then the first remaining script is picked, if any is left.
        selectFile ({});
        if (! getFiles().isEmpty())
            selectRow (0);
    }
    else if (button == renameButton.get())
    {
        const auto file = getSelectedFile();
        if (file == juce::File())
            return;
        renameFor = file;
        // The field shows the path below the scripts folder without the four characters of ".lua",
        // so "sub/arp.lua" appears as "sub/arp".
        renameField->setText (file.getRelativePathFrom (getScriptsFolder()).dropLastCharacters (4), true);
        renameField->setVisible (true);
        // Focus makes Return and Escape reach the listener callbacks.
        renameField->grabKeyboardFocus();
    }
    else if (button == linkButton.get())
    {
        openUrl (link);
    }
    else if (button == closeButton.get())
    {
        // If the save fails, the section stays open with its edits.
        if (! saveCurrent (getSelectedFile()))
            return;
        mainComponent.deleteMainContent(); // deletes this editor: nothing may be touched afterwards
    }
}

void LuaEditorAbstractMode::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == renameField.get())
        commitRename();
}

void LuaEditorAbstractMode::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == renameField.get())
        hideRenameField();
}

void LuaEditorAbstractMode::hideRenameField()
{
    // Clearing renameFor makes any later commit with this field a no-op.
    renameField->setVisible (false);
    renameFor = juce::File();
}

std::optional<juce::File> LuaEditorAbstractMode::findRenameTarget (const juce::String& name) const
{
    // Rejects an empty name, an absolute name and any name with a ".." part: "a/../b" splits into
    // "a", "..", "b". The test compares whole parts, so "..x" passes it.
    if (name.isEmpty() || name.startsWithChar ('/') || juce::StringArray::fromTokens (name, "/", "").contains (".."))
        return std::nullopt;

    const auto& folder = getScriptsFolder();
    const auto target = folder.getChildFile (name + ".lua");
    // Folders still to be made are checked through the nearest one that exists.
    auto existing = target.getParentDirectory();
    // Climbs to the nearest folder that exists, stopping at the scripts folder or the filesystem
    // root. For "new/deeper/x" where neither folder exists, the scripts folder itself is checked.
    while (! existing.exists() && existing != folder && existing.getParentDirectory() != existing)
        existing = existing.getParentDirectory();
    const auto root = FolderWalk::getRealPath (folder), real = FolderWalk::getRealPath (existing);
    // An empty real path is refused. The added "/" keeps a sibling such as "/scripts2" from
    // passing as being inside "/scripts".
    if (root.isEmpty() || real.isEmpty() || (real != root && ! real.startsWith (root + "/")))
        return std::nullopt;
    return target;
}

void LuaEditorAbstractMode::commitRename()
{
    const auto name = renameField->getText();
    // Copied before hideRenameField clears renameFor.
    const auto source = renameFor;
    hideRenameField();
    // The field is stale if the selection has moved off the file it was opened for.
    if (source == juce::File() || source != getSelectedFile() || name.isEmpty())
        return;

    const auto target = findRenameTarget (name);
    if (! target.has_value())
    {
        showError ("\"" + name + "\" is not a name inside the scripts folder. Nothing was renamed.");
        return;
    }
    // An existing target is never overwritten; this also covers typing the current name, and it
    // returns without a message.
    if (target->exists())
        return;

    // The new file first: the old one goes only once its text is safe.
    if (! ScriptFileText::write (*target, document.getAllContent()))
    {
        showError ("The script could not be saved as " + target->getFullPathName() + ". Nothing was renamed.");
        return;
    }
    // If the old file cannot be removed, the new copy is deleted, so only one copy remains.
    if (! source.deleteFile())
    {
        target->deleteFile();
        showError ("The script " + source.getFullPathName() + " could not be removed. Nothing was renamed.");
        return;
    }
    // With the selection first set to no file, the file being left is the empty File, which
    // fileChanged does not save, so the deleted source is not written again.
    restoreSelection ({});
    refresh();
    fileList->updateContent();
    selectRow (indexOf (*target));
    repaint();
}

//==============================================================================
void LuaEditorAbstractMode::timerCallback()
{
    bool arrived = false;
    juce::String line;
    // All waiting lines are drained in one tick; the console is rebuilt only if at least one
    // arrived.
    while (readOutputLine (line))
    {
        addOutputLine (line);
        arrived = true;
    }
    if (! arrived)
        return;

    juce::StringArray newestFirst;
    // history is a ring indexed by lineCounter modulo historySize. With lineCounter 8 and 6 slots,
    // the slots read are 1, 0, 5, 4, 3, 2, newest first.
    for (int i = 1; i <= juce::jmin (lineCounter, historySize); ++i)
        newestFirst.add (history[(size_t) ((lineCounter - i) % historySize)]);
    const auto text = newestFirst.joinIntoString ("\n");
    // If every stored line is empty, the console keeps its previous text.
    if (text.isNotEmpty())
        console->setText (text, true);
}

void LuaEditorAbstractMode::addOutputLine (juce::String line)
{
    // The colour words are the script's way to colour its lines; the console shows them plain.
    for (const char* word : { "blue", "red", "green" })
        if (line.startsWithIgnoreCase (word))
        {
            // Only the word's letters are cut from the front; whatever follows is kept as it is.
            line = line.substring ((int) std::strlen (word));
            break;
        }
    // The newest line overwrites the oldest slot once the ring is full.
    history[(size_t) (lineCounter % historySize)] = line;
    ++lineCounter;
}

void LuaEditorAbstractMode::resized()
{
    const int row = getRowHeight(), unit = row / 6, width = getWidth(), height = getHeight();
    // unit is a sixth of a row and m is the tab width. With row 30 and width 1000, unit is 5 and m
    // = (1000 - 55) / 10 = 94.
    const int m = (width - 11 * unit) / 10;

    codeEditor->setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), (float) (row / 2), juce::Font::plain));
    console->applyFontToAllText (getThemeFont (false).withHeight ((float) row * 0.6f));

    closeButton->setBounds ((int) (width - 1.9 * row), (int) (0.4 * row), (int) (1.5 * row), (int) (1.5 * row));
    descriptionLabel->setBounds (2 * unit, 0, width - 2 * (unit + row), row);
    nameLabel->setBounds (2 * unit, (int) (0.9 * row), 2 * m, (int) (1.5 * row));
    renameField->setBounds (2 * unit, (int) (1.1 * row), 2 * m, row);

    const int tabY = row + unit;
    // The tabs start to the right of the name label, which is 2m wide.
    int x = (int) (2.5 * m) + 3 * unit;
    std::vector<juce::Component*> tabRow { interfaceTab.get(), scriptTab.get(), applyButton.get() };
    // Buttons added by subclasses follow Apply, in the order they were added.
    tabRow.insert (tabRow.end(), extraButtons.begin(), extraButtons.end());
    for (auto* child : tabRow)
    {
        child->setBounds (x, tabY, m, row);
        x += m + unit;
    }
    linkButton->setBounds ((int) (0.7 * width), row + unit / 2, (int) (0.3 * width) - 2 * row, row);

    const int top = scriptTab->getBottom() + unit;
    const int keys = 3 * row;
    // The file list and its three buttons take the right-hand 3/15 of the width, one fifteenth per
    // button.
    const int column = width / 15, listWidth = 3 * column, listX = width - listWidth - unit;
    renameButton->setBounds (listX, top, column, row);
    newButton->setBounds (listX + column, top, column, row);
    deleteButton->setBounds (listX + 2 * column, top, column, row);
    const int listTop = top + row + unit;
    fileList->setBounds (listX, listTop, listWidth, height - keys - unit - listTop);
    fileList->setHeaderHeight (row);
    fileList->setRowHeight (juce::jmax (1, (int) (0.8 * row)));
    fileList->getHeader().setColumnWidth (1, listWidth);

    const int editorWidth = listX - 2 * unit;
    // The editor's height leaves room below it for the four-row console, the three-row keyboard
    // and two gaps.
    const int editorHeight = height - top - 4 * row - keys - 2 * unit;
    codeEditor->setBounds (unit, top, editorWidth, editorHeight);
    console->setBounds (unit, codeEditor->getBottom() + unit, editorWidth, 4 * row);
    if (interfaceView != nullptr)
    {
        const int viewTop = top + 3 * unit;
        interfaceView->setBounds (3 * unit, viewTop, width - 2 * (m + unit) - 5 * unit, height - keys - 5 * unit - viewTop);
    }
    // The keyboard spans the full width along the bottom, three rows tall.
    keyboard->setBounds (0, height - keys, width, keys);
}
} // namespace corvane
