#pragma once

#include "Engine/Processors/VSTHostProcessor.h"
#include "Gui/Panels/TWMeterComponent.h"

namespace corvane
{
class TarnwickInterface;

/** A vertical fader that a scripted effect placed on its panel: a meter
    showing one of the module's display values, which the user drags to set
    another parameter, with a fader cap that marks the set value. The cap
    follows the parameter only on mouse input and on `resized`; the meter
    follows its value through `update`. It keeps the module alive as long as
    it exists.

    Message thread only.
*/
class ScriptedSliderComponent : public TWComponent
{
public:
    /** The meter behind the cap, which takes the mouse for the whole fader. */
    class ScriptedSliderMeter : public TWMeterComponent
    {
    public:
        explicit ScriptedSliderMeter (ScriptedSliderComponent& slider);

        float getLevel (int bar) override;
        juce::Colour getLevelColour (int bar, float value) override;
        void mouseDown (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent& event) override;

    private:
        void setFromMouse (const juce::MouseEvent& event);

        ScriptedSliderComponent& slider;
    };

    /** The fader cap, drawn in code; it lets every click through to the meter. */
    class ScriptedSliderThumb : public TWComponent
    {
    public:
        explicit ScriptedSliderThumb (UIResources* resources);
        void paint (juce::Graphics& g) override;
    };

    ScriptedSliderComponent (UIResources* resources, VSTHostProcessor::Ptr module, int parameter, int displayIndex);
    ~ScriptedSliderComponent() override;

    void resized() override;
    void update() override;

    ScriptedSliderMeter& getMeter() noexcept { return meter; }
    ScriptedSliderThumb& getThumb() noexcept { return thumb; }

private:
    /** The top of the cap for a value 0..1. */
    int thumbTop (float value) const;

    const VSTHostProcessor::Ptr module;
    const int parameter, displayIndex;
    ScriptedSliderMeter meter;
    ScriptedSliderThumb thumb;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptedSliderComponent)
};
} // namespace corvane
