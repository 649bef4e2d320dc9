#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane
{
/** One picture stretched over a drawing area, sized to the picture at first.

    Message thread only.
*/
class ScalableSVG : public juce::Component
{
public:
    /** `picture` must not be null. */
    explicit ScalableSVG (std::unique_ptr<juce::Drawable> picture);

    /** Makes the picture `width` wide, keeping its aspect ratio (height rounded). */
    void scaleToWidth (float width);

    void paint (juce::Graphics& g) override;

    const std::unique_ptr<juce::Drawable> drawable;
    juce::Rectangle<float> drawArea;
};
} // namespace corvane
