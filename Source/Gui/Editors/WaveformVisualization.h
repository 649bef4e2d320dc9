#pragma once

#include "Gui/Editors/Visualization.h"
#include "Gui/Editors/WaveDisplay.h"

namespace corvane
{
/** The waveform tool's column: the level history of the player, one entry
    per engine frame taken whether or not the column shows, redrawn every
    66 ms while it is visible.

    Message thread only.
*/
class WaveformVisualization : public Visualization,
                              public juce::Timer
{
public:
    static constexpr int timerMilliseconds = 66;

    WaveformVisualization (MainComponentBase& context, TarnwickInterface& controller);
    ~WaveformVisualization() override;

    /** Appends the frame's input level and its brightest note. */
    void playerFrame (VorlanPlayer& player, const VorlanFrame& frame) override;
    void resized() override;
    void timerCallback() override;

    /** Asks for a repaint when visible; true when it did. */
    bool refreshDisplay();

    WaveDisplay& getDisplay() noexcept { return *display; }

private:
    std::unique_ptr<WaveDisplay> display;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformVisualization)
};
} // namespace corvane
