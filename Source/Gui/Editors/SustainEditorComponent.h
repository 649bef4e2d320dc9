#pragma once

#include "Gui/Editors/PedalComponent.h"
#include "Gui/Editors/PedalEditor.h"

namespace corvane
{
/** The editor of the sustain machine: what the pedal does (piano sustain,
    hold, or forwarding it as controller 64), which controller is the pedal,
    and the pedal's picture, which a click presses or releases.

    Message thread only.
*/
class SustainEditorComponent : public PedalEditor
{
public:
    SustainEditorComponent (MainComponentBase& mainComponent, TarnwickInterface& controller, int slot);
    ~SustainEditorComponent() override;

    /** Four rows, whatever the height. */
    int getPreferredWidth (int height) override;
    void refreshValues() override;
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;

    juce::Slider& getControllerKnob() const noexcept { return *ccKnob; }
    juce::Label& getValueLabel() const noexcept { return *valueLabel; }
    PedalComponent& getPedal() const noexcept { return *pedal; }

protected:
    void modeChosen (int id) override;

private:
    std::unique_ptr<juce::Slider> ccKnob;
    std::unique_ptr<juce::Label> ccLabel, valueLabel;
    std::unique_ptr<PedalComponent> pedal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SustainEditorComponent)
};
} // namespace corvane
