/*
 * Checks PitchMask as a 64-bit set in which bit k stands for note 28 + k, so only notes 28 to 91
 * fit. It covers the note-to-bit mapping and its bounds, single adds and lookups, ascending
 * visits, counts, both ends, and keeping the lowest n notes.
 */
#include "Engine/Music/PitchMask.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane
{
TEST (PitchMask, BitKIsNote28PlusK)
{
    // 33 is 28 + 5, so bit 5; 91 is 28 + 63, the top bit, built from a 64-bit one because 1u << 63
    // would shift past a 32-bit unsigned. Notes 27, 92 and -5 lie outside the range and give no
    // bit.
    const struct { int note; std::uint64_t bits; } cases[] = {
        { 28, 1 }, { 33, 1u << 5 }, { 91, std::uint64_t { 1 } << 63 }, { 27, 0 }, { 92, 0 }, { -5, 0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (PitchMask::ofNote (c.note).getBits(), c.bits) << c.note;
        PitchMask mask;
        // add reports whether the note fitted, so an out-of-range note returns false and contains
        // stays false.
        EXPECT_EQ (mask.add (c.note), c.bits != 0) << c.note;
        EXPECT_EQ (mask.contains (c.note), c.bits != 0) << c.note;
    }
}

TEST (PitchMask, NotesAreVisitedAscendingAndTheFirstNAreTheLowest)
{
    PitchMask mask;
    for (int note : { 70, 28, 91, 45, 33 })
        mask.add (note);

    std::vector<int> visited;
    mask.forEachNote ([&] (int note) { visited.push_back (note); });
    EXPECT_EQ (visited, (std::vector<int> { 28, 33, 45, 70, 91 }));

    EXPECT_EQ (mask.size(), 5);
    EXPECT_EQ (mask.lowest(), 28);
    EXPECT_EQ (mask.highest(), 91);
    // Taking 3 keeps 28, 33 and 45; asking for more notes than the mask holds returns all of it,
    // and asking for 0 returns an empty mask.
    EXPECT_EQ (mask.lowestNotes (3), PitchMask::ofNote (28) | PitchMask::ofNote (33) | PitchMask::ofNote (45));
    EXPECT_EQ (mask.lowestNotes (9), mask);
    EXPECT_TRUE (mask.lowestNotes (0).isEmpty());

    mask.remove (28);
    mask.remove (20); // no bit: nothing happens
    EXPECT_EQ (mask.lowest(), 33);
    EXPECT_EQ (mask.size(), 4);

    EXPECT_EQ (PitchMask().lowest(), -1);
    EXPECT_EQ (PitchMask().highest(), -1);
}
} // namespace corvane
