/*
 * Keeps named module constructors in the order they were added and builds a module from the first
 * entry whose name matches, exactly or ignoring case as that entry asks.
 */
#include "Engine/Processors/BuiltInModuleRegistry.h"

namespace corvane
{
bool BuiltInModuleRegistry::Entry::matches (const juce::String& candidate) const
{
    return comparison == Comparison::exact ? candidate == name : candidate.equalsIgnoreCase (name);
}

bool BuiltInModuleRegistry::add (const juce::String& name, Comparison comparison, Constructor construct)
{
    // A refused entry never enters the list, so find and create never call an empty constructor.
    if (! construct)
        return false;
    entries.push_back ({ name, comparison, std::move (construct) });
    return true;
}

const BuiltInModuleRegistry::Entry* BuiltInModuleRegistry::find (const juce::String& name) const
{
    // A linear scan in order of addition: the first match wins.
    for (const auto& entry : entries)
        if (entry.matches (name))
            return &entry;
    return nullptr;
}

VSTHostProcessor::Ptr BuiltInModuleRegistry::create (const juce::String& name, int productKind) const
{
    const auto* entry = find (name);
    return entry != nullptr ? entry->construct (productKind) : nullptr;
}

bool BuiltInModuleRegistry::contains (const juce::String& name) const { return find (name) != nullptr; }
} // namespace corvane
