/*
 * Puts the module's viewport inside the processor editor's frame. A viewport exists only while a
 * module is present; it sits below the 1.5-row top band and is asked for its width and its
 * refreshes.
 */
#include "Gui/Editors/AudioProcessorEditorMode2.h"

#include "Application/TarnwickInterface.h"

namespace corvane
{
namespace
{
/** The top band that the column's title shows through, in pixels. */
int topBand (int row) { return (int) (1.5 * row); }
} // namespace

AudioProcessorEditorMode2::AudioProcessorEditorMode2 (MainComponentBase& main, TarnwickInterface& c, int s)
    : ProcessorEditor (main, c, s)
{
    if (processor != nullptr)
    {
        viewport = std::make_unique<VSTEditorViewport> (main, *processor);
        addOnTop (*viewport);
    }
}

AudioProcessorEditorMode2::~AudioProcessorEditorMode2()
{
    controller.log ("Close AudioProcessorEditor", false);
    viewport.reset();
}

void AudioProcessorEditorMode2::replaceModule (VSTHostProcessor::Ptr module)
{
    viewport.reset();
    processor = std::move (module);
    if (processor != nullptr)
    {
        viewport = std::make_unique<VSTEditorViewport> (mainComponent, *processor);
        addOnTop (*viewport);
    }
}

void AudioProcessorEditorMode2::resized()
{
    const int row = getRowHeight(), g = getGap();
    if (getWidth() < 2.5 * row)
        return;
    ProcessorEditor::resized();
    if (viewport != nullptr)
        viewport->setBounds (g, topBand (row), getWidth() - 2 * g, (int) (getHeight() - 1.5 * row));
}

int AudioProcessorEditorMode2::getPreferredWidth (int height)
{
    if (viewport == nullptr)
        return 100;
    // Returns the viewport's width for the height left under the top band, plus a gap on each
    // side. For example, height 300, row 20 and gap 5 ask for the viewport's width at 270, plus
    // 10. Without a module the width is a fixed 100.
    return viewport->getPreferredWidth ((int) (height - 1.5 * getRowHeight())) + 2 * getGap();
}

void AudioProcessorEditorMode2::refresh()
{
    if (viewport != nullptr)
        viewport->refresh();
}
} // namespace corvane
