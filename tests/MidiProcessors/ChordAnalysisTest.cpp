/*
 * Tests chord root estimation on pitch masks and the conversion of tab notes into MIDI messages.
 * maskOf() builds a PitchMask and fails the test if any add is refused. Root cases give the pitch
 * class 0–11 of the estimated root, or -1 for an empty mask. Tab cases change one shared Tuning
 * between cases and check the note, note-on state, velocity and channel that come out.
 */
#include "MidiProcessors/ChordAnalysis.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace corvane
{
namespace
{
// Builds a mask from the given notes; each add must succeed, so a bad test note shows at once.
PitchMask maskOf (std::initializer_list<int> notes)
{
    PitchMask mask;
    for (int n : notes)
        EXPECT_TRUE (mask.add (n)) << n;
    return mask;
}
} // namespace

TEST (ChordAnalysis, EstimatesTheRootOfTheLowestSixNotes)
{
    struct Case
    {
        const char* what;
        PitchMask mask;
        int root;
    };
    const Case cases[] = {
        { "C major in root position", maskOf ({ 60, 64, 67 }), 0 },
        { "C major over its third: the bass and the triad tie, the first wins", maskOf ({ 64, 67, 72 }), 0 },
        { "a fourth above the bass moves the root to it", maskOf ({ 48, 53 }), 5 },
        { "a single E", maskOf ({ 40 }), 4 },
        { "a single A", maskOf ({ 45 }), 9 },
        { "nothing", PitchMask(), -1 },
        { "only the lowest six notes count (with the F all seven would give D)", maskOf ({ 40, 45, 50, 55, 59, 64, 65 }), 4 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (estimateChordRoot (c.mask), c.root) << c.what;
}

TEST (ChordAnalysis, TabNoteMessages)
{
    // Two strings, open on 40 and 120; the second lets fret 10 overflow past 127.
    Tuning tuning;
    tuning.setStringCount (2);
    tuning.setRawOpenNote (0, 40);
    tuning.setRawOpenNote (1, 120);
    // A const view of the same tuning, so the transpose and offset set in the loop reach each
    // message.
    const Tuning& shared = tuning;

    struct Case
    {
        const char* what;
        int string, fret, velocity, transpose, extra;
        int note;
        bool on;
        int outVelocity;
    };
    // The note is open + fret + transpose + extra: 40 + 3 + 2 + 1 = 46, and 120 + 10 = 130 wraps
    // to 2. Velocity is capped at 127, and a velocity of 0 gives a note-off.
    const Case cases[] = {
        { "fret 3 on a string tuned to 40", 0, 3, 100, 0, 0, 43, true, 100 },
        { "transpose 2 and extra offset 1", 0, 3, 100, 2, 1, 46, true, 100 },
        { "120 + fret 10 wraps", 1, 10, 90, 0, 0, 2, true, 90 },
        { "velocity above 127", 0, 0, 200, 0, 0, 40, true, 127 },
        { "velocity 0 ends the note", 0, 5, 0, 0, 0, 45, false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        tuning.setTranspose ((std::uint8_t) c.transpose);
        tuning.setExtraOffset ((std::uint8_t) c.extra);
        const auto m = makeTabNoteMessage (TabNote { (std::uint8_t) c.string, (std::uint8_t) c.fret, (std::uint8_t) c.velocity }, shared);
        // In every case the message is on channel 1.
        EXPECT_EQ (m.getChannel(), 1);
        EXPECT_EQ (m.getNoteNumber(), c.note);
        EXPECT_EQ (m.isNoteOn(), c.on);
        EXPECT_EQ (m.isNoteOff (false), ! c.on);
        EXPECT_EQ ((int) m.getVelocity(), c.outVelocity);
    }
}
} // namespace corvane
