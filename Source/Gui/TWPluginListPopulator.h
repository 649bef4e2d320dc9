#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
class TWPluginList;

/** A source of items of a plug-in list: it lists its names, acts on a pick
    of one of them, and lets go when another source's item was picked.
    Message thread only. */
class TWPluginListPopulator
{
public:
    virtual ~TWPluginListPopulator() = default;

    /** Appends the item names; returns the position among them of the
        current choice, or -1. */
    virtual int populate (juce::StringArray& names) = 0;

    /** Acts on a picked name of this source (empty for "None"); returns an
        error text, empty when all went well. */
    virtual juce::String choose (TWPluginList& list, const juce::String& name) = 0;

    /** An item of another source was picked; returns an error text. */
    virtual juce::String clear (TWPluginList& list) = 0;

    /** Whether a pick of this source's items leaves the other sources alone
        (an item that only opens help must not unload the slot's module). */
    virtual bool pickLeavesOthers() const { return false; }
};
} // namespace corvane
