/*
 * Keeps MIDI entries sorted by time in a vector capped at a fixed size. insert places each entry
 * after others of equal time. add first removes a struck key's later note-offs, and takeDue moves
 * the due prefix into the caller's vector.
 */
#include "Song/MidiSchedule.h"

#include <algorithm>

namespace corvane
{
MidiSchedule::MidiSchedule (int capacityToReserve)
    : capacity (std::max (1, capacityToReserve))
{
    // Reserving the full capacity means no insert below the cap reallocates.
    entries.reserve ((size_t) capacity);
}

void MidiSchedule::insert (int time, const juce::MidiMessage& message) noexcept
{
    if ((int) entries.size() >= capacity)
    {
        ++dropped;
        return;
    }

    // upper_bound lands after entries of equal time, which keeps messages of one time in the order
    // added.
    const auto at = std::upper_bound (entries.begin(), entries.end(), time, [] (int t, const Entry& e) { return t < e.time; });
    entries.insert (at, Entry { time, message });
}

void MidiSchedule::add (int time, const juce::MidiMessage& message) noexcept
{
    if (message.isNoteOn())
    {
        const int channel = message.getChannel();
        const int note = message.getNoteNumber();
        const auto isLaterNoteOff = [&] (const Entry& e) {
            return e.time > time && e.message.isNoteOff() && e.message.getChannel() == channel && e.message.getNoteNumber() == note;
        };

        // Every later note-off of this channel and key is removed. The replacement note-off is
        // inserted before the note-on, so at equal time it plays first. Both inserts count against
        // the capacity.
        const auto firstRemoved = std::remove_if (entries.begin(), entries.end(), isLaterNoteOff);

        if (firstRemoved != entries.end())
        {
            entries.erase (firstRemoved, entries.end());
            insert (time, juce::MidiMessage::noteOff (channel, note));
        }
    }

    insert (time, message);
}

void MidiSchedule::addPitchWheel (int time, const juce::MidiMessage& message) noexcept
{
    insert (time, message);
}

int MidiSchedule::takeDue (int time, std::vector<Entry>& out) noexcept
{
    const auto due = std::upper_bound (entries.begin(), entries.end(), time, [] (int t, const Entry& e) { return t < e.time; });
    const auto room = (std::ptrdiff_t) (out.capacity() - out.size());
    // The count is limited by the room reserved in out. With 5 due and room for 3, 3 move and 2
    // stay. An out with no spare capacity gets nothing.
    const auto taken = std::min (due - entries.begin(), room);

    out.insert (out.end(), entries.begin(), entries.begin() + taken);
    entries.erase (entries.begin(), entries.begin() + taken);
    return (int) taken;
}
} // namespace corvane
