#pragma once

#include "Gui/TWComponent.h"

namespace corvane
{
/** A round close button with a cross: grey, `colour` under the mouse, light
    grey while pressed. Its name "CloseButton" is also its text, which is never
    drawn; the component name is "Close".

    Message thread only.
*/
class TWComponent::CloseButton : public juce::Button
{
public:
    explicit CloseButton (juce::Colour mouseOverColour);

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isDown) override;

    juce::Colour colour;
};
} // namespace corvane
