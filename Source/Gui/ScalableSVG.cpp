/*
 * Shows a drawable stretched over drawArea, which starts as the drawable's own bounds and is
 * replaced by scaleToWidth.
 */
#include "Gui/ScalableSVG.h"

#include "Gui/Rounding.h"

namespace corvane
{
// drawArea is initialised from drawable, which works because drawable is declared first.
ScalableSVG::ScalableSVG (std::unique_ptr<juce::Drawable> picture)
    : drawable (std::move (picture)), drawArea (drawable->getDrawableBounds())
{
    setSize (static_cast<int> (drawArea.getWidth()), static_cast<int> (drawArea.getHeight()));
}

void ScalableSVG::scaleToWidth (float width)
{
    const auto bounds = drawable->getDrawableBounds();
    // A 200 x 100 picture scaled to 75 gets height 37.5, rounded up to 38; a zero-width picture
    // gives height 0.
    const auto height = bounds.getWidth() > 0.0f
                            ? roundHalfUp (static_cast<double> (width) * bounds.getHeight() / bounds.getWidth())
                            : 0;
    drawArea = { 0.0f, 0.0f, width, static_cast<float> (height) };
    setSize (static_cast<int> (width), height);
}

void ScalableSVG::paint (juce::Graphics& g)
{
    drawable->drawWithin (g, drawArea, juce::RectanglePlacement::stretchToFit, 1.0f);
}
} // namespace corvane
