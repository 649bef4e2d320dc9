/*
 * Paints the picture stretched below a thin top frame, then the caption centred in the first 0.8
 * rows, then the frame on top of both.
 */
#include "Gui/Editors/CabinetComponent.h"

namespace corvane
{
CabinetComponent::CabinetComponent (UIResources* r, const juce::String& text) : TWComponent (r), caption (text) {}

void CabinetComponent::paint (juce::Graphics& g)
{
    const int row = getRowHeight(), w = getWidth(), h = getHeight();
    // The frame is a twelfth of a row thick; a 36-pixel row gives 3 pixels.
    const int frame = row / 12;
    if (picture.isValid())
        g.drawImage (picture, juce::Rectangle<int> (0, frame, w, h - frame).toFloat(),
                     juce::RectanglePlacement::stretchToFit);

    const int inset = (int) (0.45 * row);
    g.setColour (juce::Colour (0xffd3d3d3));
    g.setFont (getFont (0.55f * (float) row, false));
    g.drawText (caption, inset, 0, w - 2 * inset, (int) (0.8 * row + 2), juce::Justification::centred, true);

    g.setColour (juce::Colour (frameColour));
    g.drawRect (getLocalBounds(), frame);
}
} // namespace corvane
