/*
 * Drives the velocity panel: three knobs show the controller's velocity gain, tone and curve, a
 * graph draws their effect, and a warning image appears for hard curves. Knob moves call the
 * controller's setters and repaint the graph. Control notifications set the knobs without
 * notifying back. refresh re-reads all three controls and also decides the warning.
 */
#include "Gui/Panels/MIDIVelocityComponent.h"

#include "Application/TarnwickInterface.h"
#include "Gui/Panels/VelocityGraph.h"
#include "Gui/Rounding.h"

namespace corvane
{
namespace
{
constexpr int helpPage = 48;

// Takes and returns the label so it can wrap addLabel in one expression.
std::unique_ptr<juce::Label> centredTop (std::unique_ptr<juce::Label> label)
{
    label->setJustificationType (juce::Justification::centredTop);
    return label;
}
} // namespace

MIDIVelocityComponent::MIDIVelocityComponent (TarnwickInterface& c)
    : RackPanel (c, c.getResources()->baseColour, "MIDI Velocity", juce::Colour (0xff000000), 0.75f)
{
    gainLabel = centredTop (addLabel ("Gain"));
    gainKnob = addKnob (this, "Apply MIDI velocity gain to all notes. It's similar to your guitar's volume knob, but "
                              "in the MIDI domain.");
    toneLabel = centredTop (addLabel ("Tone"));
    toneKnob = addKnob (this, "Apply MIDI velocity gain to high or low notes. It's similar to your guitar's tone "
                              "knob, but in the MIDI domain.");
    curveLabel = centredTop (addLabel ("Curve"));
    curveKnob = addKnob (this, "Velocity Dynamics. Use Velocity Gain first. A hard curve will make soft picks harder. "
                               "A soft curve will make hard picks softer.");
    // With steps of 0.25, the warning threshold of 1.67 is first reached at 1.75.
    curveKnob->setRange (-2.0, 2.0, 0.25);

    graph = std::make_unique<VelocityGraph> (c);
    addOnTop (*graph);
    warning = addImage (resources->getImage ("Warning"),
                        "A hard curve reduce your dynamical range and expressivity and also amplify spurious hits. "
                        "Always, use good velocity sensitive virtual instruments.");

    // Filled by reading the controls before the panel registers as an observer.
    refresh();
    c.addControlObserver (this);
}

MIDIVelocityComponent::~MIDIVelocityComponent() { controller->removeControlObserver (this); }

void MIDIVelocityComponent::refresh()
{
    // Gain and tone are read as fractions and shown in percent; for example, 0.8 shows as 80.
    gainKnob->setValue (controller->getControlFloat (ControlIds::VelocityGain) * 100.0f, juce::dontSendNotification);
    toneKnob->setValue (controller->getControlFloat (ControlIds::VelocityTone) * 100.0f, juce::dontSendNotification);
    // Unlike the normalised value in controlChanged, the curve read here is used as it is, in
    // -2..2.
    const float curve = controller->getControlFloat (ControlIds::VelocityCurve);
    curveKnob->setValue (curve, juce::dontSendNotification);
    // For example, 1.5 hides the warning, while 1.75 and 2.0 show it.
    warning->setVisible (curve >= hardCurve);
    graph->repaint();
}

void MIDIVelocityComponent::controlChanged (int controlId, float value)
{
    switch (controlId)
    {
        // Setting a knob without notification keeps sliderValueChanged from writing the control
        // straight back.
        case ControlIds::VelocityGain: gainKnob->setValue (value * 100.0f, juce::dontSendNotification); break;
        case ControlIds::VelocityTone: toneKnob->setValue (value * 100.0f, juce::dontSendNotification); break;
        // The normalised curve maps -2..2 onto 0..1.
        case ControlIds::VelocityCurve: curveKnob->setValue (value * 4.0f - 2.0f, juce::dontSendNotification); break;
        default: break;
    }
}

void MIDIVelocityComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider == toneKnob.get())
        controller->setVelocityTone ((float) toneKnob->getValue() / 100.0f);
    else if (slider == gainKnob.get())
        controller->setVelocityGain ((float) gainKnob->getValue() / 100.0f);
    else if (slider == curveKnob.get())
    {
        controller->setVelocityCurve ((float) curveKnob->getValue());
        // refresh re-reads the curve from the controller, which is what updates the warning after
        // a user change.
        refresh();
    }
    // Every knob change redraws the graph, whichever of the three moved.
    graph->repaint();
}

void MIDIVelocityComponent::addHelpMarkers (TWComponent& helpOwner, HelpPageList& pages)
{
    helpOwner.addHelpPage (helpPage, pages, this);
}

void MIDIVelocityComponent::update() { graph->updateNotes(); }

juce::Component* MIDIVelocityComponent::getLearnTarget (int controlId)
{
    switch (controlId)
    {
        case ControlIds::VelocityGain: return gainKnob.get();
        case ControlIds::VelocityTone: return toneKnob.get();
        case ControlIds::VelocityCurve: return curveKnob.get();
        default: return nullptr;
    }
}

void MIDIVelocityComponent::resized()
{
    RackPanel::resized();
    const int w = getWidth(), row = getRowHeight(), gap = getGap();
    const int labelX = row + gap / 2;

    const int y0 = roundHalfUp (1.6 * gap);
    // The graph leaves a right margin equal to its top offset y0. For example, gap 10 gives y0 16.
    graph->setBounds (labelX, y0, w - y0 - labelX, (int) ((float) row * 1.4f));

    // Three equal columns fill the width left after a one-row left inset and four gaps. For
    // example, w 400, row 30 and gap 10 give columns 110 wide at x 40, 150 and 260.
    const int column = (w - 4 * gap - row) / 3;
    const int labelY = graph->getBottom() + 2 * gap;
    const int knobY = (int) (0.8f * (float) row) + labelY;
    const int knobHeight = (int) (1.5f * (float) row);
    int x = row + gap;
    for (auto [label, knob] : { std::pair { gainLabel.get(), gainKnob.get() }, std::pair { toneLabel.get(), toneKnob.get() },
                                std::pair { curveLabel.get(), curveKnob.get() } })
    {
        label->setBounds (x, labelY, column, row);
        knob->setBounds (x, knobY, column, knobHeight);
        x += column;
    }
    // The warning overlays the curve knob's top-left corner as a square one row on each side.
    warning->setBounds (curveKnob->getX(), curveKnob->getY(), row, row);
}
} // namespace corvane
