/*
 * Builds the slot list's items from its populators and routes a pick back to the populator that
 * listed it. refreshItems puts "None" first and records in itemCounts how many names each
 * populator added. listChanged walks those counts to find the owner of the picked position, so
 * both must see the same populators in the same order.
 */
#include "Gui/TWPluginList.h"

#include "Engine/Processors/ModuleSlot.h"
#include "Engine/Processors/PluginManager.h"
#include "Gui/MainComponentBase.h"

namespace corvane
{
TWPluginList::TWPluginList (MainComponentBase& main, const juce::String& title, int index, PluginManager* s,
                            bool withArrows)
    : TWList (main, title, withArrows, true), slotIndex (index), slot (s)
{
    // Listens to itself, so a user pick arrives in listChanged.
    addListener (this);
}

TWPluginList::~TWPluginList() = default;

void TWPluginList::addPopulator (std::unique_ptr<TWPluginListPopulator> populator)
{
    populators.push_back (std::move (populator));
}

void TWPluginList::refreshItems()
{
    clear();
    itemCounts.clear();
    addItem (slotIndex == instrumentSlot ? "No Instrument" : "None", 1);

    int claimed = -1;
    for (auto& populator : populators)
    {
        juce::StringArray names;
        const int position = populator->populate (names);
        // A populator's position counts only its own names, so the items already listed are added
        // to get a list index. With "None" plus 3 names from the first populator, a second one
        // claiming position 1 gives index 5.
        if (position >= 0)
            claimed = getNumItems() + position;
        itemCounts.push_back (names.size());
        for (const auto& name : names)
            addItem (name, getNumItems() + 1);
    }

    // Selection precedence: a populator's claim first, then the slot module's display name, then
    // "None".
    if (claimed >= 0 && claimed < getNumItems())
        setSelectedIndex (claimed, false);
    else if (slot != nullptr && slot->getProcessorDisplayName().isNotEmpty())
        selectItemByName (slot->getProcessorDisplayName());
    else
        setSelectedIndex (0, false);
}

void TWPluginList::listChanged (TWList*)
{
    int picked = getSelectedIndex();
    if (picked >= getNumItems())
        picked = -1;

    juce::StringArray errors;
    if (picked == 0)
    {
        // A pick of "None" hands every populator an empty name.
        for (auto& populator : populators)
            errors.add (populator->choose (*this, {}));
    }
    else
    {
        // Position of the pick among the populators' items, and its owner.
        const int position = picked - 1;
        TWPluginListPopulator* owner = nullptr;
        int first = 0;
        for (size_t k = 0; k < populators.size() && k < itemCounts.size(); ++k)
        {
            // With counts {3, 1}, index 4 is position 3; that is past the first three names, so it
            // belongs to the second populator.
            if (position >= first && position < first + itemCounts[k])
                owner = populators[k].get();
            first += itemCounts[k];
        }
        const bool othersKeep = owner != nullptr && owner->pickLeavesOthers();
        for (auto& populator : populators)
        {
            if (populator.get() == owner)
                errors.add (populator->choose (*this, getSelectedItemName()));
            else if (! othersKeep)
                errors.add (populator->clear (*this));
        }
    }

    // Errors are shown only after every populator has acted, one box per non-empty text.
    for (const auto& error : errors)
        if (error.isNotEmpty())
            getMainComponent().showMessageBox ("Error", error, 0, nullptr);
}

void TWPluginList::paint (juce::Graphics& g)
{
    if (slotIndex >= 0)
    {
        auto slotColour = getSlotColour (*resources, (unsigned int) slotIndex);
        if (resources->dimAmount > 0.0f)
            slotColour = slotColour.darker (resources->dimAmount);
        const bool loaded = slot != nullptr && slot->hasProcessor();
        // A transparent box colour gives the plain style while the slot is empty. It is set before
        // TWList::paint, which draws with it.
        setBoxColour (loaded ? slotColour : juce::Colour (0x00000000));
    }
    TWList::paint (g);
}
} // namespace corvane
