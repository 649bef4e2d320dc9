/*
 * Draws the warning picture into a transparent 64-pixel square: a filled triangle with rounded
 * corners, then an exclamation mark made of a rounded bar and a dot in the background colour.
 */
#include "WarningPicture.h"

#include "Gui/ThemeColours.h"

namespace corvane
{
juce::Image drawWarningPicture()
{
    constexpr int size = 64;
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    juce::Path triangle;
    triangle.addTriangle (32.0f, 4.0f, 61.0f, 58.0f, 3.0f, 58.0f);
    g.setColour (juce::Colour (ThemeColours::overload));
    g.fillPath (triangle.createPathWithRoundedCorners (6.0f));

    const juce::Colour mark (ThemeColours::background);
    g.setColour (mark);
    juce::Path stroke;
    stroke.addRoundedRectangle (28.5f, 20.0f, 7.0f, 23.0f, 3.5f);
    g.fillPath (stroke);
    g.fillEllipse (28.0f, 46.0f, 8.0f, 8.0f);
    return image;
}
} // namespace corvane
