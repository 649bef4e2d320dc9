/*
 * Feeds each engine frame into a WaveDisplay and repaints on a 66 ms timer. playerFrame stores
 * frames whether or not the column is visible; only the repaint is skipped while hidden.
 */
#include "Gui/Editors/WaveformVisualization.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Player/VorlanFrame.h"

namespace corvane
{
WaveformVisualization::WaveformVisualization (MainComponentBase& context, TarnwickInterface& c)
    : Visualization (context, c, "Waveform"), display (std::make_unique<WaveDisplay> (*c.getResources()))
{
    addAndMakeVisible (*display);
    startTimer (timerMilliseconds);
}

WaveformVisualization::~WaveformVisualization()
{
    // Stopped first, so no timer callback arrives while the display is being torn down.
    stopTimer();
    display.reset();
}

void WaveformVisualization::playerFrame (VorlanPlayer&, const VorlanFrame& frame)
{
    // A frame with no notes gives a brightness of 0.
    float brightest = 0.0f;
    for (const auto& note : frame.notes)
        brightest = juce::jmax (brightest, note.brightness);
    display->append (frame.inputLevel, brightest);
}

void WaveformVisualization::resized()
{
    ProcessorEditor::resized();
    const int r = getRowHeight(), w = getWidth(), h = getHeight();
    // Above 2.5 rows the display fills the area below the 2-row header with r / 6 margins;
    // otherwise it takes 0.6 of the width, starting a quarter of the way in.
    if ((double) h > 2.5 * r)
        display->setBounds (r / 6, 2 * r, w - 2 * (r / 6), h - 2 * r);
    else
        display->setBounds (w / 4, 0, (int) (0.6 * w), h - 2 * r);
}

void WaveformVisualization::timerCallback() { refreshDisplay(); }

bool WaveformVisualization::refreshDisplay()
{
    if (! isVisible())
        return false;
    repaint();
    return true;
}
} // namespace corvane
