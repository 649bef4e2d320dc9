#pragma once

#include "Engine/Processors/VSTHostProcessor.h"
#include "Gui/TWComponent.h"

namespace corvane
{
/** A knob that a scripted effect placed on its panel: the parameter's name
    at the top, its value text below, the knob under them. Turning it sets
    the parameter and shows the module's new text. It keeps the module alive
    as long as it exists.

    Message thread only.
*/
class ScriptedKnobComponent : public TWComponent,
                              public juce::Slider::Listener
{
public:
    ScriptedKnobComponent (UIResources* resources, VSTHostProcessor::Ptr module, int parameter);
    ~ScriptedKnobComponent() override;

    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;

    juce::Slider& getKnob() const noexcept { return *knob; }
    juce::Label& getNameLabel() const noexcept { return *nameLabel; }
    juce::Label& getValueLabel() const noexcept { return *valueLabel; }

private:
    const VSTHostProcessor::Ptr module;
    const int parameter;
    std::unique_ptr<juce::Slider> knob;
    std::unique_ptr<juce::Label> nameLabel, valueLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptedKnobComponent)
};
} // namespace corvane
