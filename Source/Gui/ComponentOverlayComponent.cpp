/*
 * Builds the four dimming strips around the hole and places them on every resize. The hole is
 * fixed at construction, so only the component's own size moves the strips.
 */
#include "Gui/ComponentOverlayComponent.h"

namespace corvane
{
ComponentOverlayComponent::ComponentOverlayComponent (juce::Rectangle<int> r, juce::Colour colour) : hole (r)
{
    setInterceptsMouseClicks (false, true);
    // The area is computed in 64 bits so large sizes cannot overflow. A zero or negative area
    // leaves sides empty, and resized then places nothing.
    if ((juce::int64) hole.getWidth() * hole.getHeight() <= 0)
        return;
    for (auto& side : sides)
    {
        side = std::make_unique<OverlayComponent> (colour);
        addAndMakeVisible (*side);
    }
}

ComponentOverlayComponent::~ComponentOverlayComponent() = default;

juce::Rectangle<int> ComponentOverlayComponent::sideRect (Side side) const
{
    const int w = getWidth(), h = getHeight();
    const auto& r = hole;
    switch (side)
    {
        // Top and below span the full width, while left and right cover only the hole's rows, so
        // the four strips never overlap.
        case top: return { 0, 0, w, r.getY() };
        case left: return { 0, r.getY(), r.getX(), r.getHeight() };
        case right: return { r.getRight(), r.getY(), w - r.getRight(), r.getHeight() };
        case below: return { 0, r.getBottom(), w, h - r.getBottom() };
    }
    return {};
}

void ComponentOverlayComponent::resized()
{
    for (int i = 0; i < (int) sides.size(); ++i)
        if (sides[(size_t) i] != nullptr)
        {
            // A hole reaching past the edge leaves its strip empty rather than negative.
            const auto r = sideRect ((Side) i);
            sides[(size_t) i]->setBounds (r.withSize (juce::jmax (0, r.getWidth()), juce::jmax (0, r.getHeight())));
        }
}
} // namespace corvane
