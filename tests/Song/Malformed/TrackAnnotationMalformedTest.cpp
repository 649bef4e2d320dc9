/*
 * Checks that hand placement and fingering cope with notes whose string or fret lies outside what
 * a hand can hold. HandGrid is tested directly: it must refuse such notes and leave its state
 * unchanged. annotateTrack, GlobalGripAnnotator and FingerAnnotator then run on tracks that mix
 * bad and playable notes. The tests check group numbering and that bad notes get finger 0 while
 * their neighbours are still fingered.
 */
#include "Song/AnnotationTracks.h"
#include "Song/FingerAnnotator.h"
#include "Song/GlobalGripAnnotator.h"
#include "Song/HandGrid.h"
#include "Song/TrackAnnotation.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
using test::barMarker;
using test::beat;
using test::groupsOf;
using test::StringFret;
using test::trackOf;

// Tab files carry any byte as a note's string and fret.
const StringFret badNotes[] = { { 6, 3 }, { 7, 3 }, { 200, 3 }, { 255, 3 }, { 0, 128 }, { 0, 200 }, { 0, 255 }, { 5, 255 } };

TEST (TrackAnnotationMalformedTest, AHandRefusesNotesOutsideItsGrid)
{
    for (auto [string, fret] : badNotes)
    {
        SCOPED_TRACE (testing::Message() << "string " << string << " fret " << fret);
        HandGrid hand;
        // Placing at fret 126 first gives the hand a state that each refusal must leave intact.
        ASSERT_TRUE (hand.place (1, 126));
        const auto before = hand;

        EXPECT_FALSE (hand.place (string, fret));
        EXPECT_FALSE (hand.tryAddNote (string, fret));
        EXPECT_FALSE (hand.addConsistentNote (string, fret));
        EXPECT_FALSE (hand.addEvent (beat (0, { { string, fret } })));
        // An event pairing the holdable note (2, 127) with a bad one is refused as a whole.
        EXPECT_FALSE (hand.addEventNotes (beat (0, { { 2, 127 }, { string, fret } })));
        EXPECT_EQ (hand, before) << "a refused event leaves the hand as it was";
    }

    HandGrid top;
    EXPECT_TRUE (top.place (0, 127)) << "fret 127 stays a fret the hand can hold";
    EXPECT_EQ (top.baseFret, 127);
    // With base fret 127, column 4 reads 130, a fret past 127 without wrapping.
    EXPECT_EQ (top.fretOfColumn (4), 130) << "frets above the position do not wrap";
    EXPECT_TRUE (top.place (1, 124)) << "the hand moves down from 127";
    EXPECT_EQ (top.baseFret, 124);
}

TEST (TrackAnnotationMalformedTest, BadNotesGetNoFingerAndEndTheirRuns)
{
    // Each bad note sits between playable ones; fret 127 still places.
    std::vector<TrackEvent> events { barMarker (0), beat (100, { { 0, 3 } }) };
    // From 300 onwards, events are 100 apart, and each bad note gets a triple: good, bad, then
    // mixed with the bad note second.
    int position = 200;
    for (auto [string, fret] : badNotes)
    {
        events.push_back (beat (position += 100, { { 1, 5 } }));
        events.push_back (beat (position += 100, { { string, fret } }));
        events.push_back (beat (position += 100, { { 2, 5 }, { string, fret }, { 3, 6 } }));
    }
    // A final fret-127 note followed by two bar markers, so it is the third event from the end.
    events.push_back (beat (position += 100, { { 4, 127 } }));
    events.push_back (barMarker (position += 100));
    events.push_back (barMarker (position += 100));
    auto track = trackOf (std::move (events));

    ASSERT_TRUE (annotateTrack (*track));

    const auto count = track->events.size();
    for (std::size_t i = 1; i < count; ++i)
    {
        // Groups are compared modulo 256 so a wrap from 255 to 0 counts as a step of 1; a group
        // may repeat or rise by one, never skip or fall.
        const int step = (track->events[i].group - track->events[i - 1].group + 256) % 256;
        EXPECT_TRUE (step == 0 || step == 1) << "event " << i;
    }

    // i starts at 2, the first good event, after the bar marker and the beat at 100.
    for (std::size_t i = 2; i + 3 < count; i += 3)
    {
        SCOPED_TRACE (testing::Message() << "event " << i);
        const auto& good = track->events[i];
        const auto& bad = track->events[i + 1];
        const auto& mixed = track->events[i + 2];
        EXPECT_NE (good.group, bad.group) << "the run ends before an unplaceable note";
        EXPECT_EQ (bad.notes[0].finger, 0);
        // notes[1] is the bad note of the mixed event.
        EXPECT_EQ (mixed.notes[1].finger, 0);
        EXPECT_GE (good.notes[0].finger, 1);
    }

    const auto& top = track->events[count - 3];
    EXPECT_GE (top.notes[0].finger, 1) << "fret 127";
    EXPECT_LE (top.notes[0].finger, 4);
}

TEST (TrackAnnotationMalformedTest, ARunStartingAtABadNoteTakesTheFallbackState)
{
    auto track = trackOf ({ barMarker (0), beat (100), beat (200, { { 0, 3 } }), beat (300, { { 7, 3 } }),
                            beat (400, { { 0, 5 } }), barMarker (500) });
    ASSERT_TRUE (GlobalGripAnnotator().annotate (*track, false));
    // The bad note at 300 opens group 2, the note at 400 joins it, and the closing marker is group
    // 3.
    EXPECT_EQ (groupsOf (*track), (std::vector<int> { 0, 0, 1, 2, 2, 3 }));
}

TEST (TrackAnnotationMalformedTest, ABadEventIsLeftOutOfItsGroupsHand)
{
    // Grouped by hand as a file might: the bad event shares group 1.
    auto track = trackOf ({ barMarker (0), barMarker (100), beat (200, { { 0, 5 } }), beat (300, { { 255, 200 }, { 1, 6 } }),
                            beat (400, { { 1, 7 } }), barMarker (500) });
    // Groups set as a file might set them, putting the bad event at 300 in group 1 with its
    // neighbours.
    test::setGroups (*track, { 0, 0, 1, 1, 1, 2 });

    ASSERT_TRUE (FingerAnnotator().annotate (*track, false));
    const auto& bad = track->events[3].notes;
    EXPECT_EQ (bad[0].finger, 0);
    EXPECT_EQ (bad[1].finger, 0) << "the whole event stays out of the hand";
    EXPECT_GE (track->events[2].notes[0].finger, 1);
    // The fret-7 note gets a higher finger than the fret-5 note in the same hand.
    EXPECT_GT (track->events[4].notes[0].finger, track->events[2].notes[0].finger);
}
} // namespace
} // namespace corvane
