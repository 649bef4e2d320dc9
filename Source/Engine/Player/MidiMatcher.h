#pragma once

#include <cstdint>
#include <vector>

namespace corvane
{
/** What the player matches played MIDI against. The player keeps one
    (a DeferredMidiMatcher) from its construction on; nothing matches yet. */
class MidiMatcher
{
public:
    virtual ~MidiMatcher();
};

/** A matcher that holds its entries (8 bytes each) for a later match.

    Threads: owned by the player; touched only on the thread that makes and
    deletes the player.
*/
class DeferredMidiMatcher : public MidiMatcher
{
public:
    struct Entry
    {
        std::int32_t first = 0;
        std::int32_t second = 0;
    };

    ~DeferredMidiMatcher() override;

    std::vector<Entry> entries;
};
} // namespace corvane
