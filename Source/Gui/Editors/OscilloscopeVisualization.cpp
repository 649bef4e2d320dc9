/*
 * Draws the tool slot's published sample window as dots on a dark, opaque, image-buffered
 * component. The component is redrawn from a 66 ms timer that copies the window only while
 * visible. The trace array keeps its last contents whenever no new samples are copied in. The
 * column's resized call picks a full-width or a narrower, centred box for the scope, depending on
 * how tall the column is.
 */
#include "Gui/Editors/OscilloscopeVisualization.h"

#include "Application/TarnwickInterface.h"
#include "Gui/Editors/DisplayRows.h"

namespace corvane
{
OscilloscopeVisualization::OscillatorComponent::OscillatorComponent (TarnwickInterface& c) : controller (c)
{
    setOpaque (true);
    setBufferedToImage (true);
    // The scope takes no clicks, and neither do its children, so the column's own controls above
    // it get them.
    setInterceptsMouseClicks (false, false);
    startTimer (timerMilliseconds);
}

OscilloscopeVisualization::OscillatorComponent::~OscillatorComponent() { stopTimer(); }

void OscilloscopeVisualization::OscillatorComponent::timerCallback() { refreshTrace(); }

bool OscilloscopeVisualization::OscillatorComponent::refreshTrace()
{
    if (! isVisible())
        return false;
    if (const auto module = controller.getSlotProcessor (Visualization::toolSlot))
        module->getDisplaySamples (trace.data(), juce::jmin (traceLength, getWidth()));
    repaint();
    return true;
}

int OscilloscopeVisualization::OscillatorComponent::sampleRow (float sample, int height) noexcept
{
    // Scaling by height / 2.1 leaves a margin: at height 210, a sample of 1.0 gives 1.0 * 100 +
    // 105 = 205 rows.
    return rowInside ((double) finiteOrZero (sample) * ((double) height / 2.1) + (double) (height / 2), height);
}

void OscilloscopeVisualization::OscillatorComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (0xff202020));
    g.setColour (juce::Colour (0xffd3d3d3));
    g.fillRect (0, h / 2, w, 1);

    // A scope wider than the trace centres it. At width 600, x0 is 44 and 512 dots are drawn;
    // below 512 pixels, x0 is 0 and one dot is drawn per pixel.
    const int x0 = juce::jmax (0, (w - traceLength) / 2), n = juce::jmin (traceLength, w);
    g.setColour (juce::Colour (0xffadd8e6));
    for (int i = 0; i < n; ++i)
        g.fillRect (x0 + i, sampleRow (trace[(size_t) i], h), 1, 1);
    g.setColour (juce::Colour (0xff90ee90));
    for (int i = 0; i < n; ++i)
        g.fillRect (x0 + i, sampleRow (secondTrace[(size_t) i], h), 1, 1);
}

OscilloscopeVisualization::OscilloscopeVisualization (MainComponentBase& context, TarnwickInterface& c)
    : Visualization (context, c, "Oscilloscope"), scope (std::make_unique<OscillatorComponent> (c))
{
    addAndMakeVisible (*scope);
    // Sent to the back, so the editor's own widgets draw over the scope.
    scope->toBack();
}

OscilloscopeVisualization::~OscilloscopeVisualization() { scope.reset(); }

void OscilloscopeVisualization::resized()
{
    ProcessorEditor::resized();
    const int r = getRowHeight(), w = getWidth(), h = getHeight();
    // With r = 40, a column taller than 100 gets a scope spanning its width less the margins. A
    // shorter one gets a scope 0.6 of its width, starting a quarter of the way in.
    if ((double) h > 2.5 * r)
        scope->setBounds (r / 6, 0, w - 2 * (r / 6), h);
    else
        scope->setBounds (w / 4, 0, (int) (0.6 * w), h);
}
} // namespace corvane
