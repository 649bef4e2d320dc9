#pragma once

#include "Gui/SectionComponent.h"

namespace corvane
{
class TWList;

/** What the Advanced screen asks of the panels of its rack besides the
    component hooks (`update`, `addHelpMarkers`, `getNumRows`): to re-read
    what they show from the controller and, for the panels that choose
    modules, the list of a player slot.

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
};
} // namespace corvane
