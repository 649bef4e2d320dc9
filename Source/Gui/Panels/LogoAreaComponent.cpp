/*
 * Draws a dark band over the lower 40 percent and places the short-form logo, 1.5 rows high, over
 * the top. The logo is inset half a row on each side. refresh and resized both end in
 * layoutChildren.
 */
#include "Gui/Panels/LogoAreaComponent.h"

#include "Application/TarnwickInterface.h"
#include "Gui/Rounding.h"

namespace corvane
{
LogoAreaComponent::LogoAreaComponent (TarnwickInterface& controller)
    : TWComponent (controller.getResources())
{
    logo = std::make_unique<LogoComponent> (controller, true, juce::String());
    addOnTop (*logo);
}

LogoAreaComponent::~LogoAreaComponent() = default;

void LogoAreaComponent::refresh()
{
    logo->refresh();
    layoutChildren();
}

void LogoAreaComponent::paint (juce::Graphics& g)
{
    const auto h = static_cast<double> (getHeight());
    g.setColour (juce::Colour (bandColour));
    // The band starts at 60 percent of the height; e.g. height 50 fills rows 30 to 50.
    g.fillRect (0, roundHalfUp (0.6 * h), getWidth(), roundHalfUp (0.4 * h));
}

void LogoAreaComponent::resized() { layoutChildren(); }

void LogoAreaComponent::layoutChildren()
{
    const auto row = getRowHeight();
    logo->setBounds (row / 2, 0, getWidth() - row, static_cast<int> (static_cast<float> (row) * 1.5f));
}
} // namespace corvane
