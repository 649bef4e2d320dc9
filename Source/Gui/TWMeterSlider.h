#pragma once

#include "Gui/TWSlider.h"

namespace corvane
{
/** A 0..100 arrow slider with a level meter inside its track: the owning
    panel writes the meter's level and repaints it.

    Message thread only.
*/
class TWMeterSlider : public juce::Component
{
public:
    /** The bar inside the track: a dark strip filled to `level` (0..1). */
    class Meter : public juce::Component
    {
    public:
        explicit Meter (juce::Colour barColour);
        void paint (juce::Graphics& g) override;

        juce::Colour colour;
        float level = 0.0f;
    };

    TWMeterSlider (UIResources* resources, juce::Slider::Listener* listener);
    ~TWMeterSlider() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::unique_ptr<Meter> meter;
    std::unique_ptr<TWSlider> arrowSlider;
    juce::Slider* slider = nullptr;
};
} // namespace corvane
