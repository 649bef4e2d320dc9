/*
 * Builds the transposer editor: octave and semitone knobs with signed value labels, a mode list,
 * and two groups on shared rows. One group sets a lowest velocity; the other sets a pedal
 * controller, with retrigger and the pedal picture. The module holds no mode of its own: modeFor
 * derives it from the controller number and lowest velocity, and modeChosen writes those two
 * numbers back. Every edit goes to the module, and refreshValues then reads all widgets back from
 * it, including which group is visible.
 */
#include "Gui/Editors/TransposeEditorComponent.h"

#include "Gui/Rounding.h"
#include "MidiProcessors/TransposeMidiProcessor.h"

namespace corvane
{
TransposeEditorComponent::TransposeEditorComponent (MainComponentBase& main, TarnwickInterface& c, int s)
    : PedalEditor (main, c, s)
{
    addModeList ("Mode", { { "Always transpose", alwaysMode }, { "On high velocity", velocityMode }, { "On pedal", pedalMode } });
    octaveKnob = addStepKnob (-2.0, 2.0, "Set octaves to tranpose");
    octaveLabel = addNameLabel ("Octaves");
    octaveValue = addValueLabel ({});
    semitoneKnob = addStepKnob (-12.0, 12.0, "Set semitones to tranpose");
    semitoneLabel = addNameLabel ("Semitones");
    semitoneValue = addValueLabel ({});
    ccKnob = addStepKnob (1.0, 127.0, "Set the MIDI CC used by your transpose pedal");
    ccLabel = addNameLabel ("MIDI CC");
    ccValue = addValueLabel ({});
    retriggerKnob = addStepKnob (0.0, 1.0, "Enable to retrigger sounding notes using the pedal");
    retriggerLabel = addNameLabel ("Retrigger");
    minVelocityKnob = addStepKnob (1.0, 127.0, "Set the minimum velocity of notes that will be transposed");
    minVelocityLabel = addNameLabel ("Min. velocity");
    minVelocityValue = addValueLabel ({});
    pedal = std::make_unique<TransposePedalComponent> (resources, c, s);
    addOnTop (*pedal);
    refreshValues();
}

TransposeEditorComponent::~TransposeEditorComponent() = default;

int TransposeEditorComponent::getPreferredWidth (int) { return 7 * getRowHeight(); }

int TransposeEditorComponent::modeFor (int controller, int minVelocity) noexcept
{
    // The controller wins: a controller of 64 with a lowest velocity of 80 still means pedalMode,
    // and only with both at 0 is it alwaysMode.
    if (controller >= 1)
        return pedalMode;
    return minVelocity >= 1 ? velocityMode : alwaysMode;
}

juce::String TransposeEditorComponent::signedText (int value)
{
    // e.g. 2 gives "+2", while 0 and -3 stay "0" and "-3".
    return value >= 1 ? "+" + juce::String (value) : juce::String (value);
}

void TransposeEditorComponent::refreshValues()
{
    const auto transposer = findModule<TransposeMidiProcessor>();
    if (transposer == nullptr)
        return;
    const int controllerNumber = transposer->getController(), minVelocity = transposer->getMinVelocity();
    showMode (modeFor (controllerNumber, minVelocity));

    octaveValue->setText (signedText (transposer->getOctaves()), juce::dontSendNotification);
    semitoneValue->setText (signedText (transposer->getSemitones()), juce::dontSendNotification);
    octaveKnob->setValue (transposer->getOctaves(), juce::sendNotificationAsync);
    semitoneKnob->setValue (transposer->getSemitones(), juce::sendNotificationAsync);

    // The pedal group shows only while the module has a controller above 0.
    const bool pedalShown = controllerNumber > 0;
    for (juce::Component* part : { (juce::Component*) ccKnob.get(), (juce::Component*) ccValue.get(),
                                   (juce::Component*) ccLabel.get(), (juce::Component*) retriggerLabel.get(),
                                   (juce::Component*) retriggerKnob.get(), (juce::Component*) pedal.get() })
        part->setVisible (pedalShown);
    ccKnob->setValue (controllerNumber, juce::dontSendNotification);
    ccValue->setText (juce::String (controllerNumber), juce::dontSendNotification);
    retriggerKnob->setValue (transposer->getRetrigger() ? 1.0 : 0.0, juce::sendNotificationAsync);

    // The module ignores the velocity while a pedal steers it, and the two
    // groups share their rows: only the pedal group shows then.
    const bool velocityShown = minVelocity > 0 && ! pedalShown;
    for (juce::Component* part : { (juce::Component*) minVelocityLabel.get(), (juce::Component*) minVelocityKnob.get(),
                                   (juce::Component*) minVelocityValue.get() })
        part->setVisible (velocityShown);
    minVelocityValue->setText (juce::String (minVelocity), juce::dontSendNotification);
    minVelocityKnob->setValue (minVelocity, juce::dontSendNotification);
}

void TransposeEditorComponent::modeChosen (int id)
{
    const auto transposer = findModule<TransposeMidiProcessor>();
    if (transposer == nullptr)
        return;
    // Picking a mode resets both numbers: pedalMode sets controller 64 and velocity 0,
    // velocityMode sets controller 0 and velocity 64, and alwaysMode sets both to 0.
    transposer->setController (id == pedalMode ? chosenController : 0);
    transposer->setMinVelocity (id == velocityMode ? chosenVelocity : 0);
    refreshValues();
}

void TransposeEditorComponent::sliderValueChanged (juce::Slider* slider)
{
    const auto transposer = findModule<TransposeMidiProcessor>();
    if (transposer == nullptr)
        return;
    const int value = roundHalfUp (slider->getValue());
    if (slider == retriggerKnob.get())
    {
        // Retrigger is on above 0.5 of the 0..1 knob; it changes no mode or label, so no refresh
        // follows.
        transposer->setRetrigger (slider->getValue() > 0.5);
        return;
    }
    // Knob values are rounded half up before they reach the module; a slider this editor does not
    // own returns without a refresh.
    if (slider == octaveKnob.get())
        transposer->setOctaves (value);
    else if (slider == semitoneKnob.get())
        transposer->setSemitones (value);
    else if (slider == ccKnob.get())
        transposer->setController (value);
    else if (slider == minVelocityKnob.get())
        transposer->setMinVelocity (value);
    else
        return;
    refreshValues();
}

void TransposeEditorComponent::resized()
{
    ProcessorEditor::resized();
    const int r = getRowHeight(), g = getGap(), width = getWidth();
    // With r = 30 and g = 4: y1 is 45, y2 93, y3 168, y4 206, y5 254, y6 206 and y7 221. The pedal
    // group's rows thus begin where the velocity group's do, which works because only one group is
    // visible at a time.
    const int y1 = (int) (1.5 * r), y2 = (int) (1.6 * r + y1), y3 = (int) (2.5 * r + y2), y4 = y3 + r + 2 * g;
    const int y5 = (int) (1.6 * r + y4), y6 = (int) (y5 - 1.6 * r), y7 = y6 + r / 2, xk = (int) (2.5 * r);
    const int nameHeight = (int) (0.8 * r), small = (int) (1.5 * r);
    // Puts a name label 2r wide and, when one is given, its value label r / 2 below; the retrigger
    // knob has no value label.
    const auto placeNamed = [&] (juce::Label& name, juce::Label* value, int x, int y)
    {
        name.setBounds (x, y, 2 * r, nameHeight);
        if (value != nullptr)
            value->setBounds (x, (int) (0.5 * r + y), 2 * r, r);
    };
    placeNamed (*octaveLabel, octaveValue.get(), r, y1);
    placeNamed (*semitoneLabel, semitoneValue.get(), 4 * r, y1);
    octaveKnob->setBounds (r, y2, 2 * r, 2 * r);
    semitoneKnob->setBounds (4 * r, y2, 2 * r, 2 * r);
    modeList->setBounds (g, y3, width - 2 * g, r);
    placeNamed (*minVelocityLabel, minVelocityValue.get(), xk, y4);
    minVelocityKnob->setBounds (xk, y5, 2 * r, 2 * r);
    // With the numbers above, the pedal square is 90 pixels at (120, 230), right of both groups'
    // knobs at x = 75.
    pedal->setBounds (4 * r, (int) (0.8 * r + y6), 3 * r, 3 * r);
    placeNamed (*ccLabel, ccValue.get(), r / 2, y7);
    ccKnob->setBounds (xk, y7, small, small);
    placeNamed (*retriggerLabel, nullptr, r / 2, (int) (0.5 * r + y7 + 2 * r));
    retriggerKnob->setBounds (xk, y7 + 2 * r, small, small);
}
} // namespace corvane
