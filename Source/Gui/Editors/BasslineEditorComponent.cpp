/*
 * Binds the bassline editor's knobs, labels and mode list to the slot's BasslineMidiProcessor.
 * Each handler looks the module up again and returns at once when the slot holds none. Every
 * change is written to the module, and refreshValues then reads all values back into the knobs and
 * labels, so the display shows what the module stored.
 */
#include "Gui/Editors/BasslineEditorComponent.h"

#include "Engine/Music/Tuning.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Gui/Rounding.h"
#include "MidiProcessors/BasslineMidiProcessor.h"

namespace corvane
{
BasslineEditorComponent::BasslineEditorComponent (MainComponentBase& main, TarnwickInterface& c, int s)
    : PedalEditor (main, c, s)
{
    addModeList ("Mode", { { "Bass Only, Auto", 1 }, { "Bass Only, Manual/Pedal", 2 }, { "Bass Split, Auto", 3 },
                           { "Bass Split, Manual/Pedal", 4 } });
    // The pitch knob spans 26 semitones above a lowest pitch that depends on the product kind: 26
    // to 52 for bass products, otherwise 38 to 64.
    const double lowestPitch = getProductKind() == ProductKinds::bass ? 26.0 : 38.0;
    pitchKnob = addStepKnob (lowestPitch, lowestPitch + 26.0, "Set the highest pitch that can start a bass note");
    pitchLabel = addNameLabel ("Highest Bass Pitch");
    pitchValue = addValueLabel ({});
    velocityKnob = addStepKnob (1.0, 127.0, "Set the lowest velocity that starts a bass note");
    velocityLabel = addNameLabel ("Bass Velocity Threshold");
    velocityValue = addValueLabel ({});
    octaveKnob = addStepKnob (-2.0, 0.0, {});
    octaveLabel = addNameLabel ("Bass Octave Offset");
    octaveValue = addValueLabel ({});
    channelKnob = addStepKnob (1.0, 16.0, {});
    channelLabel = addNameLabel ("Bass MIDI Channel");
    channelValue = addValueLabel ({});
    ccKnob = addStepKnob (1.0, 127.0, "Set the MIDI CC that your Splitter pedal use");
    ccLabel = addNameLabel ("Pedal MIDI CC");
    ccValue = addValueLabel ({});
    pedal = std::make_unique<BasslinePedalComponent> (resources, c, s);
    addOnTop (*pedal);
    refreshValues();
}

BasslineEditorComponent::~BasslineEditorComponent() = default;

int BasslineEditorComponent::getPreferredWidth (int) { return 8 * getRowHeight(); }

int BasslineEditorComponent::modeFor (bool onlyBass, bool autoBass) noexcept
{
    // Only-bass gives 1 or 2 and split gives 3 or 4, with the odd number meaning automatic;
    // modeChosen reverses this mapping.
    if (onlyBass)
        return autoBass ? 1 : 2;
    return autoBass ? 3 : 4;
}

juce::String BasslineEditorComponent::pitchName (int note)
{
    // Notes outside 0 to 127, including negative ones, get an empty name.
    return juce::isPositiveAndBelow (note, 128) ? juce::MidiMessage::getMidiNoteName (note, true, true, 3)
                                                : juce::String();
}

void BasslineEditorComponent::refreshValues()
{
    const auto bassline = findModule<BasslineMidiProcessor>();
    if (bassline == nullptr)
        return;
    showMode (modeFor (bassline->getOnlyBass(), bassline->getAutoBass()));
    pitchValue->setText (pitchName (bassline->getHighestPitch()), juce::dontSendNotification);
    velocityValue->setText (juce::String (bassline->getVelocityThreshold()), juce::dontSendNotification);
    ccValue->setText (juce::String (bassline->getPedalController()), juce::dontSendNotification);
    octaveValue->setText (juce::String (bassline->getOctave()), juce::dontSendNotification);
    channelValue->setText (juce::String (bassline->getBassChannel()), juce::dontSendNotification);
    // The pitch, velocity and octave knobs notify asynchronously. JUCE calls listeners only when
    // the value actually changes, so the echo reaches sliderValueChanged only when a knob
    // disagreed with the module, and it writes the same value back.
    pitchKnob->setValue (bassline->getHighestPitch(), juce::sendNotificationAsync);
    velocityKnob->setValue (bassline->getVelocityThreshold(), juce::sendNotificationAsync);
    octaveKnob->setValue (bassline->getOctave(), juce::sendNotificationAsync);
    ccKnob->setValue (bassline->getPedalController(), juce::dontSendNotification);
    channelKnob->setValue (bassline->getBassChannel(), juce::dontSendNotification);
}

void BasslineEditorComponent::modeChosen (int id)
{
    const auto bassline = findModule<BasslineMidiProcessor>();
    if (bassline == nullptr || id < 1 || id > 4)
        return;
    // Ids below 3 mean only bass, and odd ids mean automatic; for example, id 4 gives split, by
    // the pedal.
    bassline->setOnlyBass (id < 3);
    bassline->setAutoBass (id % 2 == 1);
    // The reset comes after both settings have changed, so the module starts clean in the new
    // mode.
    bassline->requestReset();
    refreshValues();
}

void BasslineEditorComponent::sliderValueChanged (juce::Slider* slider)
{
    const auto bassline = findModule<BasslineMidiProcessor>();
    if (bassline == nullptr)
        return;
    // Knob values are rounded half up to whole numbers before they reach the module; for example,
    // 38.5 becomes 39.
    const int value = roundHalfUp (slider->getValue());
    if (slider == pitchKnob.get())
        bassline->setHighestPitch (value);
    else if (slider == velocityKnob.get())
        bassline->setVelocityThreshold (value);
    else if (slider == ccKnob.get())
        bassline->setPedalController (value);
    else if (slider == octaveKnob.get() || slider == channelKnob.get())
    {
        if (slider == octaveKnob.get())
            bassline->setOctave (value);
        else
            bassline->setBassChannel (juce::jlimit (1, 16, value));
        bassline->requestReset();
    }
    else
        return;
    refreshValues();
}

void BasslineEditorComponent::resized()
{
    ProcessorEditor::resized();
    const int r = getRowHeight(), g = getGap(), width = getWidth();
    // Positions are measured in row heights. With r 40 and g 4, the top labels start at y 64, the
    // second column at x 120 and the third at x 220, and the knobs sit at y 144.
    const int y1 = (int) (g + 1.5 * r), x2 = (int) (2.5 * r + r / 2), x3 = (int) (2.5 * r + x2), y2 = y1 + 2 * r;
    // y3 adds 1.6 rows, truncates, then subtracts them again, landing three rows plus a gap below
    // y2. With r 40 and g 4 that is 268, and the lower rows fall at 288 and 368.
    const int y3 = (int) ((int) (y2 + 3 * r + g + 1.6 * r) - 1.6 * r), y4 = y3 + r / 2, y5 = y4 + 2 * r;
    const int k = (int) (1.5 * r), nameHeight = (int) (0.8 * r);
    const auto placeTop = [&] (juce::Label& name, juce::Label& value, int x)
    {
        name.setBounds (x, y1, 2 * r, r);
        value.setBounds (x, y1 + r, 2 * r, r);
    };
    placeTop (*pitchLabel, *pitchValue, r / 2);
    placeTop (*velocityLabel, *velocityValue, x2);
    placeTop (*octaveLabel, *octaveValue, x3);
    pitchKnob->setBounds ((int) (0.78 * r), y2, k, k);
    velocityKnob->setBounds ((int) (3.25 * r), y2, k, k);
    octaveKnob->setBounds ((int) (5.7 * r), y2, k, k);
    modeList->setBounds (g, y2 + 2 * r, width - 2 * g, r);
    // The pedal picture is three rows square and sits to the right of the channel and controller
    // rows.
    pedal->setBounds ((int) (4.5 * r), (int) (0.8 * r + y3), 3 * r, 3 * r);
    const auto placeLeft = [&] (juce::Label& name, juce::Label& value, juce::Slider& knob, int y)
    {
        name.setBounds (r / 4, y, 2 * r, nameHeight);
        value.setBounds (r / 4, (int) (0.6 * r + y), 2 * r, r);
        knob.setBounds ((int) (2.5 * r), y, k, k);
    };
    placeLeft (*channelLabel, *channelValue, *channelKnob, y4);
    placeLeft (*ccLabel, *ccValue, *ccKnob, y5);
}
} // namespace corvane
