/*
 * Checks FingerAnnotator::annotate, which reads the hand groups stored on a track's events (set
 * here by setGroups) and writes a finger number into each note. It also fills the fingers of
 * track->chords. The tests cover keeping existing fingers, how the first two events are handled,
 * notes the chosen hand cannot hold, a barre shape and the refusal of seven-string tunings. A last
 * test checks fingeringCost, which scores the move from one HandGrid state to the next.
 */
#include "Song/AnnotationTracks.h"
#include "Song/FingerAnnotator.h"
#include "Song/HandGrid.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
using test::barMarker;
using test::beat;
using test::setGroups;
using test::snapshotOf;
using test::trackOf;

// Lists fingers in note order, so the expected vectors follow the order in which the notes were
// added to the event.
std::vector<int> fingersOf (const TrackEvent& e)
{
    std::vector<int> fingers;
    for (const auto& n : e.notes)
        fingers.push_back (n.finger);
    return fingers;
}

TEST (FingerAnnotatorTest, KeepExistingLeavesAFingeredTrackAlone)
{
    auto track = trackOf ({ barMarker (0), beat (100), beat (200, { { 0, 5 }, { 1, 7 } }), beat (300, { { 2, 6 } }), barMarker (400) });
    setGroups (*track, { 0, 0, 1, 2, 3 });
    // One note already carries a finger, so with the keep flag set, annotate must leave the whole
    // track exactly as it was.
    track->events[2].notes[1].finger = 3;
    const auto before = snapshotOf (*track);

    ASSERT_TRUE (FingerAnnotator().annotate (*track, true));
    EXPECT_EQ (snapshotOf (*track), before);

    // Equal costs leave the choice among the fingerings to the heap, so only
    // the shape of the answer is fixed: two fingers rising with the frets.
    ASSERT_TRUE (FingerAnnotator().annotate (*track, false));
    const auto chord = fingersOf (track->events[2]);
    ASSERT_EQ (chord.size(), 2u);
    EXPECT_GE (chord[0], 1);
    EXPECT_GT (chord[1], chord[0]);
    EXPECT_LE (chord[1], 4);
    EXPECT_GE (track->events[3].notes[0].finger, 1);
    // The track has two chord entries. The first one must hold the same fingers as event 2.
    ASSERT_EQ (track->chords.size(), 2u);
    EXPECT_EQ (fingersOf (track->chords[0]), chord) << "the chord list carries the new fingers";
}

TEST (FingerAnnotatorTest, TheFirstTwoEventsAreFingeredOnlyThroughALaterStateOfTheirGroup)
{
    // Three single notes on string 0 at fret 5, closed by a bar marker. Only the grouping differs
    // between the two runs below.
    const auto make = [] { return trackOf ({ beat (0, { { 0, 5 } }), beat (100, { { 0, 5 } }), beat (200, { { 0, 5 } }), barMarker (300) }); };

    auto own = make();
    // Events 0 and 1 are alone in group 0, so no later state fingers them and they stay at 0.
    // Event 2 has its own group and does get a finger.
    setGroups (*own, { 0, 0, 1, 2 });
    ASSERT_TRUE (FingerAnnotator().annotate (*own, false));
    EXPECT_EQ (fingersOf (own->events[0]), std::vector<int> { 0 });
    EXPECT_EQ (fingersOf (own->events[1]), std::vector<int> { 0 });
    EXPECT_GE (own->events[2].notes[0].finger, 1);

    auto shared = make();
    // Here event 2 shares group 0 with the first two events, so all three receive event 2's
    // finger.
    setGroups (*shared, { 0, 0, 0, 1 });
    ASSERT_TRUE (FingerAnnotator().annotate (*shared, false));
    const int finger = shared->events[2].notes[0].finger;
    EXPECT_GE (finger, 1);
    EXPECT_LE (finger, 4);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (fingersOf (shared->events[(std::size_t) i]), std::vector<int> { finger }) << "event " << i;
}

TEST (FingerAnnotatorTest, NotesTheChosenHandDoesNotHoldGetNoFinger)
{
    // Group 1's hand holds event 2 only: event 3 would need a fifth finger,
    // event 4 lies above the hand's four frets.
    auto track = trackOf ({ barMarker (0), barMarker (100), beat (200, { { 0, 5 }, { 5, 5 }, { 3, 0 } }),
                            beat (300, { { 1, 6 }, { 2, 7 }, { 4, 8 } }), beat (400, { { 1, 10 } }), barMarker (500) });
    // Events 2 to 4 share group 1. Each finger is preset to 9, so any 0 in the results proves that
    // annotate cleared the note.
    setGroups (*track, { 0, 0, 1, 1, 1, 2 });
    for (auto& e : track->events)
        for (auto& n : e.notes)
            n.finger = 9;

    ASSERT_TRUE (FingerAnnotator().annotate (*track, false));
    const auto held = fingersOf (track->events[2]);
    EXPECT_GE (held[0], 1);
    // Strings 0 and 5 sit at fret 5 with string 3 open between them, so they need two separate
    // fingers on adjacent numbers.
    EXPECT_EQ (held[1], held[0] + 1) << "no barre over the open string";
    EXPECT_EQ (held[2], 0) << "the open string gets 0";
    EXPECT_EQ (fingersOf (track->events[3]), (std::vector<int> { 0, 0, 0 })) << "inside the frets, cells hold no finger";
    EXPECT_EQ (fingersOf (track->events[4]), (std::vector<int> { 0 })) << "outside the hand's frets";
}

TEST (FingerAnnotatorTest, ABarreShapeIsFingeredWithOneFingerAcrossItsFret)
{
    auto track = trackOf ({ barMarker (0), barMarker (100),
                            beat (200, { { 0, 5 }, { 1, 7 }, { 2, 7 }, { 3, 6 }, { 4, 5 }, { 5, 5 } }), barMarker (300) });
    setGroups (*track, { 0, 0, 1, 2 });
    ASSERT_TRUE (FingerAnnotator().annotate (*track, false));
    // Strings 0, 4 and 5 at fret 5 share finger 1 as a barre. String 3 at fret 6 takes finger 2,
    // and strings 1 and 2 at fret 7 take fingers 3 and 4.
    EXPECT_EQ (fingersOf (track->events[2]), (std::vector<int> { 1, 3, 4, 2, 1, 1 }));
}

TEST (FingerAnnotatorTest, ASevenStringTuningIsRefusedUntouched)
{
    auto track = trackOf ({ barMarker (0), beat (100), beat (200, { { 0, 5 } }), barMarker (300) });
    setGroups (*track, { 0, 0, 1, 2 });
    track->tuning.setStringCount (7);
    const auto before = snapshotOf (*track);
    // annotate returns false and the snapshot shows nothing was written.
    EXPECT_FALSE (FingerAnnotator().annotate (*track, false));
    EXPECT_EQ (snapshotOf (*track), before);
}

// One cell of a HandGrid, given as string, column and the finger number to store there.
struct Held
{
    int string, column, finger;
};

// Builds a hand at baseFret with the listed cells set to their fingers. The barre fields keep
// their default values.
HandGrid fingered (int baseFret, std::initializer_list<Held> cells)
{
    HandGrid hand;
    hand.baseFret = baseFret;
    for (const auto& c : cells)
        hand.cell (c.string, c.column) = (std::uint8_t) c.finger;
    return hand;
}

// Puts the finger in column 1 on all HandGrid::numStrings strings and records column 1 and that
// finger as the barre.
HandGrid barre (int baseFret, int finger)
{
    HandGrid hand;
    hand.baseFret = baseFret;
    for (int s = 0; s < HandGrid::numStrings; ++s)
        hand.cell (s, 1) = (std::uint8_t) finger;
    hand.barreColumn = 1;
    hand.barreFinger = (std::uint8_t) finger;
    return hand;
}

TEST (FingerAnnotatorTest, FingeringCostOfMovesAndBarres)
{
    const auto fourFingers = [] (int base) { return fingered (base, { { 0, 1, 1 }, { 1, 2, 2 }, { 2, 3, 3 }, { 3, 4, 4 } }); };
    const auto twoFingers = fingered (5, { { 0, 1, 1 }, { 1, 2, 2 } });

    struct Case
    {
        const char* what;
        HandGrid from, to;
        float cost; // 0.1 + position move (at most 1) + 2 per finger that moves or is unused + barre term
    };
    // Worked costs: empty hands give 0.1 + 0 + 4 unused fingers * 2 = 8.1. The two-finger shape
    // left in place gives 0.1 + 2 unused * 2 = 4.1. The four-finger shape moved one fret gives 0.1
    // + 1 + 4 moved * 2 = 9.1. A barre moved from fret 5 to fret 7 still adds only 1 for the move,
    // because the move term is capped.
    const Case cases[] = {
        { "shape without barre up one fret", fourFingers (5), fourFingers (6), 9.1f },
        { "two-finger shape in place", twoFingers, twoFingers, 4.1f },
        { "empty hands", HandGrid {}, HandGrid {}, 8.1f },
        { "same barre", barre (5, 1), barre (5, 1), 6.1f },
        { "same barre finger elsewhere", barre (5, 1), barre (7, 1), 0.1f + 1 + 8 + 1 },
        { "another barre finger", barre (5, 1), barre (5, 2), 0.1f + 1 + 8 + 2 },
        { "barre up a fret on the next finger", barre (5, 1), barre (6, 2), 0.1f + 0 + 8 + 0 },
        { "barre let go, its finger stays at its fret", barre (5, 1), fingered (5, { { 0, 1, 1 } }), 0.1f + 0 + 8 + 1 },
        { "barre let go, its finger moves", barre (5, 1), fingered (6, { { 0, 1, 1 } }), 0.1f + 1 + 8 + 2 },
        { "barre made where its finger was", fingered (5, { { 0, 1, 1 } }), barre (5, 1), 0.1f + 0 + 8 + 1 },
        { "barre made, its finger was elsewhere", fingered (6, { { 0, 1, 1 } }), barre (5, 1), 0.1f + 1 + 8 + 2 },
    };

    // The tolerance absorbs float rounding in the sums.
    for (const auto& c : cases)
        EXPECT_NEAR (fingeringCost (c.from, c.to), c.cost, 1.0e-5f) << c.what;
}
} // namespace
} // namespace corvane
