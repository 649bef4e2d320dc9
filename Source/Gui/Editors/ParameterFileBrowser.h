#pragma once

#include "Gui/Editors/ParameterWidget.h"
#include "Gui/TWList.h"

#include <memory>

namespace corvane
{
class MainComponentBase;

/** A file parameter, three cells wide: a path line and a list of the files
    beside the path (or in it, for a folder).

    Every change of the path text is stored in the module as it is. An
    absolute path also refills the list: the children of the folder it
    names, or of the folder of the file it names, sorted by name without
    regard to case, the file's own name selected; a path that does not exist
    empties the list. Other texts leave the list alone. Picking a name puts
    that file's full path into the line, a child of a folder text or a
    sibling of a file text.

    The framework reports text changes one message-loop pass later, so the
    list follows the text only once the loop has run.

    Message thread only.
*/
class ParameterFileBrowser : public ParameterWidget,
                             public juce::TextEditor::Listener,
                             public TWListListener
{
public:
    ParameterFileBrowser (int index, MainComponentBase& mainComponent, UIResources* resources, Parameterized& module);
    ~ParameterFileBrowser() override;

    int getWidthUnits() override { return 3; }

    void textEditorTextChanged (juce::TextEditor& editor) override;
    void listChanged (TWList* list) override;

    juce::TextEditor& getPathEditor() noexcept { return *pathEditor; }
    TWList& getFileList() noexcept { return *fileList; }
    juce::Label& getNameLabel() noexcept { return *nameLabel; }

private:
    void listFilesBeside (const juce::File& file);

    std::unique_ptr<juce::TextEditor> pathEditor;
    std::unique_ptr<TWList> fileList;
    std::unique_ptr<juce::Label> nameLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterFileBrowser)
};
} // namespace corvane
