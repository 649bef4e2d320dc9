/*
 * Plots the capture spectrum that the player copies into the member buffer, one pixel per bin. A
 * 66 ms timer repaints it from construction until destruction. The grey lines mark magnitudes 0
 * and 1, and the 100 Hz ticks are placed by the engine's current sample rate.
 */
#include "Gui/Editors/FreqResponseComponent.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Gui/Editors/DisplayRows.h"

#include <cmath>

namespace corvane
{
FreqResponseComponent::FreqResponseComponent (TarnwickInterface& c) : TWComponent (c.getResources()), controller (c)
{
    setOpaque (true);
    // Clicks pass through this view, which takes no mouse input.
    setInterceptsMouseClicks (false, false);
    startTimer (timerMilliseconds);
}

FreqResponseComponent::~FreqResponseComponent() { stopTimer(); }

int FreqResponseComponent::magnitudeRow (float magnitude, int height) noexcept
{
    // A magnitude of 10 spans the full height. For h = 200, a magnitude of 1 gives up = 20 and row
    // 179, while 0 gives the bottom row, 199.
    const double up = std::floor ((double) height * (double) finiteOrZero (magnitude) * 0.1 + 0.5);
    return rowInside ((double) height - up - 1.0, height);
}

int FreqResponseComponent::frequencyColumn (int hertz, int sampleRate) noexcept
{
    // A non-positive rate falls back to 44.1 kHz, so the ticks still have a place before the
    // engine has a rate.
    const int rate = sampleRate > 0 ? sampleRate : 44100;
    // Each bin is rate / 4096 Hz wide. At 44100 Hz, 1000 Hz is 92.9 bins, so it lands in column
    // 93.
    return (int) std::lround ((double) hertz * transformLength / rate);
}

void FreqResponseComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    auto* player = controller.getPlayer();
    // Without a player, or while no spectrum is ready, only the black fill is drawn.
    if (player == nullptr || ! player->copyCaptureSpectrum (spectrum.data(), numBins))
        return;

    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (0xff90ee90));
    // Column i shows bin i, so a view narrower than 512 pixels clips the upper bins.
    for (int i = 0; i < numBins; ++i)
        g.fillRect (i, magnitudeRow (spectrum[(size_t) i], h), 1, 1);

    g.setColour (juce::Colour (0xff808080));
    g.fillRect (0, h - 1, w, 1);
    // This line sits 0.1 of the height above the bottom, the same row that magnitudeRow gives a
    // magnitude of 1 (179 when h = 200).
    g.fillRect (0, (int) (h - 1 - 0.1 * h), w, 1);
    const auto* engine = controller.getEngine();
    const int rate = engine != nullptr ? engine->getSampleRate() : 0;
    for (int hertz = 100; hertz <= 1000; hertz += 100)
        g.fillRect (frequencyColumn (hertz, rate), h - 4, 1, 4);
}
} // namespace corvane
