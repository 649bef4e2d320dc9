#pragma once

#include "Engine/Processors/VSTHostProcessor.h"

#include <functional>
#include <vector>

namespace corvane
{
/** The modules the program builds by name, without a file: MIDI machines,
    analysis tools, instruments and effects.

    Each subsystem adds its own entries through a registration function of its
    library (registerMidiProcessorModules, ...), which the program calls once at
    start-up: nothing registers itself, because a static library drops object
    files that nothing references. Entries are checked in the order they were
    added; the first whose name matches builds the module, so an earlier entry
    wins over a later one of the same name.

    A constructor receives the edition's product kind (ProductKinds) and
    returns a new module; the caller takes its reference.

    Threads: add during start-up (or in a test), create on the message thread;
    a registry that no longer changes may be read from any thread.
*/
class BuiltInModuleRegistry
{
public:
    enum class Comparison
    {
        exact,  ///< the name must match character for character
        anyCase ///< the name matches ignoring upper and lower case
    };

    using Constructor = std::function<VSTHostProcessor::Ptr (int productKind)>;

    struct Entry
    {
        juce::String name;
        Comparison comparison = Comparison::exact;
        Constructor construct;

        bool matches (const juce::String& candidate) const;
    };

    /** Appends an entry; an empty constructor is refused (false). */
    bool add (const juce::String& name, Comparison comparison, Constructor construct);

    /** A new module for name, or null when no entry matches. */
    VSTHostProcessor::Ptr create (const juce::String& name, int productKind) const;

    /** Whether an entry matches name. */
    bool contains (const juce::String& name) const;

    const std::vector<Entry>& getEntries() const noexcept { return entries; }

private:
    const Entry* find (const juce::String& name) const;

    std::vector<Entry> entries;
};
} // namespace corvane
