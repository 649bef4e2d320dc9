/*
 * Paints the close button as an outlined circle inset by three pixels with a cross inside it. The
 * colour depends on the button's state. The cross's arms run from a quarter to three quarters of
 * the width and height.
 */
#include "Gui/CloseButton.h"

namespace corvane
{
TWComponent::CloseButton::CloseButton (juce::Colour mouseOverColour)
    : juce::Button ("CloseButton"), colour (mouseOverColour)
{
    setName ("Close");
}

void TWComponent::CloseButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    g.setColour (isDown ? juce::Colour (0xffd3d3d3) : isMouseOver ? colour : juce::Colour (0xff808080));
    const auto w = getWidth();
    const auto h = getHeight();
    g.drawEllipse (3.0f, 3.0f, static_cast<float> (w - 6), static_cast<float> (h - 6), 1.0f);

    const auto thickness = static_cast<float> (w) / 12.0f;
    const auto q = w / 4;
    g.drawLine (static_cast<float> (q), static_cast<float> (q), static_cast<float> (w - q), static_cast<float> (h - q),
                thickness);
    g.drawLine (static_cast<float> (w - q), static_cast<float> (q), static_cast<float> (q), static_cast<float> (h - q),
                thickness);
}
} // namespace corvane
