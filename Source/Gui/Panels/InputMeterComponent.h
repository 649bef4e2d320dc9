#pragma once

#include "Gui/Panels/TWMeterComponent.h"

namespace corvane
{
class TarnwickInterface;

/** The meter of the instrument input beside the input gain knob: player 0's
    input level in a dimmed neutral colour, in the warning colour from full
    scale on, so a clipping input shows at a glance.

    Message thread only.
*/
class InputMeterComponent : public TWMeterComponent
{
public:
    explicit InputMeterComponent (TarnwickInterface& controller);

    /** Bar 0: player 0's input level; bar 1 stays empty. */
    float getLevel (int bar) override;
    juce::Colour getLevelColour (int bar, float value) override;

private:
    TarnwickInterface& controller;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputMeterComponent)
};
} // namespace corvane
