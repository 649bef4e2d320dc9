/*
 * Builds the mixer panel: the mix and sync knobs, three module lists for the master effect,
 * cabinet and reverb slots, the master gain knob and an output meter. Knob moves are clamped and
 * passed to the controller's setters. Control notifications and refresh set the knobs without
 * notifying back, and refresh also recolours the mix and gain knobs from the current slot colours
 * and re-reads the lists. update feeds the meter.
 */
#include "Gui/Panels/MasterOutputComponent.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Processors/ModuleSlot.h"
#include "Gui/MainComponent.h"
#include "Gui/Rounding.h"
#include "Gui/TWPluginList.h"

namespace corvane
{
namespace
{
constexpr int helpPage = 70;
// Sync is in milliseconds, shown on a knob from 0 to 20 in steps of 1. The master gain runs from 0
// to 2 and shows on its knob as 0 to 100.
constexpr float maxSyncMs = 20.0f, maxMasterGain = 2.0f;

struct ListRow
{
    const char* label;
    const char* title;
    const char* tooltip;
};

// Row i belongs to slot masterEffectSlot + i, so the order here is the slot order.
constexpr std::array<ListRow, MasterOutputComponent::numLists> listRows { {
    { "Master FX", "Apply Effect", "Select an effect to apply to the mix." },
    { "Cabinet", "Select Cabinet", "Select an impulse response to simulate a speaker/cabinet." },
    { "Reverb", "Apply reverberation", "Select an impulse response to simulate room reverberation." },
} };

std::unique_ptr<juce::Label> centred (std::unique_ptr<juce::Label> label)
{
    label->setJustificationType (juce::Justification::centred);
    return label;
}
} // namespace

MixerMeterComponent::MixerMeterComponent (TarnwickInterface& c)
    : RackLevelMeter (c.getResources(), "Output volume of the mixer.", masterEffectSlot), controller (c)
{
}

// The argument is ignored, and the meter always shows the controller's single output level.
float MixerMeterComponent::getLevel (int) { return controller.getOutputLevel(); }

//==============================================================================
MasterOutputComponent::MasterOutputComponent (MainComponent& main, TarnwickInterface& c)
    : RackPanel (c, c.getResources()->baseColour, "Mixer", juce::Colour (0xff000000), 0.75f), mainComponent (main)
{
    mixLabel = centred (addLabel ("Mix"));
    mixKnob = addKnob (this, "The mix of instrument and guitar. Hard right for instrument, hard left for guitar. "
                             "Assign a MIDI control if you have a floorboard.");
    syncLabel = addLabel ("Sync");
    syncKnob = addKnob (this, "Add a bit of latency to the guitar channel to sync it with the instrument (default no "
                              "latency, hard left).");
    syncKnob->setRange (0.0, maxSyncMs, 1.0);
    // A transparent outline and fill leave the sync knob without its coloured arc.
    syncKnob->setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0x00000000));
    syncKnob->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0x00000000));

    for (size_t i = 0; i < listRows.size(); ++i)
    {
        listLabels[i] = addLabel (listRows[i].label);
        lists[i] = addSlotPluginList (main, c, listRows[i].title, masterEffectSlot + (int) i, nullptr, nullptr, true,
                                      true, listRows[i].tooltip);
    }

    gainLabel = centred (addLabel ("Master gain"));
    gainKnob = addKnob (this, "Set output volume for the mix.");
    meter = std::make_unique<MixerMeterComponent> (c);
    addOnTop (*meter);

    c.addControlObserver (this);
    refresh();
}

MasterOutputComponent::~MasterOutputComponent() { controller->removeControlObserver (this); }

void MasterOutputComponent::refresh()
{
    // The darkening is capped at 0.5 however large the resources' dim amount is.
    const auto dim = juce::jmin (0.5f, resources->dimAmount);
    // The mix knob takes the amp slot's colour for its outline and the instrument slot's colour
    // for its fill.
    mixKnob->setColour (juce::Slider::rotarySliderOutlineColourId, getSlotColour (*resources, ampSlot).darker (dim));
    mixKnob->setColour (juce::Slider::rotarySliderFillColourId, getKnobFillColour (*resources, instrumentSlot));
    mixKnob->setValue (controller->getControlFloat (ControlIds::MasterMix) * 100.0f, juce::dontSendNotification);
    syncKnob->setValue (controller->getControlFloat (ControlIds::MasterSync), juce::dontSendNotification);
    gainKnob->setColour (juce::Slider::rotarySliderFillColourId, getKnobFillColour (*resources, masterEffectSlot));
    // A stored gain of 2.0 shows as 100, and 1.0 shows as 50.
    gainKnob->setValue (controller->getControlFloat (ControlIds::MasterGain) * 0.5f * 100.0f,
                        juce::dontSendNotification);
    for (auto& list : lists)
        list->refreshItems();
}

void MasterOutputComponent::controlChanged (int controlId, float value)
{
    switch (controlId)
    {
        case ControlIds::MasterMix: mixKnob->setValue (value * 100.0f, juce::dontSendNotification); break;
        // The normalised sync spans 0 to 20 ms; for example, 0.5 shows as 10.
        case ControlIds::MasterSync: syncKnob->setValue (value * maxSyncMs, juce::dontSendNotification); break;
        // The normalised master gain is half the gain: the knob shows gain x 50.
        case ControlIds::MasterGain: gainKnob->setValue (value * 100.0f, juce::dontSendNotification); break;
        default: break;
    }
}

void MasterOutputComponent::sliderValueChanged (juce::Slider* slider)
{
    const auto value = (float) slider->getValue();
    if (slider == mixKnob.get())
        controller->setMasterMix (juce::jlimit (0.0f, 1.0f, value / 100.0f));
    else if (slider == syncKnob.get())
        controller->setMasterSync (juce::jlimit (0.0f, maxSyncMs, value));
    else if (slider == gainKnob.get())
        controller->setMasterGain (juce::jlimit (0.0f, maxMasterGain, value * maxMasterGain / 100.0f));
}

void MasterOutputComponent::addHelpMarkers (TWComponent& helpOwner, HelpPageList& pages)
{
    helpOwner.addHelpPage (helpPage, pages, this);
}

void MasterOutputComponent::update() { meter->update(); }

TWList* MasterOutputComponent::getSlotList (int slot)
{
    // For example, masterEffectSlot + 1 gives the cabinet list; slots outside the three give null.
    const int index = slot - masterEffectSlot;
    return index >= 0 && index < numLists ? lists[(size_t) index].get() : nullptr;
}

juce::Component* MasterOutputComponent::getLearnTarget (int controlId)
{
    switch (controlId)
    {
        case ControlIds::MasterMix: return mixKnob.get();
        case ControlIds::MasterGain: return gainKnob.get();
        // The sync knob has no learn target, so it falls through to null.
        default: return nullptr;
    }
}

void MasterOutputComponent::resized()
{
    RackPanel::resized();
    const int w = getWidth(), row = getRowHeight(), gap = getGap(), half = w / 2;
    const float r = (float) row;
    const double rd = (double) row;

    // In help mode the mix knob sits one row further left. For example, w 600 and row 30 put it at
    // x 300 instead of 330.
    const int mixX = mainComponent.isHelpMode() ? half : half + row;
    mixLabel->setBounds (mixX, 2 * gap, 2 * row, row);
    mixKnob->setBounds (mixX, (int) (1.5f * r), 2 * row, 2 * row);

    const int mixRight = mixKnob->getRight();
    // The sync label and knob sit just right of the mix knob, offset by fractions of a row.
    syncLabel->setBounds ((int) (mixRight + 0.6 * rd), 2 * gap, (int) (1.5f * r), row);
    syncKnob->setBounds ((int) (mixRight + 0.4 * rd), (int) (1.7f * r), (int) (1.5f * r), (int) (1.5f * r));

    // The gain label and knob are measured from the right edge, which leaves room for the meter.
    gainLabel->setBounds ((int) (w - 2 * row - 1.7 * rd), 2 * gap, 2 * row, row);
    gainKnob->setBounds ((int) (w - 2 * row - 1.6 * rd), (int) (1.5f * r), 2 * row, 2 * row);

    const int y0 = roundHalfUp (1.6 * gap);
    // The lists take the left half. For example, half 300 and gap 10 give lists at x 105 that are
    // 175 wide.
    const int listX = (int) (0.35f * (float) half);
    const int listWidth = (int) (0.65f * (float) half) - 2 * gap;
    // Labels run from just past one row in up to one gap before the lists.
    const int labelX = row + row / 12;
    const int labelWidth = listX - row - row / 12 - gap;
    for (size_t i = 0; i < lists.size(); ++i)
    {
        const int y = y0 + (int) i * (row + gap);
        listLabels[i]->setBounds (labelX, y, labelWidth, row);
        lists[i]->setBounds (listX, y, listWidth, row);
    }

    // The meter is a strip half a row wide and three rows tall against the right edge, starting
    // one gap below the top of the mix label.
    meter->setBounds (w - row, mixLabel->getY() + gap, row / 2, 3 * row);
}
} // namespace corvane
