/*
 * Checks HandGrid, a hand position made of baseFret and a cell grid of strings by columns. Column
 * 0 holds open strings, and column c from 1 to 4 is fret baseFret + c - 1. Notes enter through
 * place, addEvent, addEventNotes, addConsistentNote or tryAddNote, which may move the base within
 * the four-fret window or refuse the note and leave the grid unchanged. After normalise,
 * enumerateFingerings appends finger assignments, with barreColumn and barreFinger set when one
 * finger covers a column.
 */
#include "Song/AnnotationTracks.h"
#include "Song/HandGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace corvane
{
namespace
{
using test::beat;
using test::StringFret;

/** A hand holding the notes, placed one after the other. */
HandGrid handWith (std::initializer_list<StringFret> notes)
{
    // Places the notes in order and fails the test for any note that does not fit.
    HandGrid hand;
    for (auto [s, f] : notes)
        EXPECT_TRUE (hand.place (s, f)) << "string " << s << " fret " << f;
    return hand;
}

/** The frets the hand holds on a string, open as 0. */
std::vector<int> fretsOn (const HandGrid& hand, int string)
{
    // Scans every column of the string and reports its fret, so an open string reports 0.
    std::vector<int> frets;
    for (int c = 0; c < HandGrid::numColumns; ++c)
        if (hand.cell (string, c) != HandGrid::empty)
            frets.push_back (hand.fretOfColumn (c));
    return frets;
}

TEST (HandGridTest, ShiftMovesTheHandUnlessHeldColumnsWouldFallOff)
{
    struct Case
    {
        int heldColumn, frets;
        bool accepted;
        int baseAfter;
    };
    // shift (n) lowers the base by n and moves the held columns up by n. Base 5 with column 3
    // (fret 7) shifted by -2 becomes base 7 with the note in column 1. A column pushed to 0 or
    // above 4 refuses the shift.
    const Case cases[] = {
        { 3, -2, true, 7 },  // up two: the note at fret 7 lands in column 1
        { 2, -2, false, 5 }, // column 2 would fall off the low side
        { 2, 0, true, 5 },
        { 1, 3, true, 2 },   // down three: the note at fret 5 lands in column 4
        { 2, 3, false, 5 },  // columns 2..4 would fall off the high side
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "column " << c.heldColumn << " shift " << c.frets);
        HandGrid hand;
        hand.baseFret = 5;
        hand.cell (2, 0) = HandGrid::held; // the open column never moves
        hand.cell (1, c.heldColumn) = HandGrid::held;
        // The fret is recorded before the shift, so an accepted shift must keep the note on that
        // same fret.
        const int heldFret = hand.fretOfColumn (c.heldColumn);
        const auto before = hand;

        EXPECT_EQ (hand.shift (c.frets), c.accepted);
        EXPECT_EQ (hand.baseFret, c.baseAfter);
        if (c.accepted)
            EXPECT_EQ (fretsOn (hand, 1), std::vector<int> { heldFret });
        else
            EXPECT_EQ (hand, before);
        EXPECT_EQ (fretsOn (hand, 2), std::vector<int> { 0 });
    }
}

TEST (HandGridTest, PlaceFollowsTheFourFretWindow)
{
    struct Case
    {
        const char* what;
        std::vector<StringFret> before;
        StringFret note;
        bool placed;
        int baseAfter;
    };
    // Example: with frets 5 and 8 held, fret 4 would need base 4, which would push fret 8 into
    // column 5, so it is refused. Strings run from 0 to 5 and frets up to 127.
    const Case cases[] = {
        { "open string", {}, { 2, 0 }, true, 0 },
        { "first fret sets the position", {}, { 1, 5 }, true, 5 },
        { "inside the window", { { 0, 5 } }, { 1, 8 }, true, 5 },
        { "three below moves the hand down", { { 0, 5 }, { 1, 6 } }, { 2, 3 }, true, 3 },
        { "one below moves the hand down", { { 0, 5 }, { 1, 7 } }, { 2, 4 }, true, 4 },
        { "below, held frets would not fit", { { 0, 5 }, { 1, 8 } }, { 2, 4 }, false, 5 },
        { "four below", { { 0, 5 } }, { 1, 1 }, false, 5 },
        { "above the window", { { 0, 5 } }, { 1, 9 }, false, 5 },
        { "just above a moved-down hand", { { 0, 5 }, { 1, 3 } }, { 2, 7 }, false, 3 },
        { "string 6", {}, { 6, 3 }, false, 0 },
        { "string -1", {}, { -1, 3 }, false, 0 },
        { "fret 128", {}, { 0, 128 }, false, 0 },
        { "fret 127", {}, { 0, 127 }, true, 127 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HandGrid hand;
        for (auto [s, f] : c.before)
            ASSERT_TRUE (hand.place (s, f));
        const auto before = hand;

        EXPECT_EQ (hand.place (c.note.first, c.note.second), c.placed);
        EXPECT_EQ (hand.baseFret, c.baseAfter);
        if (! c.placed)
        {
            EXPECT_EQ (hand, before);
            continue;
        }
        const auto frets = fretsOn (hand, c.note.first);
        EXPECT_NE (std::find (frets.begin(), frets.end(), c.note.second), frets.end());
        for (auto [s, f] : c.before) // held notes keep their frets when the hand moves
        {
            const auto held = fretsOn (hand, s);
            EXPECT_NE (std::find (held.begin(), held.end(), f), held.end()) << "string " << s;
        }
    }
}

TEST (HandGridTest, ConflictsCountExtraCellsPerString)
{
    // Frets 3, 4 and 5 on string 0 fill three cells, which is two more than one. Adding column 2
    // to the open string 2 makes a third extra cell.
    auto hand = handWith ({ { 0, 3 }, { 0, 4 }, { 0, 5 }, { 1, 4 }, { 2, 0 } });
    EXPECT_EQ (hand.conflicts(), 2);
    hand.cell (2, 2) = HandGrid::held;
    EXPECT_EQ (hand.conflicts(), 3);
}

TEST (HandGridTest, ConsistentNotesAgreeWithTheHeldStrings)
{
    auto hand = handWith ({ { 2, 0 }, { 1, 5 } });
    hand.normalise();

    // After normalise, a string that is already held accepts only its own fret or open state.
    // String 3 is free and takes fret 6. String 9 is out of range.
    EXPECT_FALSE (hand.addConsistentNote (2, 3)) << "fret on a string held open";
    EXPECT_FALSE (hand.addConsistentNote (1, 6)) << "second fret on a string";
    EXPECT_TRUE (hand.addConsistentNote (2, 0));
    EXPECT_TRUE (hand.addConsistentNote (1, 5));
    EXPECT_TRUE (hand.addConsistentNote (3, 6));
    EXPECT_FALSE (hand.addConsistentNote (9, 6));
}

TEST (HandGridTest, AddEventLetsSingleNotesStackButChordsMustAgree)
{
    // While the hand is fresh, single notes stack on one string. An empty beat is also accepted.
    HandGrid hand;
    ASSERT_TRUE (hand.addEvent (beat (0, { { 0, 3 } })));
    ASSERT_TRUE (hand.addEvent (beat (0, { { 0, 5 } })));
    EXPECT_TRUE (hand.fresh);
    EXPECT_EQ (fretsOn (hand, 0), (std::vector<int> { 3, 5 }));
    EXPECT_TRUE (hand.addEvent (beat (0)));

    const auto melody = hand;
    // A refused chord leaves the hand equal to its state before.
    EXPECT_FALSE (hand.addEvent (beat (0, { { 0, 5 }, { 1, 5 } }))) << "chord against two frets on string 0";
    EXPECT_EQ (hand, melody);

    // Once the hand accepts a chord it is no longer fresh, and any later single note must match
    // the strings it holds.
    EXPECT_TRUE (hand.addEvent (beat (0, { { 1, 5 }, { 2, 5 } })));
    EXPECT_FALSE (hand.fresh);
    const auto withChord = hand;
    EXPECT_FALSE (hand.addEvent (beat (0, { { 1, 6 } }))) << "a single note once the hand holds a chord";
    EXPECT_EQ (hand, withChord);
    EXPECT_TRUE (hand.addEvent (beat (0, { { 1, 5 } })));

    HandGrid crowded;
    for (int fret : { 3, 4, 5 })
        ASSERT_TRUE (crowded.addEvent (beat (0, { { 0, fret } })));
    // Three cells on string 0 give two conflicts. That is enough to refuse a chord but not a
    // single note while the hand is fresh.
    ASSERT_EQ (crowded.conflicts(), 2);
    EXPECT_FALSE (crowded.addEvent (beat (0, { { 3, 5 }, { 4, 5 } }))) << "more than one conflict refuses a chord";
    EXPECT_TRUE (crowded.addEvent (beat (0, { { 3, 5 } }))) << "a fresh hand still takes single notes";
}

TEST (HandGridTest, AddEventNotesRestoresTheHandWhenANoteDoesNotFit)
{
    HandGrid hand;
    ASSERT_TRUE (hand.addEventNotes (beat (0, { { 0, 5 }, { 1, 7 } })));
    const auto before = hand;
    // Fret 6 fits the window of base 5 but fret 9 does not. The hand comes back without the fret 6
    // note as well.
    EXPECT_FALSE (hand.addEventNotes (beat (0, { { 2, 6 }, { 3, 9 } })));
    EXPECT_EQ (hand, before);
}

TEST (HandGridTest, TryAddNoteRefusesANoteThatNeedsAFifthFinger)
{
    // Column 1 cannot be a barre over the open string 3, so it needs two fingers.
    auto hand = handWith ({ { 0, 5 }, { 5, 5 }, { 3, 0 }, { 1, 6 } });
    // Column 1 takes two fingers, string 1 at fret 6 takes a third and fret 7 takes the fourth, so
    // fret 8 would need a fifth. With the barre, column 1 needs only one finger, which leaves room
    // for fret 8.
    EXPECT_TRUE (hand.tryAddNote (2, 7)) << "four fingers";
    EXPECT_FALSE (hand.tryAddNote (4, 8)) << "a fifth finger";

    auto barre = handWith ({ { 0, 5 }, { 5, 5 }, { 1, 6 }, { 2, 7 } });
    EXPECT_TRUE (barre.tryAddNote (4, 8)) << "with a barre one finger holds column 1";
}

// Normalises first, then collects every fingering that starts at finger 1. The last argument
// decides whether alternatives are listed.
std::vector<HandGrid> fingeringsOf (HandGrid hand, bool alternatives)
{
    hand.normalise();
    std::vector<HandGrid> out;
    EXPECT_TRUE (hand.enumerateFingerings (1, out, true, alternatives));
    return out;
}

TEST (HandGridTest, TwoNotesAtOneFretGiveABarreAndATwoFingerFingering)
{
    // Strings 2 and 3 at fret 5 both land in column 1. They can take finger 1 on both as a barre,
    // or fingers 1 and 2 without one.
    const auto all = fingeringsOf (handWith ({ { 2, 5 }, { 3, 5 } }), true);
    ASSERT_FALSE (all.empty());

    std::set<std::pair<int, int>> distinct;
    for (const auto& h : all)
    {
        distinct.insert ({ h.cell (2, 1), h.cell (3, 1) });
        if (h.cell (2, 1) == h.cell (3, 1))
            EXPECT_EQ (h.barreColumn, 1);
        else
            EXPECT_EQ (h.barreColumn, 0);
    }
    EXPECT_EQ (distinct, (std::set<std::pair<int, int>> { { 1, 1 }, { 1, 2 } }));
    EXPECT_EQ (all.front().barreColumn, 0) << "the fingering without the barre comes first";
    EXPECT_EQ (all.back().barreColumn, 1);

    const auto noAlternatives = fingeringsOf (handWith ({ { 2, 5 }, { 3, 5 } }), false);
    ASSERT_EQ (noAlternatives.size(), 1u);
    // Without alternatives, only the barre on finger 1 is produced.
    EXPECT_EQ (noAlternatives.front().barreColumn, 1);
    EXPECT_EQ (noAlternatives.front().barreFinger, 1);
}

TEST (HandGridTest, NoBarreOverAStringHeldBehindIt)
{
    struct Case
    {
        const char* what;
        std::vector<StringFret> notes;
        bool barre;
    };
    // Judging by these cases, a barre is refused when a higher-numbered string is open or held at
    // a lower fret, and allowed when the open string has a lower number. An empty string 3 inside
    // the barre does not block it.
    const Case cases[] = {
        { "open string above the barre", { { 2, 5 }, { 3, 5 }, { 4, 0 } }, false },
        { "open string below the barre", { { 2, 5 }, { 3, 5 }, { 0, 0 } }, true },
        { "lower fret on a string above", { { 1, 6 }, { 2, 6 }, { 4, 5 } }, false },
        { "three notes at one fret", { { 1, 5 }, { 2, 5 }, { 4, 5 } }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HandGrid hand;
        for (auto [s, f] : c.notes)
            ASSERT_TRUE (hand.place (s, f));
        const auto all = fingeringsOf (hand, true);
        const bool anyBarre = std::any_of (all.begin(), all.end(), [] (const HandGrid& h) { return h.barreColumn != 0; });
        EXPECT_EQ (anyBarre, c.barre);
    }
}

TEST (HandGridTest, AnEmptyFretBetweenFingersBranchesWithASkippedFinger)
{
    // Fret 5 is in column 1 and fret 7 in column 3. Finger 1 takes column 1, and the upper note
    // may take finger 2, 3 or 4 when fingers are skipped.
    const auto hand = handWith ({ { 0, 5 }, { 1, 7 } });

    std::set<int> upperFingers;
    for (const auto& h : fingeringsOf (hand, true))
    {
        EXPECT_EQ (h.cell (0, 1), 1);
        upperFingers.insert (h.cell (1, 3));
    }
    EXPECT_EQ (upperFingers, (std::set<int> { 2, 3, 4 }));

    const auto plain = fingeringsOf (hand, false);
    ASSERT_EQ (plain.size(), 1u);
    // Without alternatives, the upper note takes the next finger, 2.
    EXPECT_EQ (plain.front().cell (1, 3), 2);
}

TEST (HandGridTest, FingeringRunsOutOfFingersFromALateStartFinger)
{
    auto hand = handWith ({ { 0, 5 }, { 1, 6 }, { 2, 7 } });
    hand.normalise();
    std::vector<HandGrid> out;
    // Three consecutive frets need three fingers. Starting at finger 2 they fit as 2, 3 and 4,
    // while starting at finger 3 runs out and returns false.
    EXPECT_TRUE (hand.enumerateFingerings (2, out, true, false));
    EXPECT_FALSE (hand.enumerateFingerings (3, out, true, false));
    EXPECT_EQ (out.size(), 1u) << "a walk that runs out appends nothing";
}
} // namespace
} // namespace corvane
