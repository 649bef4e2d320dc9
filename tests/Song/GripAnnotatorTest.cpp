/*
 * Checks GlobalGripAnnotator::annotate, which assigns each event a group number so that each group
 * is a run of events one hand position can play. It then rebuilds track->chords with one entry per
 * run that holds notes, carrying the run's distinct notes. Events 0 and 1 form the start group 0
 * and the last event takes the goal's group. The tests cover the reach of the four-fret window,
 * chords that clash with a run, keeping preset groups and the refusal of seven-string tunings.
 */
#include "Song/AnnotationTracks.h"
#include "Song/GlobalGripAnnotator.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
using test::barMarker;
using test::beat;
using test::groupsOf;
using test::snapshotOf;
using test::trackOf;
using test::trackOfBeats;

TEST (GripAnnotatorTest, ShortTracksGetTheStartAndGoalGroups)
{
    // Events 0 and 1 belong to the start state; the last event always gets the goal's group.
    const std::vector<std::vector<int>> expected { {}, { 0 }, { 0, 1 }, { 0, 0, 1 } };
    for (int count = 0; count < (int) expected.size(); ++count)
    {
        SCOPED_TRACE (testing::Message() << count << " events");
        auto track = trackOfBeats (count);
        // The preset value 200 must be overwritten, because the keep flag is false.
        for (auto& e : track->events)
            e.group = 200;
        ASSERT_TRUE (GlobalGripAnnotator().annotate (*track, false));
        EXPECT_EQ (groupsOf (*track), expected[(std::size_t) count]);
    }

    auto three = trackOfBeats (3);
    ASSERT_TRUE (GlobalGripAnnotator().annotate (*three, false));
    ASSERT_EQ (three->chords.size(), 2u);
    EXPECT_EQ (three->chords[0].position, 0) << "the first run starts at the bar marker";
    EXPECT_EQ (three->chords[0].kind, 3);
    EXPECT_EQ (three->chords[1].position, 200);

    auto empty = trackOfBeats (0);
    // A stale chord entry on an empty track must be removed.
    empty->chords.push_back (beat (5, { { 0, 1 } }));
    ASSERT_TRUE (GlobalGripAnnotator().annotate (*empty, false));
    EXPECT_TRUE (empty->chords.empty());
}

TEST (GripAnnotatorTest, AMelodyWithinTheWindowIsOneRun)
{
    auto track = trackOf ({ barMarker (0), beat (100), beat (200, { { 0, 3 } }), beat (300, { { 0, 5 } }),
                            beat (400, { { 0, 3 } }), barMarker (500) });
    ASSERT_TRUE (GlobalGripAnnotator().annotate (*track, false));
    // Frets 3, 5 and 3 on string 0 fit one window, so events 2 to 4 form run 1 and the closing bar
    // marker takes the goal group 2.
    EXPECT_EQ (groupsOf (*track), (std::vector<int> { 0, 0, 1, 1, 1, 2 }));

    ASSERT_EQ (track->chords.size(), 1u) << "runs without notes make no chord";
    EXPECT_EQ (track->chords[0].position, 200);
    EXPECT_EQ (track->chords[0].notes.size(), 2u) << "the run's distinct notes 3 and 5";
}

TEST (GripAnnotatorTest, ANoteJoinsARunOnlyInsideTheHandsReach)
{
    struct Case
    {
        int firstFret, secondFret;
        bool joins;
    };
    // The window spans the base fret and the three frets above it. After 5, fret 8 is 5 + 3. Fret
    // 2 moves the base down to 2, and 5 is still 2 + 3. Fret 1 would leave 5 four frets above the
    // base.
    const Case cases[] = {
        { 5, 8, true },  // top of the window
        { 5, 9, false }, // four above
        { 5, 2, true },  // three below: the hand moves down
        { 5, 1, false }, // four below
        { 0, 12, true }, // an open string does not fix the position
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.firstFret << " then " << c.secondFret);
        auto track = trackOf ({ barMarker (0), beat (100), beat (200, { { 0, c.firstFret } }),
                                beat (300, { { 1, c.secondFret } }), barMarker (400) });
        ASSERT_TRUE (GlobalGripAnnotator().annotate (*track, false));
        // A note that does not join gets its own group, which pushes the bar marker's group from 2
        // to 3.
        EXPECT_EQ (groupsOf (*track), c.joins ? (std::vector<int> { 0, 0, 1, 1, 2 }) : (std::vector<int> { 0, 0, 1, 2, 3 }));
    }
}

TEST (GripAnnotatorTest, AChordSplitsARunThatHoldsTwoFretsOnItsString)
{
    // The run already holds frets 3 and 5 on string 0. A chord that also uses string 0 breaks the
    // run, while a chord on strings 1 and 2 at fret 5 joins it.
    auto track = trackOf ({ barMarker (0), beat (100), beat (200, { { 0, 3 } }), beat (300, { { 0, 5 } }),
                            beat (400, { { 0, 3 }, { 1, 5 } }), barMarker (500) });
    ASSERT_TRUE (GlobalGripAnnotator().annotate (*track, false));
    EXPECT_EQ (groupsOf (*track), (std::vector<int> { 0, 0, 1, 1, 2, 3 }));

    auto agreeing = trackOf ({ barMarker (0), beat (100), beat (200, { { 0, 3 } }), beat (300, { { 0, 5 } }),
                               beat (400, { { 1, 5 }, { 2, 5 } }), barMarker (500) });
    ASSERT_TRUE (GlobalGripAnnotator().annotate (*agreeing, false));
    EXPECT_EQ (groupsOf (*agreeing), (std::vector<int> { 0, 0, 1, 1, 1, 2 }));
}

TEST (GripAnnotatorTest, KeepExistingLeavesGroupsButRebuildsTheChords)
{
    auto track = trackOfBeats (6, { { 1, 5 } });
    // With the keep flag set, the preset groups survive. The stale chord is replaced by three
    // entries, as many as the distinct preset groups 0, 3 and 7.
    const std::vector<int> preset { 0, 0, 3, 3, 7, 7 };
    for (std::size_t i = 0; i < preset.size(); ++i)
        track->events[i].group = (std::uint8_t) preset[i];
    track->chords.push_back (beat (1, { { 0, 1 } }));

    ASSERT_TRUE (GlobalGripAnnotator().annotate (*track, true));
    EXPECT_EQ (groupsOf (*track), preset);
    ASSERT_EQ (track->chords.size(), 3u);
    EXPECT_EQ (track->chords[1].position, 200);

    ASSERT_TRUE (GlobalGripAnnotator().annotate (*track, false));
    // Without the keep flag, the groups are searched again and differ from the preset.
    EXPECT_NE (groupsOf (*track), preset);

    // Groups 0 and 255 are not kept: the track is searched.
    auto unannotated = trackOfBeats (3);
    for (auto& e : unannotated->events)
        e.group = 255;
    ASSERT_TRUE (GlobalGripAnnotator().annotate (*unannotated, true));
    // The result matches what a fresh 3-event track gets.
    EXPECT_EQ (groupsOf (*unannotated), (std::vector<int> { 0, 0, 1 }));
}

TEST (GripAnnotatorTest, ASevenStringTuningIsRefusedUntouched)
{
    auto track = trackOfBeats (5);
    track->tuning.setStringCount (7);
    for (auto& e : track->events)
        e.group = 255;
    const auto before = snapshotOf (*track);

    // Seven strings are refused, and the groups stay at 255.
    EXPECT_FALSE (GlobalGripAnnotator().annotate (*track, false));
    EXPECT_EQ (snapshotOf (*track), before);
}
} // namespace
} // namespace corvane
