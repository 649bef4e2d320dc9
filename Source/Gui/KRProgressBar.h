#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
/** A plain progress bar: an outline and a part filled in proportion to
    `progress`, which the owner writes (0..1) before repainting. Values
    outside 0..1 are drawn clamped and NaN as 0: a download whose server sends
    no length reports a negative or undefined fraction.

    Message thread only.
*/
class KRProgressBar : public juce::Component
{
public:
    KRProgressBar() = default;

    void paint (juce::Graphics& g) override;

    /** Width in pixels of the filled part for the current progress. */
    int getFilledWidth() const;

    float progress = 0.0f;
};
} // namespace corvane
