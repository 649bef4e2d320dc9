#pragma once

#include "Gui/Editors/PedalComponent.h"
#include "Gui/Editors/PedalEditor.h"

namespace corvane
{
/** The editor of the transposer: octaves and semitones, and when the shift
    applies: always, on notes played hard enough (the velocity group), or
    while a pedal is down (the controller, retrigger and pedal group). The two
    groups share their rows; the mode shows one of them.

    Message thread only.
*/
class TransposeEditorComponent : public PedalEditor
{
public:
    enum Mode
    {
        alwaysMode = 1,
        velocityMode = 2,
        pedalMode = 3
    };

    static constexpr int chosenVelocity = 64, chosenController = 64;

    TransposeEditorComponent (MainComponentBase& mainComponent, TarnwickInterface& controller, int slot);
    ~TransposeEditorComponent() override;

    /** Seven rows, whatever the height. */
    int getPreferredWidth (int height) override;
    void refreshValues() override;
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;

    /** The mode that a controller number and a lowest velocity mean. */
    static int modeFor (int controller, int minVelocity) noexcept;
    /** "+" before numbers from 1 up. */
    static juce::String signedText (int value);

    juce::Slider& getOctaveKnob() const noexcept { return *octaveKnob; }
    juce::Slider& getSemitoneKnob() const noexcept { return *semitoneKnob; }
    juce::Slider& getControllerKnob() const noexcept { return *ccKnob; }
    juce::Slider& getRetriggerKnob() const noexcept { return *retriggerKnob; }
    juce::Slider& getMinVelocityKnob() const noexcept { return *minVelocityKnob; }
    juce::Label& getOctaveValue() const noexcept { return *octaveValue; }
    juce::Label& getSemitoneValue() const noexcept { return *semitoneValue; }
    juce::Label& getControllerValue() const noexcept { return *ccValue; }
    juce::Label& getMinVelocityValue() const noexcept { return *minVelocityValue; }
    TransposePedalComponent& getPedal() const noexcept { return *pedal; }

protected:
    void modeChosen (int id) override;

private:
    std::unique_ptr<juce::Slider> octaveKnob, semitoneKnob, ccKnob, retriggerKnob, minVelocityKnob;
    std::unique_ptr<juce::Label> octaveLabel, octaveValue, semitoneLabel, semitoneValue, ccLabel, ccValue,
        retriggerLabel, minVelocityLabel, minVelocityValue;
    std::unique_ptr<TransposePedalComponent> pedal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransposeEditorComponent)
};
} // namespace corvane
