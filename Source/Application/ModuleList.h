#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace corvane
{
/** An ordered list of module descriptions, as a slot list offers them.

    Not the framework's KnownPluginList: that one inserts new types at the
    front, so a list filled step by step comes out reversed, and it refuses a
    duplicate whose name differs. Here a description that is a duplicate of an
    entry (same file or identifier and the same uid) overwrites that entry in
    place; any other is appended.

    Message thread.
*/
class ModuleList
{
public:
    void add (const juce::PluginDescription& description);
    void clear() { entries.clear(); }

    /** Stable sort by name, ascending, ignoring case, runs of digits compared as numbers. */
    void sortByName();

    /** The first entry of that name (exact comparison), or null. */
    const juce::PluginDescription* findByName (const juce::String& name) const;

    int size() const noexcept { return (int) entries.size(); }
    bool isEmpty() const noexcept { return entries.empty(); }
    const juce::PluginDescription& operator[] (int index) const { return entries[(size_t) index]; }
    auto begin() const noexcept { return entries.begin(); }
    auto end() const noexcept { return entries.end(); }

    /** The entries' names, in order. */
    juce::StringArray getNames() const;

private:
    std::vector<juce::PluginDescription> entries;
};
} // namespace corvane
