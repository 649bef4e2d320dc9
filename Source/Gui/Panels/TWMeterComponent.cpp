/*
 * Implements the shared level meter. update pulls both bar values from the member and keeps them
 * only when one moved past the threshold or a repaint is requested. paint then draws those stored
 * values in an inset frame.
 */
#include "Gui/Panels/TWMeterComponent.h"

#include "Gui/Rounding.h"

namespace corvane
{
TWMeterComponent::TWMeterComponent (UIResources* r, const juce::String& tooltip)
    : TWComponent (r)
{
    setTooltip (tooltip);
}

TWMeterComponent::~TWMeterComponent() = default;

void TWMeterComponent::update()
{
    const auto a = getLevel (0);
    const auto b = getLevel (1);
    // The stored values change only here, so slow drift builds up against the last drawn value
    // until it passes 0.05.
    if (std::abs (a - level) > repaintThreshold || std::abs (b - secondLevel) > repaintThreshold || needsRepaint())
    {
        level = a;
        secondLevel = b;
        levelsChanged();
        repaint();
    }
}

void TWMeterComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The corner radius is a sixth of the shorter side, e.g. 2 for a 12 × 80 meter.
    const auto corner = juce::jmin (w, h) / 6;
    const auto cornerSize = static_cast<float> (corner);
    drawInsetBox (g, 0, 0, w, h, corner, true);

    const auto drawBar = [&] (int bar, float value)
    {
        // Zero, negative and NaN values all fail value > 0, so none of them draws a bar.
        if (! (value > 0.0f))
            return;
        g.setColour (getLevelColour (bar, value));
        if (w > h)
        {
            // Horizontal bars run between the rounded ends: width 100, corner 16, value 0.5 gives
            // (100 − 32) × 0.5 = 34.
            const auto length = roundHalfUp (static_cast<double> (w - 2 * corner) * value);
            g.fillRoundedRectangle (juce::Rectangle<int> (corner, 1, length, h - 2).toFloat(), cornerSize);
        }
        else
        {
            // Vertical bars grow up from the bottom edge; at full scale they reach 2 pixels below
            // the top.
            const auto length = roundHalfUp (static_cast<double> (h - 2) * value);
            g.fillRoundedRectangle (juce::Rectangle<int> (2, h - length, w - 4, length).toFloat(), cornerSize);
        }
    };
    drawBar (1, secondLevel);
    drawBar (0, level);
}
} // namespace corvane
