/*
 * Builds the sustain editor on the pedal-editor base: a three-way mode list, a controller knob
 * with its name and number labels, and the pedal picture, all filled from the sustain module.
 * Every change from the mode list or knob is written to the module first. The widgets are then
 * read back through refreshValues, so they show what the module holds.
 */
#include "Gui/Editors/SustainEditorComponent.h"

#include "Engine/Platform/ProductIdentity.h"
#include "Gui/Rounding.h"
#include "MidiProcessors/SustainMidiProcessor.h"

namespace corvane
{
SustainEditorComponent::SustainEditorComponent (MainComponentBase& main, TarnwickInterface& c, int s)
    : PedalEditor (main, c, s)
{
    addModeList ("Type of Sustain", { { "Piano sustain", SustainMidiProcessor::pianoSustain },
                                      { "Hold instrument, switch to " + getInstrumentTypeName(),
                                        SustainMidiProcessor::holdInstrument },
                                      { "Forward CC64 to instrument", SustainMidiProcessor::forwardToInstrument } });
    ccKnob = addStepKnob (1.0, 127.0, "Set the MIDI CC used by your sustain pedal use (Most use CC64)");
    ccLabel = addNameLabel ("MIDI CC");
    // The 64 is replaced by the module's controller as soon as refreshValues finds a sustain
    // module.
    valueLabel = addValueLabel ("64");
    pedal = std::make_unique<PedalComponent> (resources, c, s);
    addOnTop (*pedal);
    refreshValues();
}

SustainEditorComponent::~SustainEditorComponent() = default;

int SustainEditorComponent::getPreferredWidth (int) { return 4 * getRowHeight(); }

void SustainEditorComponent::refreshValues()
{
    const auto sustain = findModule<SustainMidiProcessor>();
    // With no sustain module the widgets keep whatever they showed before.
    if (sustain == nullptr)
        return;
    showMode (sustain->getSustainType());
    // Without notification, so setting the knob here does not re-enter sliderValueChanged.
    ccKnob->setValue (sustain->getSustainController(), juce::dontSendNotification);
    valueLabel->setText (juce::String (sustain->getSustainController()), juce::dontSendNotification);
}

void SustainEditorComponent::modeChosen (int id)
{
    if (const auto sustain = findModule<SustainMidiProcessor>())
    {
        sustain->setSustainType (id);
        refreshValues();
    }
}

void SustainEditorComponent::sliderValueChanged (juce::Slider* slider)
{
    const auto sustain = findModule<SustainMidiProcessor>();
    if (sustain == nullptr || slider != ccKnob.get())
        return;
    // roundHalfUp turns a knob value of 63.5 into 64.
    sustain->setSustainController (roundHalfUp (slider->getValue()));
    refreshValues();
}

void SustainEditorComponent::resized()
{
    ProcessorEditor::resized();
    const int r = getRowHeight(), g = getGap(), width = getWidth();
    // e.g. r = 30 and g = 4 give c = 98 and a 45-pixel knob, with the labels at x = 60 and the
    // pedal square at y = 158.
    const int c = 3 * r + 2 * g, knob = (int) (1.5 * r);
    modeList->setBounds (g, 2 * r, width - 2 * g, r);
    ccKnob->setBounds (g, c, knob, knob);
    ccLabel->setBounds (2 * r, c, width - 2 * r, (int) (0.8 * r));
    valueLabel->setBounds (2 * r, (int) (0.5 * r + c), width - 2 * r, r);
    pedal->setBounds (r / 2, c + 2 * r, 3 * r, 3 * r);
}
} // namespace corvane
