/*
 * Tests MidiSchedule, a time-ordered queue of MIDI entries. Adding a note-on removes later
 * note-offs of the same channel and key. When it cancels any, it also inserts a note-off at its
 * own time just ahead of itself. takeDue moves the entries due by a given time into a caller's
 * vector, earliest first and only as far as the vector's spare capacity allows. A schedule built
 * with a size limit drops extra entries and counts them. The helpers print entries as short
 * strings, so whole schedules compare as string vectors.
 */
#include "Song/MidiSchedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane
{
namespace
{
// Formats an entry as "time kind channel/value". The value is the wheel position for pitch-wheel
// messages and the note number otherwise, so a channel-1 note-off of key 53 at 500 reads "500 off
// 1/53".
std::string describe (const MidiSchedule::Entry& e)
{
    const auto& m = e.message;
    // With JUCE's default arguments, a note-on of velocity 0 fails isNoteOn and passes isNoteOff,
    // so it prints as "off".
    std::string kind = m.isNoteOn() ? "on" : m.isNoteOff() ? "off" : m.isPitchWheel() ? "wheel" : "other";
    const int value = m.isPitchWheel() ? m.getPitchWheelValue() : m.getNoteNumber();
    return std::to_string (e.time) + " " + kind + " " + std::to_string (m.getChannel()) + "/" + std::to_string (value);
}

std::vector<std::string> describe (const std::vector<MidiSchedule::Entry>& entries)
{
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back (describe (e));
    return out;
}
} // namespace

TEST (MidiSchedule, NoteOnCancelsLaterNoteOffsOfItsKeyAndPutsOneAheadOfItself)
{
    MidiSchedule s;
    s.add (0, juce::MidiMessage::noteOn (1, 53, (juce::uint8) 100));
    s.add (970, juce::MidiMessage::noteOff (1, 53));
    s.add (970, juce::MidiMessage::noteOff (2, 53)); // another channel: kept
    s.add (980, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0)); // a note-off in note-on form, another key: kept

    // The key struck again at 500 (event position), its note-on strummed to 505.
    s.add (500, juce::MidiMessage::noteOff (1, 53));
    // This note-on removes the channel-1 note-off of key 53 at 970 but keeps the earlier one at
    // 500. It then adds a note-off at 505 ahead of itself, which is why "505 off" comes before
    // "505 on".
    s.add (505, juce::MidiMessage::noteOn (1, 53, (juce::uint8) 90));

    // The channel-2 note-off and the velocity-0 note-on of key 60 stay, in time order.
    const std::vector<std::string> expected {
        "0 on 1/53", "500 off 1/53", "505 off 1/53", "505 on 1/53", "970 off 2/53", "980 off 1/60",
    };
    EXPECT_EQ (describe (s.getEntries()), expected);

    // A note-on with nothing to cancel adds only itself.
    s.add (2000, juce::MidiMessage::noteOn (1, 70, (juce::uint8) 90));
    EXPECT_EQ (describe (s.getEntries().back()), "2000 on 1/70");
    // Six entries from above plus the lone note-on, with no note-off added for it.
    EXPECT_EQ (s.size(), 7);
}

TEST (MidiSchedule, TakeDueMovesTheEarliestFirstWithinTheCallersRoom)
{
    MidiSchedule s;
    s.add (31, juce::MidiMessage::noteOn (1, 41, (juce::uint8) 100));
    s.addPitchWheel (10, juce::MidiMessage::pitchWheel (1, 9000));
    s.add (10, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100));
    s.add (30, juce::MidiMessage::noteOff (1, 40));

    std::vector<MidiSchedule::Entry> out;
    // With one entry already in the vector, a capacity of 2 leaves room for exactly one more, so
    // takeDue hands over one entry and stops.
    out.reserve (2);
    out.push_back ({ -1, juce::MidiMessage::allNotesOff (1) }); // the caller's earlier entries stay

    EXPECT_EQ (s.takeDue (30, out), 1); // room for one
    // Of the two entries at 10, the pitch wheel, added first, leaves first. The caller's entry at
    // index 0 is untouched.
    EXPECT_EQ (describe (out[1]), "10 wheel 1/9000");

    out.clear();
    out.reserve (8);
    // An entry at exactly 30 counts as due; the note-on at 31 stays behind.
    EXPECT_EQ (s.takeDue (30, out), 2);
    EXPECT_EQ (describe (out), (std::vector<std::string> { "10 on 1/40", "30 off 1/40" }));
    EXPECT_EQ (s.takeDue (30, out), 0);
    EXPECT_EQ (s.size(), 1);
}

TEST (MidiSchedule, FullScheduleDropsAndCounts)
{
    // Once three entries are held, each later add is dropped rather than displacing an entry, so
    // the last one kept has time 2.
    MidiSchedule s (3);
    for (int i = 0; i < 5; ++i)
        s.addPitchWheel (i, juce::MidiMessage::pitchWheel (1, 8192 + i));

    EXPECT_EQ (s.size(), 3);
    EXPECT_EQ (s.getNumDropped(), 2u);
    EXPECT_EQ (s.getEntries().back().time, 2);

    s.clear();
    EXPECT_EQ (s.size(), 0);
}
} // namespace corvane
