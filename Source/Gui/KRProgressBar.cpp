/*
 * Paints an outline and fills from the left a share of the width given by `progress`.
 */
#include "Gui/KRProgressBar.h"

#include "Gui/Rounding.h"

#include <cmath>

namespace corvane
{
int KRProgressBar::getFilledWidth() const
{
    const auto shown = std::isnan (progress) ? 0.0f : juce::jlimit (0.0f, 1.0f, progress);
    // Example: width 200 with progress 0.333 gives 66.6, which `roundHalfUp` turns into the filled
    // width. Progress 1.5 fills all 200 px, and NaN fills nothing.
    return roundHalfUp (getWidth() * static_cast<double> (shown));
}

void KRProgressBar::paint (juce::Graphics& g)
{
    // The outline and the fill share one colour, so a full bar reads as a solid block.
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (getLocalBounds(), 1);
    g.fillRect (0, 0, getFilledWidth(), getHeight());
}
} // namespace corvane
