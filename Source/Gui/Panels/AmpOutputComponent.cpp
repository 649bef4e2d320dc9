/*
 * Builds the amp-path rack panel. It makes one label and one slot plugin list per `listRows`
 * entry, for consecutive slots starting at `stompEffectSlot`, then adds a gain knob and the amp
 * level meter. The knob shows the AmpGain control on a 0..100 scale. Moving it writes back through
 * `setAmpGain`, while `refresh` and `controlChanged` set it without notification, so they never
 * echo into `sliderValueChanged`. `resized` stacks the list rows one row plus a gap apart and puts
 * the gain row last.
 */
#include "Gui/Panels/AmpOutputComponent.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Music/Tuning.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Engine/Processors/ModuleSlot.h"
#include "Gui/TWPluginList.h"

namespace corvane
{
namespace
{
constexpr int helpPage = 58;

struct ListRow
{
    const char* label;
    const char* title;
    const char* tooltip;
};

// Entry i drives slot stompEffectSlot + i, so the order here decides which list controls which
// slot.
constexpr std::array<ListRow, AmpOutputComponent::numLists> listRows { {
    { "Deep FX", "Apply Effect", "Select an effect or pedal to use before the amp." },
    { "Amp/FX", "Select Amp", "Select an amp simulation." },
    { "Amp/FX", "Apply Effect", "Select an effect to apply after the amp." },
    { "Cabinet", "Set Amp Cabinet", "Select an impulse response to simulate a cabinet." },
} };
} // namespace

AmpMeterComponent::AmpMeterComponent (TarnwickInterface& c)
    : RackLevelMeter (c.getResources(), "Output volume of the " + getInstrumentTypeName().toLowerCase() + ".", ampSlot),
      controller (c)
{
}

// Only bar 0 carries a level; any other bar reads as silent.
float AmpMeterComponent::getLevel (int bar) { return bar == 0 ? controller.getAmpLevel() : 0.0f; }

//==============================================================================
AmpOutputComponent::AmpOutputComponent (MainComponentBase& main, TarnwickInterface& c)
    : RackPanel (c, c.getResources()->baseColour, getProductKind() == ProductKinds::bass ? "Bass" : "Guitar",
                 juce::Colour (0xff000000), 0.75f)
{
    for (size_t i = 0; i < listRows.size(); ++i)
    {
        labels[i] = addLabel (listRows[i].label);
        lists[i] = addSlotPluginList (main, c, listRows[i].title, stompEffectSlot + (int) i, nullptr, nullptr, true, true,
                                      listRows[i].tooltip);
    }
    gainLabel = addLabel ("Gain");
    gainKnob = addKnob (this, "Set output volume for the guitar channel.");
    meter = std::make_unique<AmpMeterComponent> (c);
    addOnTop (*meter);

    // Registered after the knob exists, because `controlChanged` reads `gainKnob`. The destructor
    // removes it again.
    c.addControlObserver (this);
    refresh();
}

AmpOutputComponent::~AmpOutputComponent() { controller->removeControlObserver (this); }

void AmpOutputComponent::refresh()
{
    gainKnob->setColour (juce::Slider::rotarySliderFillColourId, getKnobFillColour (*resources, ampSlot));
    // The control value times 100, so 0.5 shows as 50. No notification is sent, so this does not
    // call `setAmpGain`.
    gainKnob->setValue (controller->getControlFloat (ControlIds::AmpGain) * 100.0f, juce::dontSendNotification);
    for (auto& list : lists)
        list->refreshItems();
}

void AmpOutputComponent::controlChanged (int controlId, float)
{
    // The normalised value is half the gain; the knob shows the gain itself.
    if (controlId == ControlIds::AmpGain)
        gainKnob->setValue (controller->getControlFloat (ControlIds::AmpGain) * 100.0f, juce::dontSendNotification);
}

void AmpOutputComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider == gainKnob.get())
        controller->setAmpGain (juce::jlimit (0.0f, 1.0f, (float) gainKnob->getValue() / 100.0f));
}

void AmpOutputComponent::addHelpMarkers (TWComponent& helpOwner, HelpPageList& pages)
{
    helpOwner.addHelpPage (helpPage, pages, this);
}

void AmpOutputComponent::update() { meter->update(); }

TWList* AmpOutputComponent::getSlotList (int slot)
{
    const int index = slot - stompEffectSlot;
    // Slots below stompEffectSlot, or from stompEffectSlot + 4 upward, give null.
    return index >= 0 && index < numLists ? lists[(size_t) index].get() : nullptr;
}

juce::Component* AmpOutputComponent::getLearnTarget (int controlId)
{
    // Only the gain knob can be a learn target here.
    return controlId == ControlIds::AmpGain ? gainKnob.get() : nullptr;
}

void AmpOutputComponent::resized()
{
    // The base panel is laid out first; the rows then follow the panel grid for the current width.
    RackPanel::resized();
    const int row = getRowHeight();
    const auto grid = computePanelGrid (getWidth(), row);
    int y = getFirstRowY();
    for (size_t i = 0; i < lists.size(); ++i)
    {
        placeRow (grid, y, labels[i].get(), lists[i].get());
        y += row + getGap();
    }
    // The gain row places only its label through `placeRow`; the knob and meter get their own
    // placement in the same row.
    placeRow (grid, y, gainLabel.get(), nullptr);
    placeGainKnobAndMeter (grid, getWidth(), row, y, *gainKnob, *meter);
}
} // namespace corvane
