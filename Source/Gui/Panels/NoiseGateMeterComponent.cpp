/*
 * Feeds the input meter from the controller: bar 0 shows the square root of the input level. The
 * bar colour dims while the player recognises no notes. getLevelColour records that state and
 * needsRepaint compares it with the current count, so a change in recognition forces a redraw.
 */
#include "Gui/Panels/NoiseGateMeterComponent.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Engine/Player/VorlanPlayer.h"

#include <cmath>

namespace corvane
{
NoiseGateMeterComponent::NoiseGateMeterComponent (TarnwickInterface& c)
    : TWMeterComponent (c.getResources(), "Input volume of your " + getInstrumentTypeName()), controller (c)
{
}

int NoiseGateMeterComponent::recognisedNotes() const
{
    // Without a player, the count is 0, so the meter stays dim.
    const auto* player = controller.getPlayer();
    return player != nullptr ? player->getNoteCount() : 0;
}

float NoiseGateMeterComponent::getLevel (int bar)
{
    // Negative levels are clamped to 0 first, so an input of 0.25 draws as 0.5.
    return bar == 0 ? std::sqrt (juce::jmax (0.0f, controller.getInputLevel())) : 0.0f;
}

juce::Colour NoiseGateMeterComponent::getLevelColour (int, float value)
{
    // An overload returns early and leaves noNotes as it was.
    if (value >= 1.0f)
        return resources->overloadColour;
    noNotes = recognisedNotes() == 0;
    return noNotes ? resources->baseColour.darker (0.85f) : resources->baseColour;
}

bool NoiseGateMeterComponent::needsRepaint() { return (recognisedNotes() == 0) != noNotes; }
} // namespace corvane
