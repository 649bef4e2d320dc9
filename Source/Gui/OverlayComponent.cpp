/*
 * Fills the layer with its single colour; the constructor makes it catch all clicks and take no
 * focus.
 */
#include "Gui/OverlayComponent.h"

namespace corvane
{
OverlayComponent::OverlayComponent (juce::Colour c) : colour (c)
{
    setOpaque (false);
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (false);
}

void OverlayComponent::paint (juce::Graphics& g) { g.fillAll (colour); }
} // namespace corvane
