/*
 * Paints the overlay shade and, when clicksClose is set, closes the main component's overlays on
 * any click on it.
 */
#include "Gui/TWShadeComponent.h"

#include "Gui/MainComponentBase.h"

namespace corvane
{
TWShadeComponent::TWShadeComponent (MainComponentBase& mainComponent) : main (mainComponent) {}

void TWShadeComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black.withAlpha (alpha)); }

void TWShadeComponent::mouseDown (const juce::MouseEvent&)
{
    if (clicksClose)
        main.closeOverlays();
}
} // namespace corvane
