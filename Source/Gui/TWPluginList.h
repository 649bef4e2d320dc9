#pragma once

#include "Gui/TWList.h"
#include "Gui/TWPluginListPopulator.h"

#include <memory>
#include <vector>

namespace corvane
{
class PluginManager;

/** The list that chooses what sits in one module slot, or which MIDI output
    the program uses. Item 0 is "None" ("No Instrument" in the instrument
    slot), which empties the slot; the other items come from the populators,
    in the order added, with the ids 2, 3, ... A slot list paints in its
    slot's colour while the slot holds a module, else in the plain style.

    Panels call refreshItems whenever the slot may have changed. Failures
    show in an "Error" message box and leave the items as they are.

    Message thread only.
*/
class TWPluginList : public TWList,
                     public TWListListener
{
public:
    /** `slotIndex` -1 and a null slot: a list bound to no slot. */
    TWPluginList (MainComponentBase& mainComponent, const juce::String& title, int slotIndex, PluginManager* slot,
                  bool withArrows);
    ~TWPluginList() override;

    void addPopulator (std::unique_ptr<TWPluginListPopulator> populator);

    /** Rebuilds the items and the selection, without notifying. */
    void refreshItems();

    void listChanged (TWList* list) override;
    void paint (juce::Graphics& g) override;

    int getSlotIndex() const noexcept { return slotIndex; }
    PluginManager* getSlot() const noexcept { return slot; }
    int getNumPopulators() const noexcept { return (int) populators.size(); }
    TWPluginListPopulator* getPopulator (int index) const { return populators[(size_t) index].get(); }

private:
    std::vector<std::unique_ptr<TWPluginListPopulator>> populators;
    std::vector<int> itemCounts;
    const int slotIndex;
    PluginManager* const slot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TWPluginList)
};
} // namespace corvane
