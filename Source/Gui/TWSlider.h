#pragma once

#include "Gui/TWComponent.h"

namespace corvane
{
/** A value slider with optional arrow buttons either side. A click on an
    arrow moves one interval; holding it repeats once per timer tick after
    250 ms. The timer runs for the slider's whole life when it has arrows, at
    most 30 and at least one step a second over its range.

    Users reach the value, range and listeners through `slider`.

    Message thread only.
*/
class TWSlider : public TWComponent, public juce::Button::Listener, public juce::Timer
{
public:
    TWSlider (UIResources* resources, double minimum, double maximum, double interval, bool withArrows);
    ~TWSlider() override;

    /** The auto-repeat period in whole milliseconds: 1000 / clamp (steps, 1, 30)
        with steps the number of whole intervals in the range. */
    static int repeatPeriodMs (double minimum, double maximum, double interval);

    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;
    void resized() override;

    std::unique_ptr<juce::Slider> slider;
    const bool withArrows;
    std::unique_ptr<juce::DrawableButton> leftButton;
    std::unique_ptr<juce::DrawableButton> rightButton;

    juce::Button* pressedButton = nullptr;
    int holdTime = 0;
    float direction = 0.0f;

private:
    void step (double steps);
};
} // namespace corvane
