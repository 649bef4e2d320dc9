/*
 * Edits a file parameter through a path line and a list of names. Every typed text is written to
 * the module. An absolute path also fills the list from its folder, or from the folder of the file
 * it names. Picking a name writes a full path back into the line. That fires the text listener
 * again, which stores the new path and refills the list with the pick selected. Widget positions
 * are fixed pixels inside a 300-pixel-wide widget.
 */
#include "Gui/Editors/ParameterFileBrowser.h"

#include "Engine/Processors/Parameterized.h"

#include <algorithm>

namespace corvane
{
ParameterFileBrowser::ParameterFileBrowser (int i, MainComponentBase& main, UIResources* r, Parameterized& module)
    : ParameterWidget (r, module, i)
{
    pathEditor = std::make_unique<juce::TextEditor>();
    pathEditor->setMultiLine (false);
    pathEditor->setFont (resources->bodyFont.withHeight (16.0f));
    // The dark field of the description editor, not the framework's white one.
    pathEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff555555));
    pathEditor->setColour (juce::TextEditor::textColourId, juce::Colour (0xffd3d3d3));
    pathEditor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff303030));
    pathEditor->setBounds (12, 8, 276, 24);
    pathEditor->addListener (this);
    addOnTop (*pathEditor);

    fileList = std::make_unique<TWList> (main, "Select File", false, true);
    fileList->setBounds (12, 38, 276, 24);
    fileList->addListener (this);
    addOnTop (*fileList);

    nameLabel = addLabelWithFont (displayName (processor, index), resources->bodyFont);
    nameLabel->setJustificationType (juce::Justification::centred);
    nameLabel->setColour (juce::Label::textColourId, juce::Colour (0xffececec));
    nameLabel->setBounds (0, 68, 300, 15);

    // Sent with notification, so the module's stored path fills the list once the text-change
    // report arrives.
    pathEditor->setText (processor.getParameterText (index), true);
}

ParameterFileBrowser::~ParameterFileBrowser()
{
    // Listeners come off before the unique_ptr members destroy the editor and the list.
    fileList->removeListener (this);
    pathEditor->removeListener (this);
}

void ParameterFileBrowser::textEditorTextChanged (juce::TextEditor& editor)
{
    const auto text = editor.getText();
    // Every text is stored as typed, relative or partial ones included.
    processor.setParameterText (index, text);
    // Only an absolute text becomes a file: a relative one would be taken
    // against the program's working folder, which means nothing to the user.
    if (juce::File::isAbsolutePath (text))
        listFilesBeside (juce::File (text));
}

void ParameterFileBrowser::listFilesBeside (const juce::File& file)
{
    // Clearing first is what leaves an empty list for a path that does not exist.
    fileList->clear();
    if (! file.exists())
        return;
    // A folder path lists its own children. For a folder, the folder's name is not among them, so
    // nothing is selected.
    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    auto children = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    std::sort (children.begin(), children.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; });
    const auto name = file.getFileName();
    int selected = -1;
    for (int i = 0; i < children.size(); ++i)
    {
        // Item IDs count from 1, following the sorted position.
        fileList->addItem (children[i].getFileName(), i + 1);
        if (children[i].getFileName() == name)
            selected = i;
    }
    if (selected >= 0)
        fileList->setSelectedIndex (selected, false);
}

void ParameterFileBrowser::listChanged (TWList*)
{
    const auto text = pathEditor->getText();
    if (! juce::File::isAbsolutePath (text))
        return;
    const juce::File current (text);
    const auto name = fileList->getSelectedItemName();
    if (name.isEmpty())
        return;
    // The child is tried first: for a file text, the child path does not exist, so its sibling is
    // taken. A name found in neither place leaves the line unchanged.
    if (const auto child = current.getChildFile (name); child.exists())
        pathEditor->setText (child.getFullPathName(), true);
    else if (const auto sibling = current.getSiblingFile (name); sibling.exists())
        pathEditor->setText (sibling.getFullPathName(), true);
}
} // namespace corvane
