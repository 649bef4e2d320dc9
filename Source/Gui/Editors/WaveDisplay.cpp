/*
 * Keeps two ring buffers of levels and brightnesses written at one shared index, and paints them
 * as centred vertical lines with the newest on the right.
 */
#include "Gui/Editors/WaveDisplay.h"

#include <cmath>

namespace corvane
{
namespace
{
/** NaN counts as silence: jlimit would let it through. */
float unitRange (float value) { return std::isfinite (value) || value > 0.0f ? juce::jlimit (0.0f, 1.0f, value) : 0.0f; }
} // namespace

WaveDisplay::WaveDisplay (UIResources& r) : resources (r) { setInterceptsMouseClicks (false, false); }

void WaveDisplay::append (float level, float brightness)
{
    levels[(size_t) writeIndex] = unitRange (level);
    brightnesses[(size_t) writeIndex] = unitRange (brightness);
    // Wraps to 0 after 1023, so each append overwrites the oldest entry.
    writeIndex = (writeIndex + 1) % historyLength;
}

juce::Colour WaveDisplay::lineColour (float brightness) const
{
    // Brightness 1 gives saturation 0.5 and brightness 0.7; brightness 0 gives a grey at 0.3.
    return juce::Colour (resources.ampColour.getHue(), 0.5f * brightness, brightness / 2.5f + 0.3f, 1.0f);
}

void WaveDisplay::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float middle = (float) (h / 2);
    for (int i = 0; i < w; ++i)
    {
        // Adding historyLength before the second modulo keeps the index in 0..1023 when writeIndex
        // - i is negative.
        const int entry = ((writeIndex - i) % historyLength + historyLength) % historyLength;
        const float half = (float) h * levels[(size_t) entry];
        // Silent entries draw nothing.
        if (half <= 0.0f)
            continue;
        g.setColour (lineColour (brightnesses[(size_t) entry]));
        g.drawVerticalLine (w - i, middle - half, middle + half);
    }
}
} // namespace corvane
