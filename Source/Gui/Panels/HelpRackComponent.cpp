/*
 * Holds a tooltip bar that takes the main component, inset by half a row on each side and filling
 * the full height.
 */
#include "Gui/Panels/HelpRackComponent.h"

#include "Gui/MainComponent.h"

namespace corvane
{
HelpRackComponent::HelpRackComponent (MainComponent& main, TarnwickInterface& c)
    : SectionComponent (c, main.getResources()->baseColour, {}, juce::Colour (backgroundColour), 0.75f)
{
    tooltip = std::make_unique<TooltipComponent> (main);
    addAndMakeVisible (*tooltip);
}

HelpRackComponent::~HelpRackComponent() = default;

void HelpRackComponent::resized()
{
    SectionComponent::resized();
    const int r = getRowHeight();
    tooltip->setBounds (r / 2, 0, getWidth() - r, getHeight());
}
} // namespace corvane
