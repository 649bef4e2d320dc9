#pragma once

#include "Gui/Editors/ChordWheelComponent.h"
#include "Gui/Editors/Visualization.h"

namespace corvane
{
/** The chord wheel tool's column: the wheel below the title band and the
    "Major" and "Minor" buttons at its lower left, which store the key's
    mode. Every engine frame lights the wheel's notes and chord root.

    Message thread only.
*/
class ChordWheelVisualization : public Visualization,
                                public juce::SettableTooltipClient,
                                private juce::Button::Listener
{
public:
    ChordWheelVisualization (MainComponentBase& context, TarnwickInterface& controller);
    ~ChordWheelVisualization() override;

    void playerFrame (VorlanPlayer& player, const VorlanFrame& frame) override;
    void resized() override;

    ChordWheelComponent& getWheel() noexcept { return *wheel; }
    juce::TextButton& getMajorButton() noexcept { return *majorButton; }
    juce::TextButton& getMinorButton() noexcept { return *minorButton; }

private:
    void buttonClicked (juce::Button* button) override;

    std::unique_ptr<ChordWheelComponent> wheel;
    std::unique_ptr<juce::TextButton> majorButton, minorButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordWheelVisualization)
};
} // namespace corvane
