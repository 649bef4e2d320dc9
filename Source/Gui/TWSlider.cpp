/*
 * Wraps a slider with optional arrow buttons that step it by one interval per click and repeat
 * while held. A timer polls the buttons; once a press has been held past 250 ms, it steps on every
 * tick. The tick period is scaled to the number of steps in the range.
 */
#include "Gui/TWSlider.h"

#include "Gui/Rounding.h"

#include <cmath>

namespace corvane
{
namespace
{
constexpr int holdBeforeRepeatMs = 250;
}

TWSlider::TWSlider (UIResources* r, double minimum, double maximum, double interval, bool arrows)
    : TWComponent (r), slider (std::make_unique<juce::Slider>()), withArrows (arrows)
{
    slider->setRange (minimum, maximum, interval);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider->setScrollWheelEnabled (false);
    slider->setRepaintsOnMouseActivity (false);
    addAndMakeVisible (*slider);

    if (withArrows)
    {
        leftButton = makeArrowButton (*resources, "lb", "leftarrow", this);
        rightButton = makeArrowButton (*resources, "rb", "rightarrow", this);
        addAndMakeVisible (*leftButton);
        addAndMakeVisible (*rightButton);
        startTimer (repeatPeriodMs (minimum, maximum, interval));
    }
}

TWSlider::~TWSlider() = default;

// For 0..100 by 1, the 100 steps clamp to 30, so 33 ms. For 0..10 by 1, it is 10 steps, so 100 ms.
// Fewer than one step gives 1000 ms.
int TWSlider::repeatPeriodMs (double minimum, double maximum, double interval)
{
    constexpr int fastest = 30;
    const auto steps = (maximum - minimum) / interval;
    // A zero interval counts as a fine range; NaN (empty range, zero interval) as one step.
    int clamped = 1;
    if (steps >= fastest)
        clamped = fastest;
    else if (steps >= 1)
        clamped = static_cast<int> (steps);
    return 1000 / clamped;
}

void TWSlider::step (double steps)
{
    // Moves by whole intervals; the slider keeps the result within its range and notifies its
    // listeners asynchronously.
    slider->setValue (slider->getValue() + steps * slider->getInterval(), juce::sendNotificationAsync);
}

void TWSlider::buttonClicked (juce::Button* button)
{
    if (button == leftButton.get())
        step (-1.0);
    else if (button == rightButton.get())
        step (1.0);
}

void TWSlider::timerCallback()
{
    if (! withArrows)
        return;
    // While the tracked button stays down, the hold time grows by one timer period; a release
    // clears all three fields.
    if (pressedButton != nullptr && pressedButton->isDown())
    {
        holdTime += getTimerInterval();
    }
    else
    {
        pressedButton = nullptr;
        holdTime = 0;
        direction = 0.0f;
    }

    // A button that is down but not yet tracked becomes the tracked one, with its hold time
    // restarted.
    if (leftButton->isDown() && pressedButton != leftButton.get())
    {
        direction = -1.0f;
        holdTime = 0;
        pressedButton = leftButton.get();
    }
    else if (rightButton->isDown() && pressedButton != rightButton.get())
    {
        direction = 1.0f;
        holdTime = 0;
        pressedButton = rightButton.get();
    }

    // At a 33 ms period, the hold passes 250 ms on the eighth tick after the press was noticed
    // (264 ms); from then on it steps every tick.
    if (direction != 0.0f && holdTime > holdBeforeRepeatMs)
        step (direction);
}

void TWSlider::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Arrows show only when the slider is wider than five rows, and each button's width follows
    // the arrow picture's aspect. At h 20 with a square picture, each button is 20 wide, the gap
    // is 2, and the slider starts at x 22.
    if (withArrows && w > 5 * resources->rowHeight)
    {
        // A missing arrow picture keeps the buttons square.
        double aspect = 1.0;
        if (const auto* image = leftButton->getNormalImage())
        {
            const auto bounds = image->getDrawableBounds();
            if (bounds.getHeight() > 0.0f)
                aspect = bounds.getWidth() / bounds.getHeight();
        }
        const auto b = static_cast<int> (h * aspect);
        const auto p = roundHalfUp (0.1 * h);
        leftButton->setVisible (true);
        rightButton->setVisible (true);
        leftButton->setBounds (0, 0, b, h);
        rightButton->setBounds (w - b, 0, b, h);
        slider->setBounds (b + p, 0, w - 2 * (b + p), h);
        return;
    }

    if (withArrows)
    {
        leftButton->setVisible (false);
        rightButton->setVisible (false);
    }
    slider->setBounds (0, 0, w, h);
}
} // namespace corvane
