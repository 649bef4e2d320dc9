/*
 * Builds the Tracking rack panel and keeps its widgets in step with the controller's noise-gate
 * and polyphony controls. The constructor picks the rows by edition, fills them through refresh,
 * then registers as a control observer. User edits go out through the controller's setters.
 * controlChanged mirrors outside changes back without notifications, so nothing is sent back. The
 * tuning row opens the tuning page in an overlay rather than a picker, and update only forwards
 * the periodic tick to the gate meter.
 */
#include "Gui/Panels/RecognitionComponent2.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Gui/MainComponentBase.h"
#include "Gui/PanelGrid.h"
#include "Gui/Panels/NoiseGateMeterComponent.h"
#include "Gui/Panels/TuningComponent.h"

#include <cmath>

namespace corvane
{
namespace
{
constexpr int helpPage = 30;
constexpr int monophonicId = 1;
constexpr int polyphonicId = 2;
// The normalised gate (0 to 1) above which the warning icon shows, which is 50 on the knob.
constexpr float gateWarningAbove = 0.5f;
} // namespace

RecognitionComponent2::RecognitionComponent2 (MainComponentBase& main, TarnwickInterface& c)
    : RackPanel (c, c.getResources()->baseColour, "Tracking", juce::Colour (0xff000000), 0.75f),
      mainComponent (main), bassEdition (getProductKind() == ProductKinds::bass)
{
    // The bass edition gets no tuning row, so tuningLabel and tuningList stay null; refresh,
    // resized and listClicked all allow for that.
    if (! bassEdition)
    {
        const auto title = "Set the tuning of your " + getInstrumentTypeName();
        tuningLabel = addLabel ("Tuning");
        // No items: a click opens the tuning page instead of a picker.
        tuningList = addList (main, this, title, false, false, title + ".");
    }

    gateLabel = addLabel ("Noise Gate");
    gateKnob = addKnob (this, "Filter out background noise when you are not playing by setting this threshold. For "
                              "good velocity sensitive instruments you can set it at 0.");
    // The knob shows the normalised gate as whole percent; refresh, controlChanged and
    // sliderValueChanged convert by 100.
    gateKnob->setRange (0.0, 100.0, 1.0);

    typeLabel = addLabel ("Type");
    typeList = addList (main, this, "Select tracking type", false, false, "Select tracking type");
    typeList->addItem ("Monophonic", monophonicId);
    // The bass edition offers only Monophonic; a click on its list shows a message box instead.
    if (! bassEdition)
        typeList->addItem ("Polyphonic", polyphonicId);

    if (! bassEdition && getProductKind() != ProductKinds::bellwyn)
        warningImage = addImage (resources->getImage ("Warning"),
                                 "Your noise gate is very high. Maybe there is some electric interference or noisy "
                                 "connection? Also make sure you have a clean dry signal as input.");

    meter = std::make_unique<NoiseGateMeterComponent> (c);
    addOnTop (*meter);

    // Reads the current controls once here; from the next line until the destructor unregisters,
    // controlChanged follows later changes.
    refresh();
    controller->addControlObserver (this);
}

RecognitionComponent2::~RecognitionComponent2() { controller->removeControlObserver (this); }

void RecognitionComponent2::refresh()
{
    // Any voice count other than 1 shows as Polyphonic; the bass edition always shows Monophonic
    // without asking the controller.
    const int voices = bassEdition ? 1 : controller->getControlInt (ControlIds::Polyphony);
    typeList->setSelectedId (voices == 1 ? monophonicId : polyphonicId, false);
    // dontSendNotification keeps this from reaching sliderValueChanged, which would write the
    // value back to the controller.
    gateKnob->setValue (controller->getControlFloat (ControlIds::NoiseGate) * 100.0, juce::dontSendNotification);
    showGateWarning();
    if (tuningList != nullptr)
        tuningList->setText (controller->getTuning().toText());
}

void RecognitionComponent2::showGateWarning()
{
    if (warningImage != nullptr)
        warningImage->setVisible (controller->getControlFloat (ControlIds::NoiseGate) > gateWarningAbove);
}

void RecognitionComponent2::controlChanged (int controlId, float normalisedValue)
{
    // Both branches update without notifications, so an outside change is shown but not sent back.
    // Polyphony arrives normalised, and above 0.5 it selects Polyphonic.
    if (controlId == ControlIds::NoiseGate)
        gateKnob->setValue (normalisedValue * 100.0, juce::dontSendNotification);
    else if (controlId == ControlIds::Polyphony)
        typeList->setSelectedId (normalisedValue > 0.5f ? polyphonicId : monophonicId, false);
}

void RecognitionComponent2::sliderValueChanged (juce::Slider* slider)
{
    if (slider != gateKnob.get())
        return;
    // A knob value of 37 becomes a gate of 0.37, and the icon shows only once the gate passes 0.5.
    controller->setNoiseGate ((float) (gateKnob->getValue() / 100.0));
    showGateWarning();
}

void RecognitionComponent2::listChanged (TWList* list)
{
    // Monophonic sends 1 voice, Polyphonic 6; refresh maps any count but 1 back to Polyphonic.
    if (list == typeList.get())
        controller->setPolyphony (list->getSelectedId() == monophonicId ? 1 : 6);
}

void RecognitionComponent2::listClicked (TWList* list)
{
    // tuningList is null in the bass edition, so the null check keeps a null list from matching
    // it.
    if (list != nullptr && list == tuningList.get())
    {
        // The tuning page is built fresh on each click and handed over as a unique_ptr; the panel
        // keeps no pointer to it.
        mainComponent.showInOverlay ("Set your tuning", std::make_unique<TuningComponent> (mainComponent, *controller),
                                     "Close", true, 1.15f, juce::Colour (0xff3c3c3c));
    }
    else if (list == typeList.get() && bassEdition)
    {
        mainComponent.showMessageBox ("Only Monophonic for Bass",
                                      "Unlike Tarnwick, Corvane only support monophonic tracking. We hope to support "
                                      "duo- or polyphonic tracking in the future for bass guitars as well.",
                                      0, nullptr);
    }
}

void RecognitionComponent2::addHelpMarkers (TWComponent& helpOwner, HelpPageList& pages)
{
    helpOwner.addHelpPage (helpPage, pages, this);
}

void RecognitionComponent2::update() { meter->update(); }

void RecognitionComponent2::resized()
{
    SectionComponent::resized();
    const int width = getWidth(), row = getRowHeight(), gap = getGap();
    const auto grid = computePanelGrid (width, row);
    const int labelX = grid.label.getX(), labelW = grid.label.getWidth();
    const int valueX = grid.controls.getX(), valueW = grid.controls.getWidth();

    // Same top as RackPanel::getFirstRowY: with a gap of 10, it is 10 + 6 = 16.
    const int y = gap + (int) std::round (0.6f * (float) gap);
    // Gap 10, row 20: alone, the type row starts at 16 + 10 + 10 = 36. Under a tuning row it
    // starts at 16 + 10 + 20 = 46.
    int typeY = y + gap + row / 2;
    if (tuningList != nullptr)
    {
        tuningLabel->setBounds (labelX, y, labelW, row);
        tuningList->setBounds (valueX, y, valueW, row);
        typeY = y + gap + row;
    }
    typeLabel->setBounds (labelX, typeY, labelW, row);
    typeList->setBounds (valueX, typeY, valueW, row);

    // The gate row is two gaps and a row below the type row: 46 + 10 + 20 + 10 = 86.
    const int gateY = typeY + gap + row + gap;
    // The gate label runs wider than the label cell, its width being the panel width minus three
    // rows.
    gateLabel->setBounds (labelX, gateY, width - 3 * row, row);
    const int knobSize = (int) (1.5f * (float) row);
    // Centres the 1.5-row knob on the control cell, the same geometry as placeGainKnobAndMeter.
    const int knobX = valueX + valueW / 2 - (int) (0.75f * (float) row);
    gateKnob->setBounds (knobX, gateY, knobSize, knobSize);
    meter->setBounds ((int) (0.8f * (float) width), gateY, row / 2, (int) (1.4f * (float) row));
    if (warningImage != nullptr)
        warningImage->setBounds (knobX - knobSize, gateY + row / 4, row, row);
}
juce::Component* RecognitionComponent2::getLearnTarget (int controlId)
{
    switch (controlId)
    {
        case ControlIds::NoiseGate: return gateKnob.get();
        case ControlIds::Polyphony: return typeList.get();
        default: return nullptr;
    }
}
} // namespace corvane
