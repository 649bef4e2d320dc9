#pragma once

#include "Gui/Editors/PedalComponent.h"
#include "Gui/Editors/PedalEditor.h"

namespace corvane
{
/** The editor of the bassline: the highest pitch, lowest velocity and octave
    of the bass note, whether only the bass sounds and whether it starts by
    itself or by the pedal (four modes), the bass channel and the pedal's
    controller, and the pedal's picture.

    A new mode, octave or channel asks the module to forget the bass note it
    holds, since that note would otherwise end on the wrong channel or
    pitch; pitch, velocity and controller changes take effect with the next
    note.

    Message thread only.
*/
class BasslineEditorComponent : public PedalEditor
{
public:
    BasslineEditorComponent (MainComponentBase& mainComponent, TarnwickInterface& controller, int slot);
    ~BasslineEditorComponent() override;

    /** Eight rows, whatever the height. */
    int getPreferredWidth (int height) override;
    void refreshValues() override;
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;

    /** 1 only bass, automatic; 2 only bass, by the pedal; 3 split, automatic; 4 split, by the pedal. */
    static int modeFor (bool onlyBass, bool autoBass) noexcept;
    /** A note's name with sharps and octave, middle C (60) being C3; empty above 127. */
    static juce::String pitchName (int note);

    juce::Slider& getPitchKnob() const noexcept { return *pitchKnob; }
    juce::Slider& getVelocityKnob() const noexcept { return *velocityKnob; }
    juce::Slider& getOctaveKnob() const noexcept { return *octaveKnob; }
    juce::Slider& getChannelKnob() const noexcept { return *channelKnob; }
    juce::Slider& getControllerKnob() const noexcept { return *ccKnob; }
    juce::Label& getPitchValue() const noexcept { return *pitchValue; }
    BasslinePedalComponent& getPedal() const noexcept { return *pedal; }

protected:
    void modeChosen (int id) override;

private:
    std::unique_ptr<juce::Slider> pitchKnob, velocityKnob, octaveKnob, channelKnob, ccKnob;
    std::unique_ptr<juce::Label> pitchLabel, pitchValue, velocityLabel, velocityValue, octaveLabel, octaveValue,
        channelLabel, channelValue, ccLabel, ccValue;
    std::unique_ptr<BasslinePedalComponent> pedal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BasslineEditorComponent)
};
} // namespace corvane
