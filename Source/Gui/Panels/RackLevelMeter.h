#pragma once

#include "Gui/Panels/TWMeterComponent.h"

namespace corvane
{
struct PanelGrid;

/** The level meter of a rack panel's output: bars in the colour of the
    panel's slot group, dimmed by the theme's contrast, and in the warning
    colour from full scale up. Members supply the levels.

    Message thread only.
*/
class RackLevelMeter : public TWMeterComponent
{
public:
    /** `colourSlot`: the module slot whose group colour the bars take. */
    RackLevelMeter (UIResources* resources, const juce::String& tooltip, int colourSlot);

    juce::Colour getLevelColour (int bar, float value) override;

private:
    const int colourSlot;
};

/** The gain row of the instrument and amp panels at `y`: the knob, 1.5 rows
    square, centred on the grid's control cell, and the meter, half a row
    wide and 1.4 rows high, at 0.8 of the panel's `width`. */
void placeGainKnobAndMeter (const PanelGrid& grid, int width, int rowHeight, int y, juce::Component& knob,
                            juce::Component& meter);

/** The knob fill of a slot group: its colour dimmed by the theme's contrast,
    but never by more than half, so the knob stays readable. */
juce::Colour getKnobFillColour (const UIResources& resources, int slot);
} // namespace corvane
