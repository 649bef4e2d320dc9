#pragma once

#include "Gui/OverlayComponent.h"

#include <array>
#include <memory>

namespace corvane
{
/** The overlay of a help page that explains one part of the screen: four
    dimming strips around the explained rectangle leave a hole over it. The
    container itself lets clicks through, so the explained component stays
    usable while the strips swallow clicks elsewhere. A rectangle without
    area gets no strips. Message thread only. */
class ComponentOverlayComponent : public juce::Component
{
public:
    enum Side
    {
        top,
        left,
        right,
        below
    };

    /** `hole` in this component's coordinates. */
    ComponentOverlayComponent (juce::Rectangle<int> hole, juce::Colour colour);
    ~ComponentOverlayComponent() override;

    /** One strip's bounds for the current size. */
    juce::Rectangle<int> sideRect (Side side) const;

    void resized() override;

    const juce::Rectangle<int> hole;

private:
    std::array<std::unique_ptr<OverlayComponent>, 4> sides;
};
} // namespace corvane
