/*
 * Draws an arrow slider over a recessed track and places a level bar inside that track. The arrow
 * slider sits at the origin and covers the whole component, so its inner slider's bounds are
 * already in this component's coordinates; both the bar placement and the track painting use them.
 * The owning panel sets `meter->level` and repaints the bar.
 */
#include "Gui/TWMeterSlider.h"

#include "Gui/Rounding.h"

namespace corvane
{
TWMeterSlider::Meter::Meter (juce::Colour barColour)
    : colour (barColour)
{
    // The bar paints every pixel of its bounds, so a level change repaints only the bar and not
    // the track behind it.
    setOpaque (true);
}

void TWMeterSlider::Meter::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff242424));
    g.setColour (colour);
    // The filled width rounds half up: a 100 px bar at level 0.255 gives 25.5, so 26 px.
    g.fillRect (0, 0, roundHalfUp (getWidth() * static_cast<double> (level)), getHeight());
}

TWMeterSlider::TWMeterSlider (UIResources* resources, juce::Slider::Listener* listener)
    : meter (std::make_unique<Meter> (resources->baseColour)),
      arrowSlider (std::make_unique<TWSlider> (resources, 0.0, 100.0, 1.0, true)),
      slider (arrowSlider->slider.get())
{
    addAndMakeVisible (*meter);
    addAndMakeVisible (*arrowSlider);
    if (listener != nullptr)
        slider->addListener (listener);
    slider->setScrollWheelEnabled (false);
    slider->setRange (0.0, 100.0, 1.0);
    slider->setValue (0.0, juce::sendNotificationAsync);
    slider->setRepaintsOnMouseActivity (false);
}

TWMeterSlider::~TWMeterSlider() = default;

void TWMeterSlider::resized()
{
    const auto h = getHeight();
    arrowSlider->setBounds (0, 0, getWidth(), h);
    // These are read after the setBounds above has laid out the inner slider. With h 20, a slider
    // at x 22 and 156 wide puts the bar at x 34, y 8, 132 by 4.
    const auto x = slider->getX();
    const auto w = slider->getWidth();
    const auto s = slider->getHeight();
    meter->setBounds (x + s / 2 + 2, roundHalfUp (0.4 * h), w - 2 * (s / 2) - 4, roundHalfUp (0.2 * h));
}

void TWMeterSlider::paint (juce::Graphics& g)
{
    const auto x = slider->getX();
    const auto w = slider->getWidth();
    const auto s = slider->getHeight();
    g.setColour (juce::Colour (0xff242424));

    if (slider->isVertical())
    {
        const auto third = w / 3;
        const auto half = w / 2;
        g.fillRoundedRectangle (static_cast<float> (third), static_cast<float> (half),
                                static_cast<float> (w - 2 * third), static_cast<float> (s - 2 * half),
                                static_cast<float> (third / 2));
        return;
    }

    // With s 20: c is 10, t is 6 and k is 2, so the track spans y 6 to 14. The one-pixel line at y
    // 14 starts at x + 12 and is drawn only if the track is wide enough.
    const auto c = s / 2;
    const auto t = s / 3;
    const auto k = c / 4;
    g.fillRoundedRectangle (static_cast<float> (x + c), static_cast<float> (t), static_cast<float> (w - 2 * c),
                            static_cast<float> (s - 2 * t), static_cast<float> (k));
    if (x + w - c - k > x + c + k)
    {
        g.setColour (juce::Colour (0xff505050));
        g.fillRect (x + c + k, s - t, w - 2 * (c + k), 1);
    }
}
} // namespace corvane
