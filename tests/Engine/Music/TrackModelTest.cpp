/*
 * Tests Track and its events: where insertEvent places markers and beats and how it keeps
 * barIndex, finding an event at or after a position, bar lengths, positions laid out from bar
 * fractions, merging beats into chords, note lengths through ties and held beats, usage per pitch
 * and velocity, event note queries, deep copies and Tuning. Events come from the local event
 * helper, and whole tracks are compared as text from describe, so a failure prints the full order.
 * As the case names and comments use them, kind 1 is a bar marker, 0 a beat and 2 a held beat.
 */
#include "Engine/Music/Track.h"
#include "Engine/TrackBuilder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace corvane
{
namespace
{
using test::makeTrack;

// Only position, kind and notes are set; every other field keeps its TrackEvent default.
TrackEvent event (int position, int kind, std::vector<TabNote> notes = {})
{
    TrackEvent e;
    e.position = position;
    e.kind = kind;
    e.notes = std::move (notes);
    return e;
}

/** "kind@position" for every event, and the bar index as "position:index". */
std::string describe (const Track& t)
{
    // For a marker at 0 and a beat with notes at 10 this gives "1@0 0@10n | 0:0": each event's
    // kind and position, "n" when it has notes, then each barIndex entry as position and event
    // index.
    std::ostringstream s;
    for (const auto& e : t.events)
        s << e.kind << "@" << e.position << (e.notes.empty() ? "" : "n") << " ";
    s << "|";
    for (const auto& [position, index] : t.barIndex)
        s << " " << position << ":" << index;
    return s.str();
}
} // namespace

TEST (TrackModel, InsertEventCases)
{
    struct Case
    {
        const char* name;
        std::vector<TrackEvent> inserts;
        std::string expected;
    };
    // The expected strings show the rules: a beat or held beat at a position already holding a
    // beat replaces it, and the later one's notes are kept; a beat at a marker's position goes
    // after the marker; a marker goes after markers and before beats at its position; barIndex
    // maps each marker's position to its event index, renumbered when an earlier marker shifts
    // later ones, and for two markers at one position it keeps the later index.
    const Case cases[] = {
        { "beat replaces beat", { event (0, 1), event (10, 0), event (10, 0, { { 1, 2 } }) }, "1@0 0@10n | 0:0" },
        { "held beat replaces beat", { event (10, 0), event (10, 2) }, "2@10 |" },
        { "beat at a marker goes after it", { event (0, 1), event (0, 0) }, "1@0 0@0 | 0:0" },
        { "marker before markers shifts them", { event (10, 1), event (20, 1), event (5, 1) }, "1@5 1@10 1@20 | 5:0 10:1 20:2" },
        { "marker at a beat keeps the beat", { event (0, 1), event (10, 0, { { 0, 3 } }), event (10, 1) }, "1@0 1@10 0@10n | 0:0 10:1" },
        { "marker goes after markers, before beats", { event (10, 1), event (10, 0), event (10, 1) }, "1@10 1@10 0@10 | 10:1" },
        { "beats of equal position keep their order after markers", { event (10, 2), event (10, 1), event (20, 0) }, "1@10 2@10 0@20 | 10:0" },
        { "out of order comes back sorted", { event (30, 0), event (10, 1), event (20, 0) }, "1@10 0@20 0@30 | 10:0" },
    };

    for (const auto& c : cases)
    {
        Track t;
        for (const auto& e : c.inserts)
            t.insertEvent (e);
        EXPECT_EQ (describe (t), c.expected) << c.name;
    }
}

TEST (TrackModel, IndexOfEventAtOrAfter)
{
    Track empty;
    // An empty track answers 0, which is also its event count.
    EXPECT_EQ (empty.indexOfEventAtOrAfter (5, true, true), 0);

    // Past the last event the answer is the event count, 4. From 0, clearing the first flag moves
    // past the marker at index 0 to index 1; from 11, clearing the second flag moves past the held
    // beat at 20 to the beat at 30.
    auto t = makeTrack ({ { 0, 1 }, { 10, 0 }, { 20, 2 }, { 30, 0 } });
    EXPECT_EQ (t->indexOfEventAtOrAfter (31, true, true), 4);
    EXPECT_EQ (t->indexOfEventAtOrAfter (0, false, false), 1);
    EXPECT_EQ (t->indexOfEventAtOrAfter (0, true, false), 0);
    EXPECT_EQ (t->indexOfEventAtOrAfter (11, false, true), 2);
    EXPECT_EQ (t->indexOfEventAtOrAfter (11, false, false), 3);
}

TEST (TrackModel, BarLengthCases)
{
    // 0:bar 100  1:beat 150  2:bar 300  3:beat 350  4:beat 420
    auto t = makeTrack ({ { 100, 1 }, { 150, 0 }, { 300, 1 }, { 350, 0 }, { 420, 0 } });
    auto noMarkerFirst = makeTrack ({ { 50, 0 }, { 300, 1 } });
    auto noMarkers = makeTrack ({ { 50, 0 }, { 300, 0 } });

    // Markers at 100 and 300 give 200 for both index 0 and the beat at index 1; the marker at 300
    // has no marker after it, so its bar runs to the last event at 420, giving 120, and index 5,
    // past the end, gives 0. In noMarkerFirst the beat at 50 precedes every marker, so its length
    // is the next marker's position 300, not 300 − 50; a track without markers gives 0.
    EXPECT_EQ (t->barLength (0), 200);
    EXPECT_EQ (t->barLength (1), 200);
    EXPECT_EQ (t->barLength (2), 120); // no next marker: up to the last event
    EXPECT_EQ (t->barLength (4), 120);
    EXPECT_EQ (t->barLength (-1), 100); // no previous marker: the next marker's position
    EXPECT_EQ (t->barLength (5), 0);
    EXPECT_EQ (noMarkerFirst->barLength (0), 300);
    EXPECT_EQ (noMarkers->barLength (0), 0);
}

TEST (TrackModel, LayoutPositionsRoundsInTheBar)
{
    auto t = makeTrack ({ { 0, 1 }, { 0, 0 }, { 0, 0 }, { 1000, 1 }, { 0, 0 }, { 1333, 0 } });
    t->events[1].barFraction = 0.25f;
    t->events[2].barFraction = 0.0006f;  // 0.6 ms rounds up
    t->events[4].barFraction = 1.0f / 3.0f;
    t->events[5].barFraction = 1.0f;     // the last event: bar length is up to itself
    // The first bar runs from 0 to the marker at 1000; the second has no next marker, so it ends
    // at the last event, giving 333. Position is bar start plus fraction times bar length,
    // rounded: 0.25 × 1000 = 250, 0.0006 × 1000 = 0.6 gives 1, 1000 + 333 / 3 = 1111, and 1000 +
    // 333 × 1 = 1333.
    t->layoutPositions();

    EXPECT_EQ (t->events[1].position, 250);
    EXPECT_EQ (t->events[2].position, 1);
    EXPECT_EQ (t->events[4].position, 1111);
    EXPECT_EQ (t->events[5].position, 1333);
}

TEST (TrackModel, BuildChordListMergesRunsOfOneGroup)
{
    Track t;
    const std::pair<int, std::vector<TabNote>> beats[] = {
        { 1, { { 0, 3 }, { 1, 5 } } },
        { 1, { { 1, 5 }, { 2, 5 } } }, // (1,5) already held
        { 2, {} },                     // a run without notes adds nothing
        { 3, { { 0, 0 } } },
        { 1, { { 0, 3 } } },           // group 1 again: a new run
    };
    // Positions go 10, 20, 30, 40, 50, one per beat in order.
    int position = 0;
    for (const auto& [group, notes] : beats)
    {
        auto e = event (position += 10, 0, notes);
        e.group = (std::uint8_t) group;
        t.insertEvent (e);
    }
    t.buildChordList();

    // Group 1's first run yields one chord at 10 whose notes are (0,3), (1,5) and (2,5), with the
    // repeated (1,5) kept once; group 2 has no notes and yields no chord; group 3 yields the
    // second chord; group 1 at 50 starts the third.
    ASSERT_EQ (t.chords.size(), 3u);
    EXPECT_EQ (t.chords[0].kind, 3);
    EXPECT_EQ (t.chords[0].position, 10);
    ASSERT_EQ (t.chords[0].notes.size(), 3u);
    EXPECT_EQ (t.chords[0].notes[2].string, 2);
    EXPECT_EQ (t.chords[1].group, 3);
    EXPECT_EQ (t.chords[2].position, 50);

    t.buildChordList();
    EXPECT_EQ (t.chords.size(), 3u) << "rebuilding replaces the list";
}

TEST (TrackModel, NoteLengthCases)
{
    const TabNote plain { 0, 5 };
    TabNote tiedOnce { 0, 5 };
    tiedOnce.tieCount = 1;
    TabNote tiedTwice { 0, 5 };
    tiedTwice.tieCount = 2;

    // 0:beat 0  1:bar 100  2:held 200  3:beat 300 (note tied once)  4:beat 500  5:bar 700
    Track t;
    // noteLength takes the note and the index of the event it starts on, and returns an end
    // position minus the start position of that event.
    t.insertEvent (event (0, 0, { tiedOnce }));
    t.insertEvent (event (100, 1));
    t.insertEvent (event (200, 2));
    t.insertEvent (event (300, 0, { tiedOnce }));
    t.insertEvent (event (500, 0));
    t.insertEvent (event (700, 1));

    EXPECT_EQ (t.noteLength (plain, 0), 200);      // bar markers do not end a note
    EXPECT_EQ (t.noteLength (tiedOnce, 0), 300);   // through the held beat to the next beat
    EXPECT_EQ (t.noteLength (tiedTwice, 0), 500);  // into beat 3, whose note ties to 500
    EXPECT_EQ (t.noteLength (plain, 4), 200);      // only markers follow: the last one ends it
    EXPECT_EQ (t.noteLength (tiedTwice, 3), 400);  // a tie past the end runs to the last event
    EXPECT_EQ (t.noteLength (plain, 5), 0);        // nothing later: the last event itself
    EXPECT_EQ (t.noteLength (plain, 9), 0);

    Track heldAtEnd;
    heldAtEnd.insertEvent (event (0, 0, { tiedOnce }));
    heldAtEnd.insertEvent (event (250, 2));
    EXPECT_EQ (heldAtEnd.noteLength (tiedOnce, 0), 250); // held beat with nothing after it
}

TEST (TrackModel, LongTieChainIsFollowedWithoutRecursion)
{
    constexpr int count = 100000;
    TabNote tied { 1, 2 };
    tied.tieCount = 1;

    Track t;
    t.events.reserve (count);
    // 100000 events each holding the same note tied once, so the chain from event 0 passes through
    // every event and ends at the last one, 999990; reserving first keeps the vector from
    // reallocating while it grows.
    for (int i = 0; i < count; ++i)
        t.insertEvent (event (i * 10, 0, { tied }));

    EXPECT_EQ (t.noteLength (tied, 0), (count - 1) * 10);
}

TEST (TrackModel, CollectNoteUsageKeepsTheLongestPerPitchAndVelocity)
{
    Track t;
    TabNote soft { 0, 2, 40 };
    TabNote loud { 0, 2, 100 };
    // String 0 fret 2 is pitch 42 and string 1 open is pitch 45 under the default tuning. The soft
    // note sounds 100 from 0 and 300 from 100 to 400, so 300 is kept; loud sounds 300; the soft 45
    // sounds from 400 to 450, giving 50.
    t.insertEvent (event (0, 0, { soft }));
    t.insertEvent (event (100, 0, { soft, loud }));
    t.insertEvent (event (400, 0, { TabNote { 1, 0, 40 } }));
    t.insertEvent (event (450, 0));

    std::map<std::pair<int, int>, int> usage;
    t.collectNoteUsage (usage);

    const std::map<std::pair<int, int>, int> expected { { { 42, 40 }, 300 }, { { 42, 100 }, 300 }, { { 45, 40 }, 50 } };
    EXPECT_EQ (usage, expected);
}

TEST (TrackModel, EventNoteQueries)
{
    // Default guitar tuning: string 0 fret 3 = G (43), string 1 fret 2 = B (47), string 2 open = D (50).
    auto e = event (0, 0, { { 0, 3 }, { 1, 2 }, { 2, 0 } });

    // The pitch classes are 43 % 12 = 7, 47 % 12 = 11 and 50 % 12 = 2. From root 7, a major third
    // (11) and a fifth (2) are present, while a minor third (10) and a minor seventh (5) are not.
    EXPECT_TRUE (e.hasPitchClass (7));
    EXPECT_FALSE (e.hasPitchClass (0));
    EXPECT_TRUE (e.hasMajorThird (7));
    EXPECT_FALSE (e.hasMinorThird (7));
    EXPECT_TRUE (e.hasFifth (7));
    EXPECT_FALSE (e.hasMinorSeventh (7));

    std::uint8_t found = 99;
    // hasInterval adds the interval to the root class modulo 12: 7 + 10 = 17 gives class 5, which
    // is absent; 2 − 7 = −5 gives class 7, which is present.
    EXPECT_FALSE (e.hasInterval (7, 10, found));
    EXPECT_EQ (found, 5) << "the class asked for is written even when it is missing";
    EXPECT_TRUE (e.hasInterval (2, -7, found));
    EXPECT_EQ (found, 7);

    EXPECT_EQ (e.lowestPitch(), 43);
    // An event without notes reports 0 as its lowest pitch.
    EXPECT_EQ (event (0, 0).lowestPitch(), 0);
    EXPECT_TRUE (e.hasNote (1, 2));
    EXPECT_FALSE (e.hasNote (1, 3));

    // String 1 already holds a note and is refused; string 6 is taken and string 7 refused,
    // leaving four notes.
    EXPECT_FALSE (e.addNoteOnFreeString (TabNote { 1, 7 }));
    EXPECT_TRUE (e.addNoteOnFreeString (TabNote { 6, 1 }));
    EXPECT_FALSE (e.addNoteOnFreeString (TabNote { 7, 1 }));
    EXPECT_EQ (e.notes.size(), 4u);

    // An event with no notes counts as marked; with notes it is marked only once one of them has a
    // non-zero state.
    EXPECT_TRUE (event (0, 0).hasMarkedNote());
    EXPECT_FALSE (e.hasMarkedNote());
    e.notes[2].state = 1;
    EXPECT_TRUE (e.hasMarkedNote());
}

TEST (TrackModel, CopiesAreDeepAndFreshEventsHaveTheirDefaults)
{
    TrackEvent fresh;
    EXPECT_EQ (fresh.kind, 1);
    EXPECT_EQ (fresh.key, 255);
    EXPECT_EQ (fresh.tuning, Tuning (ProductKinds::guitar));

    TabNote note { 2, 4 };
    note.bends = std::map<int, int> { { 0, 0 }, { 6, 2 } };
    auto e = event (0, 0, { note });
    // Changing the copy's bend map leaves the original's value at 2, so the test expects copying
    // an event to copy each note's bends rather than share them.
    auto copy = e;
    (*copy.notes[0].bends)[6] = 9;
    EXPECT_EQ (e.notes[0].bends->at (6), 2);
}

TEST (TrackModel, TuningOperations)
{
    const Tuning guitar (ProductKinds::guitar);
    const Tuning none;

    EXPECT_EQ (none.noteSpan(), 1);
    EXPECT_EQ (guitar.noteSpan(), 24);
    EXPECT_EQ (guitar.highestOpenNote(), 64);
    EXPECT_EQ (none.highestOpenNote(), 0);

    struct Case
    {
        int pitch, string, fret;
    };
    // Each pitch goes to the highest string whose open note does not exceed it, with the fret as
    // the difference: 44 stays on string 0 at fret 4 because string 1 opens at 45, 58 is string 3
    // fret 3, and 39, below the lowest open 40, gives string 0 fret 0.
    const Case cases[] = { { 39, 0, 0 }, { 40, 0, 0 }, { 44, 0, 4 }, { 45, 1, 0 }, { 58, 3, 3 }, { 64, 5, 0 }, { 80, 5, 16 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (guitar.stringForPitch (c.pitch), c.string) << c.pitch;
        EXPECT_EQ (guitar.fretForPitch (c.pitch), c.fret) << c.pitch;
    }
    EXPECT_EQ (none.stringForPitch (50), 0);

    // Three notes make a three-string tuning; slots past the list continue in steps of 5, so slot
    // 3 is 46 and slot 6 is 61. An empty list gives the default guitar tuning, and nine notes are
    // cut to seven strings.
    const auto three = Tuning::fromNoteList ({ 30, 36, 41 });
    EXPECT_EQ (three.getStringCount(), 3);
    EXPECT_EQ (three.getRawOpenNote (2), 41);
    EXPECT_EQ (three.getRawOpenNote (3), 46) << "a missing slot is the previous + 5";
    EXPECT_EQ (three.getRawOpenNote (6), 61);
    EXPECT_EQ (three.getTranspose(), 0);

    const auto empty = Tuning::fromNoteList ({});
    EXPECT_EQ (empty.getStringCount(), 6);
    EXPECT_EQ (empty.getBytes(), guitar.getBytes());

    EXPECT_EQ (Tuning::fromNoteList ({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }).getStringCount(), 7);

    auto bass = Tuning::bassDefault();
    EXPECT_EQ (bass.getStringCount(), 4);
    EXPECT_EQ (bass.getRawOpenNote (0), 28);
    bass.setTranspose (2);
    bass.setExtraOffset (5);
    // octaveUp returns a copy with the fourth string's open note at 55 that keeps the transpose of
    // 2.
    const auto up = bass.octaveUp();
    EXPECT_EQ (up.getRawOpenNote (3), 55);
    EXPECT_EQ (up.getTranspose(), 2);
    EXPECT_EQ (up.getExtraOffset(), 0) << "copies clear the extra offset";
}
} // namespace corvane
