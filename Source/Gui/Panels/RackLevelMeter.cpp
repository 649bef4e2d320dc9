/*
 * Colours the rack panels' level meters and gain-knob fills by slot group, dimmed by the theme's
 * contrast amount. It also places a panel's gain knob and meter side by side in one row.
 */
#include "Gui/Panels/RackLevelMeter.h"

#include "Gui/PanelGrid.h"

namespace corvane
{
RackLevelMeter::RackLevelMeter (UIResources* r, const juce::String& tooltip, int slot)
    : TWMeterComponent (r, tooltip), colourSlot (slot)
{
}

juce::Colour RackLevelMeter::getLevelColour (int, float value)
{
    // Full scale itself counts as overload: a value of exactly 1.0 already takes the warning
    // colour.
    if (value >= 1.0f)
        return resources->overloadColour;
    return getSlotColour (*resources, (unsigned int) colourSlot).darker (resources->dimAmount);
}

void placeGainKnobAndMeter (const PanelGrid& grid, int width, int rowHeight, int y, juce::Component& knob,
                            juce::Component& meter)
{
    const float row = (float) rowHeight;
    const int knobSize = (int) (1.5f * row);
    // The knob's left edge is the control cell's centre minus 0.75 rows, half the knob's size. For
    // example, a cell from 100 to 300 with a row of 20 gives 200 − 15 = 185.
    knob.setBounds ((int) ((float) (grid.controls.getX() + grid.controls.getWidth() / 2) - 0.75f * row), y, knobSize,
                    knobSize);
    meter.setBounds ((int) (0.8f * (float) width), y, rowHeight / 2, (int) (1.4f * row));
}

juce::Colour getKnobFillColour (const UIResources& resources, int slot)
{
    return getSlotColour (resources, (unsigned int) slot).darker (juce::jmin (0.5f, resources.dimAmount));
}
} // namespace corvane
