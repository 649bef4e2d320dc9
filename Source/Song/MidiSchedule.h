#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace corvane
{
/** MIDI messages waiting for their time (ms): kept in time order, messages
    of one time in the order added.

    A note-on (velocity above 0) cancels the same key's note-offs that are due
    later and, when it cancelled any, puts one note-off at its own time ahead
    of itself, so a key struck again is never cut short by the note-off of
    its earlier strike.

    Fixed capacity, reserved at construction: an add to a full schedule is
    dropped and counted. Owned by the thread that renders (no lock); nothing
    allocates after construction.
*/
class MidiSchedule
{
public:
    struct Entry
    {
        int time = 0;
        juce::MidiMessage message;
    };

    static constexpr int defaultCapacity = 4096;

    explicit MidiSchedule (int capacity = defaultCapacity);

    void add (int time, const juce::MidiMessage& message) noexcept;
    void addPitchWheel (int time, const juce::MidiMessage& message) noexcept;

    /** Moves every message due at or before time, earliest first, to the end
        of out, as far as out's reserved capacity allows (the rest stays for
        the next call); returns how many were moved. */
    int takeDue (int time, std::vector<Entry>& out) noexcept;

    void clear() noexcept { entries.clear(); }

    int size() const noexcept { return (int) entries.size(); }
    int getCapacity() const noexcept { return capacity; }
    std::uint32_t getNumDropped() const noexcept { return dropped; }
    const std::vector<Entry>& getEntries() const noexcept { return entries; }

private:
    void insert (int time, const juce::MidiMessage& message) noexcept;

    std::vector<Entry> entries;
    int capacity;
    std::uint32_t dropped = 0;
};
} // namespace corvane
