#pragma once

#include "Gui/Editors/ParameterWidget.h"

#include <memory>

namespace corvane
{
/** A knob for one parameter, in the range the module reports for it, with
    the parameter's name above and its value text below the name. Turning it
    writes the value to the module and shows the module's new text.

    Message thread only.
*/
class ParameterSlider : public ParameterWidget,
                        public juce::Slider::Listener
{
public:
    ParameterSlider (int index, UIResources* resources, Parameterized& module);
    ~ParameterSlider() override;

    int getWidthUnits() override { return 1; }

    /** The knob and the value text re-read from the module, notifying no one. */
    void refresh();

    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;

    juce::Slider& getKnob() noexcept { return *knob; }
    juce::Label& getNameLabel() noexcept { return *nameLabel; }
    juce::Label& getValueLabel() noexcept { return *valueLabel; }

private:
    std::unique_ptr<juce::Label> valueLabel;
    std::unique_ptr<juce::Slider> knob;
    std::unique_ptr<juce::Label> nameLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSlider)
};
} // namespace corvane
