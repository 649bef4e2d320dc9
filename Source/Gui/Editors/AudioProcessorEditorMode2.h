#pragma once

#include "Gui/Editors/ProcessorEditor.h"
#include "Gui/Editors/VSTEditorViewport.h"

namespace corvane
{
/** The generic editor: the module's parameters as knobs, text displays and
    file choosers in a `VSTEditorViewport` below the top band. Deleting it
    writes "Close AudioProcessorEditor" to the program's log.

    Message thread only.
*/
class AudioProcessorEditorMode2 : public ProcessorEditor
{
public:
    AudioProcessorEditorMode2 (MainComponentBase& mainComponent, TarnwickInterface& controller, int slot);
    ~AudioProcessorEditorMode2() override;

    /** Below 2.5 rows of width nothing is placed: the column hides the editor then. */
    void resized() override;
    int getPreferredWidth (int height) override;
    void refresh() override;

    VSTEditorViewport* getViewport() const noexcept { return viewport.get(); }

protected:
    /** Makes `module` the editor's module and gives it a new viewport, which
        the caller places. The old viewport goes first: its widgets hold plain
        references to the old module, which may die with the editor's hold. */
    void replaceModule (VSTHostProcessor::Ptr module);

private:
    std::unique_ptr<VSTEditorViewport> viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorEditorMode2)
};
} // namespace corvane
