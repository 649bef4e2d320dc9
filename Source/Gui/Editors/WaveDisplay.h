#pragma once

#include "Gui/UIResources.h"

#include <array>

namespace corvane
{
/** A scrolling history of the player's level: one vertical line per engine
    frame, centred, half as long as the level times the height, in the amp
    group's hue and brighter and more saturated the brighter the sounding
    notes were. The newest frame stands at the right edge; a display wider
    than the history repeats it.

    Message thread only.
*/
class WaveDisplay : public juce::Component
{
public:
    static constexpr int historyLength = 1024;

    explicit WaveDisplay (UIResources& resources);

    /** Stores one frame's level and note brightness, each clamped to 0..1. */
    void append (float level, float brightness);

    void paint (juce::Graphics& g) override;

    /** The colour of a line of this brightness. */
    juce::Colour lineColour (float brightness) const;

    float getLevel (int entry) const noexcept { return levels[(size_t) entry]; }
    float getBrightness (int entry) const noexcept { return brightnesses[(size_t) entry]; }
    int getWriteIndex() const noexcept { return writeIndex; }

private:
    UIResources& resources;
    std::array<float, historyLength> levels {};
    std::array<float, historyLength> brightnesses {};
    int writeIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveDisplay)
};
} // namespace corvane
