#pragma once

#include "Gui/PanelGrid.h"
#include "Gui/SectionComponent.h"

#include <cmath>

namespace corvane
{
class TWList;

/** What the Advanced screen asks of the panels of its rack besides the
    component hooks (`update`, `addHelpMarkers`, `getNumRows`): to re-read
    what they show from the controller, for the panels that choose modules
    the list of a player slot, and for MIDI learn the widget of a control.
    Its helpers place the standard rows of label and control.

    Message thread only.
*/
class RackPanel : public SectionComponent
{
public:
    using SectionComponent::SectionComponent;

    /** Re-reads everything the panel shows from the controller. */
    virtual void refresh() = 0;

    /** The list that chooses the module of player slot `slot`, or null when
        the panel has none for it. */
    virtual TWList* getSlotList (int slot)
    {
        juce::ignoreUnused (slot);
        return nullptr;
    }

    /** The widget that shows control `controlId` (a `ControlIds` value), for
        the MIDI-learn button laid over it; null when the panel shows none. */
    virtual juce::Component* getLearnTarget (int controlId)
    {
        juce::ignoreUnused (controlId);
        return nullptr;
    }

protected:
    /** The top of the first row: a gap and 0.6 of a gap (rounded half away
        from zero) below the panel's top. */
    int getFirstRowY() const { return getGap() + (int) std::round (0.6 * getGap()); }

    /** A row at `y`, one row high: the label in the grid's label cell, the
        control in its control cell. Either may be null. */
    void placeRow (const PanelGrid& grid, int y, juce::Component* label, juce::Component* control) const
    {
        if (label != nullptr)
            label->setBounds (grid.label.getX(), y, grid.label.getWidth(), getRowHeight());
        if (control != nullptr)
            control->setBounds (grid.controls.getX(), y, grid.controls.getWidth(), getRowHeight());
    }
};
} // namespace corvane
