#pragma once

#include "Gui/TWComponent.h"

namespace corvane
{
/** The level meter of the interface: an inset frame with one or two bars of
    values from 0 up, horizontal when wider than high, else growing upward.
    Bar 1 is drawn first, under bar 0, so a peak shows as what sticks out
    beyond the average.

    Members supply the values and colours; the owner calls `update` from its
    own periodic update, and the meter repaints only when a value moved by
    more than 0.05 (or a member asks for it), so small drifts cost nothing.
    Values are drawn as they are: above 1 the bar is cut off by the frame.

    Message thread only.
*/
class TWMeterComponent : public TWComponent, public juce::SettableTooltipClient
{
public:
    /** Smallest change of a value that is redrawn (exclusive). */
    static constexpr float repaintThreshold = 0.05f;

    TWMeterComponent (UIResources* resources, const juce::String& tooltip);
    ~TWMeterComponent() override;

    /** The current value of bar 0 or 1. */
    virtual float getLevel (int bar) = 0;

    /** The colour of bar 0 or 1 at that value. */
    virtual juce::Colour getLevelColour (int bar, float value) = 0;

    /** True asks for a repaint whatever the values did. */
    virtual bool needsRepaint() { return false; }

    /** Called after new values were stored, before the repaint. */
    virtual void levelsChanged() {}

    /** Pulls both values; stores them, notifies and repaints when either
        moved by more than the threshold or `needsRepaint` says so. */
    void update() override;

    void paint (juce::Graphics& g) override;

    /** The values as last drawn. */
    float getShownLevel() const noexcept { return level; }
    float getShownSecondLevel() const noexcept { return secondLevel; }

private:
    float level = 0.0f;
    float secondLevel = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TWMeterComponent)
};
} // namespace corvane
