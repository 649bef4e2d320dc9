#pragma once

#include "Gui/Panels/TWMeterComponent.h"

namespace corvane
{
class TarnwickInterface;

/** The input meter beside the noise gate knob. It shows the input level in a
    dim colour and in the full default colour while player 0 recognises notes,
    so the user can set the gate just above the quiet, unplayed instrument.
    The colour changes on the first update after recognition starts or stops,
    however little the level moved.

    Message thread only.
*/
class NoiseGateMeterComponent : public TWMeterComponent
{
public:
    explicit NoiseGateMeterComponent (TarnwickInterface& controller);

    /** Bar 0: the square root of the input level; bar 1 stays empty. */
    float getLevel (int bar) override;
    juce::Colour getLevelColour (int bar, float value) override;
    bool needsRepaint() override;

private:
    int recognisedNotes() const;

    TarnwickInterface& controller;
    /** Whether no note was recognised when the bar colour was last chosen. */
    bool noNotes = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoiseGateMeterComponent)
};
} // namespace corvane
