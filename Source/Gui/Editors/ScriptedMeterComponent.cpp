/*
 * Shows one value that a scripted module reports, as a single meter bar coloured by
 * `scriptedMeterColour`.
 */
#include "Gui/Editors/ScriptedMeterComponent.h"

namespace corvane
{
namespace
{
constexpr unsigned int ampGroup = 7;
} // namespace

juce::Colour scriptedMeterColour (const UIResources& resources, float value)
{
    // At 1.0 and above the bar takes the overload colour.
    return value >= 1.0f ? resources.overloadColour : getSlotColour (resources, ampGroup).darker (0.5f);
}

ScriptedMeterComponent::ScriptedMeterComponent (UIResources* r, VSTHostProcessor::Ptr m, int index)
    : TWMeterComponent (r, "Output"), module (std::move (m)), displayIndex (index)
{
}

ScriptedMeterComponent::~ScriptedMeterComponent() = default;

// Only bar 0 shows the module's value; any other bar reads 0.
float ScriptedMeterComponent::getLevel (int bar) { return bar == 0 ? module->getParameter (displayIndex) : 0.0f; }

juce::Colour ScriptedMeterComponent::getLevelColour (int, float value) { return scriptedMeterColour (*resources, value); }
} // namespace corvane
