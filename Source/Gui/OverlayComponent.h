#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
/** A dimming layer of one colour that swallows the clicks on it (and on its
    children), so the dimmed interface below cannot be used. Not opaque; takes
    no keyboard focus. Message thread only. */
class OverlayComponent : public juce::Component
{
public:
    /** Black at alpha 0.7. */
    static constexpr juce::uint32 dimmingColour = 0xb3000000;

    explicit OverlayComponent (juce::Colour colour);

    void paint (juce::Graphics& g) override;

    const juce::Colour colour;
};

/** The overlay of a help page that explains nothing on the screen: the whole
    interface is dimmed. */
class FullOverlayComponent : public OverlayComponent
{
public:
    using OverlayComponent::OverlayComponent;
};
} // namespace corvane
