/*
 * Keeps module descriptions in the order they were added. add overwrites a duplicate where it
 * stands and appends anything else. sortByName reorders the list stably, and findByName and
 * getNames read it in its current order.
 */
#include "Application/ModuleList.h"

#include <algorithm>

namespace corvane
{
void ModuleList::add (const juce::PluginDescription& description)
{
    for (auto& entry : entries)
    {
        if (entry.isDuplicateOf (description))
        {
            // Keeps the entry's position, but name and every other field take the new
            // description's values.
            entry = description;
            return;
        }
    }
    entries.push_back (description);
}

void ModuleList::sortByName()
{
    std::stable_sort (entries.begin(), entries.end(), [] (const auto& a, const auto& b)
                      { return a.name.compareNatural (b.name, false) < 0; });
}

const juce::PluginDescription* ModuleList::findByName (const juce::String& name) const
{
    for (const auto& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

juce::StringArray ModuleList::getNames() const
{
    juce::StringArray names;
    for (const auto& entry : entries)
        names.add (entry.name);
    return names;
}
} // namespace corvane
