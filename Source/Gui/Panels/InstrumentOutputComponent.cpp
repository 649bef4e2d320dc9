/*
 * Builds a rack panel of three slot plug-in lists with labels, a gain knob and a meter, and
 * mirrors the instrument gain control both ways. The constructor registers the panel as a control
 * observer, and the destructor removes it. refresh and controlChanged push the gain into the knob
 * without sending notifications, so these updates do not loop back through sliderValueChanged.
 * getSlotList and getLearnTarget let the rest of the UI reach the lists and the learnable knob.
 * resized stacks the four rows from the top on a shared panel grid.
 */
#include "Gui/Panels/InstrumentOutputComponent.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Processors/ModuleSlot.h"
#include "Gui/TWPluginList.h"

namespace corvane
{
namespace
{
// The help page number that addHelpMarkers registers for this panel.
constexpr int helpPage = 65;
} // namespace

InstrumentMeterComponent::InstrumentMeterComponent (TarnwickInterface& c)
    : RackLevelMeter (c.getResources(), "Output volume of the virtual instrument.", instrumentSlot), controller (c)
{
}

float InstrumentMeterComponent::getLevel (int bar) { return bar == 0 ? controller.getInstrumentLevel() : 0.0f; }

//==============================================================================
InstrumentOutputComponent::InstrumentOutputComponent (MainComponentBase& main, TarnwickInterface& c)
    : RackPanel (c, c.getResources()->baseColour, "Instrument", juce::Colour (0xff000000), 0.75f)
{
    toolLabel = addLabel ("Tool");
    toolList = addSlotPluginList (main, c, "Select Visualization/Tool", toolSlot, nullptr, nullptr, false, true,
                                  "Select from various tools and visualizatios.");
    instrumentLabel = addLabel ("Instrument");
    instrumentList = addSlotPluginList (main, c, "Select Instrument/Synth", instrumentSlot, nullptr, nullptr, true, true,
                                        "Select an instrument to use. Click the Plugins button at the top to add "
                                        "additional instruments.");
    effectLabel = addLabel ("FX");
    effectList = addSlotPluginList (main, c, "Apply Effect", instrumentEffectSlot, nullptr, nullptr, true, true,
                                    "Apply an effect to the instrument's audio.");
    gainKnob = addKnob (this, "Set output volume for the instrument mixer channel.");
    gainLabel = addLabel ("Gain");
    meter = std::make_unique<InstrumentMeterComponent> (c);
    addOnTop (*meter);

    c.addControlObserver (this);
    refresh();
}

InstrumentOutputComponent::~InstrumentOutputComponent() { controller->removeControlObserver (this); }

void InstrumentOutputComponent::refresh()
{
    toolList->refreshItems();
    gainKnob->setColour (juce::Slider::rotarySliderFillColourId, getKnobFillColour (*resources, instrumentSlot));
    // The knob works in hundredths: a gain of 0.75 shows as 75.
    gainKnob->setValue (controller->getControlFloat (ControlIds::InstrumentGain) * 100.0f, juce::dontSendNotification);
    instrumentList->refreshItems();
    effectList->refreshItems();
}

void InstrumentOutputComponent::controlChanged (int controlId, float)
{
    // The normalised value is half the gain; the knob shows the gain itself.
    if (controlId == ControlIds::InstrumentGain)
        gainKnob->setValue (controller->getControlFloat (ControlIds::InstrumentGain) * 100.0f,
                            juce::dontSendNotification);
}

void InstrumentOutputComponent::sliderValueChanged (juce::Slider* slider)
{
    // Divides by 100 and clamps to 0..1, so knob 75 sets gain 0.75 and anything past 100 sets 1.
    if (slider == gainKnob.get())
        controller->setInstrumentGain (juce::jlimit (0.0f, 1.0f, (float) gainKnob->getValue() / 100.0f));
}

void InstrumentOutputComponent::addHelpMarkers (TWComponent& helpOwner, HelpPageList& pages)
{
    helpOwner.addHelpPage (helpPage, pages, this);
}

void InstrumentOutputComponent::update() { meter->update(); }

// Slots that do not belong to this panel give null.
TWList* InstrumentOutputComponent::getSlotList (int slot)
{
    switch (slot)
    {
        case toolSlot: return toolList.get();
        case instrumentSlot: return instrumentList.get();
        case instrumentEffectSlot: return effectList.get();
        default: return nullptr;
    }
}

juce::Component* InstrumentOutputComponent::getLearnTarget (int controlId)
{
    // The gain knob is this panel's only learnable control.
    return controlId == ControlIds::InstrumentGain ? gainKnob.get() : nullptr;
}

void InstrumentOutputComponent::resized()
{
    RackPanel::resized();
    const int row = getRowHeight(), gap = getGap();
    const auto grid = computePanelGrid (getWidth(), row);
    // E.g. gap 10 and row 20 give lift 6, so rows start at 16, 58, 88 and 118.
    const int lift = (int) std::round (0.6 * gap);

    const int toolY = gap + lift;
    // A little extra space sets the tool apart from the instrument chain.
    const int instrumentY = toolY + gap + row + 2 * lift;
    const int effectY = instrumentY + gap + row;
    const int gainY = effectY + gap + row;
    placeRow (grid, toolY, toolLabel.get(), toolList.get());
    placeRow (grid, instrumentY, instrumentLabel.get(), instrumentList.get());
    placeRow (grid, effectY, effectLabel.get(), effectList.get());
    placeRow (grid, gainY, gainLabel.get(), nullptr);
    // The gain row has no list, so the helper places the knob and meter in the list's place.
    placeGainKnobAndMeter (grid, getWidth(), row, gainY, *gainKnob, *meter);
}
} // namespace corvane
