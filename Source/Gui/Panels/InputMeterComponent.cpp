/*
 * Meters the controller's input level on bar 0 only, turning to the overload colour from full
 * scale and upward.
 */
#include "Gui/Panels/InputMeterComponent.h"

#include "Application/TarnwickInterface.h"

namespace corvane
{
InputMeterComponent::InputMeterComponent (TarnwickInterface& c)
    : TWMeterComponent (c.getResources(), "Input loudness"), controller (c)
{
}

float InputMeterComponent::getLevel (int bar) { return bar == 0 ? controller.getInputLevel() : 0.0f; }

juce::Colour InputMeterComponent::getLevelColour (int, float value)
{
    return value >= 1.0f ? resources->overloadColour : resources->baseColour.darker (0.5f);
}
} // namespace corvane
