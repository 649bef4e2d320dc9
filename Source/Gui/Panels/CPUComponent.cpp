/*
 * Shows CPU load as a two-bar meter, with a warning icon and an optional caption that the meter
 * itself changes. The component owns the icon, caption and meter. The meter keeps only raw
 * pointers to the first two, so they are created before it and must outlive it. Each `update` tick
 * goes to the meter, whose `levelsChanged` compares the peak load with `overloadThreshold` to
 * toggle the icon and the caption text.
 */
#include "Gui/Panels/CPUComponent.h"

#include "Application/TarnwickInterface.h"

namespace corvane
{
namespace
{
const juce::String meterTooltip ("The fraction of utilization of one CPU core, including all synths and effects "
                                 "loaded. The two colors represent average load and peak load.");
const juce::String warningTooltip ("Your peak CPU load is too high or your CPU is in power saving mode. This cause "
                                   "bad tracking and/or audio crackling. Increase the buffer size.");
} // namespace

CPUComponent::CPUMeter::CPUMeter (TarnwickInterface& c, juce::Label* captionLabel, juce::Component* icon)
    : TWMeterComponent (c.getResources(), meterTooltip), controller (c), caption (captionLabel), warningIcon (icon)
{
}

// Bar 1 asks the controller for the peak load; any other bar asks for the average.
float CPUComponent::CPUMeter::getLevel (int bar) { return controller.getCpuLoad (bar == 1); }

juce::Colour CPUComponent::CPUMeter::getLevelColour (int bar, float)
{
    // Either bar can take the overload colour. Below the threshold, the peak bar is a darker shade
    // of the average bar's colour.
    if (getLevel (bar) > overloadThreshold)
        return resources->overloadColour;
    return bar == 0 ? resources->meterColour : resources->meterColour.darker (0.4f);
}

void CPUComponent::CPUMeter::levelsChanged()
{
    // Only the peak load decides the warning state.
    const auto overloaded = getLevel (1) > overloadThreshold;
    if (warningIcon != nullptr)
        warningIcon->setVisible (overloaded);
    if (caption != nullptr)
    {
        caption->setText (overloaded ? "CPU too slow" : "CPU Usage", juce::dontSendNotification);
        // Right-aligned while overloaded, which keeps the longer text clear of the icon at the
        // left end.
        caption->setJustificationType (overloaded ? juce::Justification::centredRight : juce::Justification::centred);
    }
}

CPUComponent::CPUComponent (TarnwickInterface& c, bool withCaption)
    : TWComponent (c.getResources()), controller (c)
{
    warningIcon = addImage (resources->getImage ("Warning"), warningTooltip);
    warningIcon->setVisible (false);
    if (withCaption)
    {
        caption = addLabel ("CPU Usage", {}, defaultTypefaceName);
        caption->setColour (juce::Label::textColourId, juce::Colours::white);
        caption->setJustificationType (juce::Justification::centred);
    }
    // The caption pointer is null when built without a caption, which `levelsChanged` allows for.
    meter = std::make_unique<CPUMeter> (controller, caption.get(), warningIcon.get());
    // Behind the icon and the caption, which both overlap it and would
    // otherwise vanish under its frame.
    addAndMakeVisible (*meter, 0);
}

CPUComponent::~CPUComponent() = default;

void CPUComponent::update() { meter->update(); }

void CPUComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto gap = getGap();
    // With h = 40, the meter takes y 10..30. The icon is a 40×40 square starting 1.5 gaps in, and
    // the caption is 32 high starting at y = 4.
    meter->setBounds (0, h / 4, w, h / 2);
    warningIcon->setBounds (static_cast<int> (static_cast<float> (gap) * 1.5f), 0, h, h);
    if (caption != nullptr)
        caption->setBounds (gap, static_cast<int> (static_cast<float> (h) * 0.1f), w - 2 * gap,
                            static_cast<int> (static_cast<float> (h) * 0.8f));
}
} // namespace corvane
