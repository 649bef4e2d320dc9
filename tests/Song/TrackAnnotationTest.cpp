/*
 * Tests the track annotators. RootAnnotator gives the first event of each group the group's chord
 * and clears the rest. annotateTrack runs the grip, finger and root steps in that order, and a
 * node pool too small makes a step return false with the track unchanged. runsOf and
 * expectSoundAnnotation check what any annotated track must show: groups that start at 0 and count
 * up, runs whose fretted notes fit within four frets, and fingers that rise with the fret. Tracks
 * come from the test builders, and snapshots compare whole tracks before and after a step.
 */
#include "Song/AnnotationTracks.h"
#include "Song/FingerAnnotator.h"
#include "Song/GlobalGripAnnotator.h"
#include "Song/RootAnnotator.h"
#include "Song/TrackAnnotation.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace corvane
{
namespace
{
using test::barMarker;
using test::beat;
using test::snapshotOf;
using test::trackOf;

/** A note on string 0 of the guitar (open E, 40) sounding the pitch. */
test::StringFret sounding (int pitch)
{
    // The fret is the distance from the open string: C (48) lands on fret 8.
    return { 0, pitch - 40 };
}

// MIDI pitches; modulo 12 they give the roots the tests expect, such as A = 57, and 57 % 12 = 9.
constexpr int C = 48, E = 52, G = 55, A = 57;

TEST (RootAnnotatorTest, EachGroupsBeatsTakeTheChordOfTheWholeGroup)
{
    auto track = trackOf ({ barMarker (0), beat (100, { sounding (C), sounding (E) }), beat (200, { sounding (G) }),
                            beat (300, { sounding (A) }), beat (400, { sounding (C + 12), sounding (E + 12) }) });
    // Events 0 to 2 form group 0, and events 3 and 4 form group 1.
    test::setGroups (*track, { 0, 0, 0, 1, 1 });
    track->events[0].chordKind = 0x44; // a bar marker's time signature

    EXPECT_TRUE (RootAnnotator().annotate (*track, false));

    // Group 0 starts with the bar marker, which keeps its kind 0x44 and root 0. Group 1's first
    // event gets root 9 (A), and the remaining events of each group are zeroed.
    const std::vector<std::pair<int, int>> expected { { 0, 0x44 }, { 0, 0 }, { 0, 0 }, { 9, 10 }, { 9, 10 } };
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (track->events[i].chordRoot, expected[i].first) << "event " << i;
        EXPECT_EQ (track->events[i].chordKind, expected[i].second) << "event " << i;
    }

    // The merged chords are copies of each group's first event, roots included.
    ASSERT_EQ (track->chords.size(), 2u);
    EXPECT_EQ (track->chords[0].chordKind, 0x44);
    EXPECT_EQ (track->chords[1].chordRoot, 9);
    EXPECT_EQ (track->chords[1].chordKind, 10);
}

TEST (RootAnnotatorTest, ABarMarkerStartingAGroupKeepsItsFirstNotesRoot)
{
    // The marker carries a note at fret 12 on string 0, which is pitch 52, so its own root is 52 %
    // 12 = 4.
    auto marker = barMarker (0);
    marker.notes.push_back (test::tabNote (0, E - 40));
    marker.chordKind = 0x34;
    auto track = trackOf ({ marker, beat (100, { sounding (C) }), beat (200, { sounding (G) }) });

    EXPECT_TRUE (RootAnnotator().annotate (*track, true));
    EXPECT_EQ (track->events[0].chordRoot, 4);
    EXPECT_EQ (track->events[0].chordKind, 0x34);
    for (int i = 1; i < 3; ++i)
    {
        EXPECT_EQ (track->events[(std::size_t) i].chordRoot, 0);
        EXPECT_EQ (track->events[(std::size_t) i].chordKind, 0);
    }

    // A group starting with a beat: the chord's root replaces its first note's.
    auto beatFirst = trackOf ({ beat (0, { sounding (E) }), beat (100, { sounding (C) }), beat (200, { sounding (G) }) });
    EXPECT_TRUE (RootAnnotator().annotate (*beatFirst, true));
    // The group E, C, G gives root 0, which replaces the 4 of the leading E.
    EXPECT_EQ (beatFirst->events[0].chordRoot, 0);
}

/** Runs of equal group numbers, as index ranges. */
std::vector<std::pair<std::size_t, std::size_t>> runsOf (const Track& track)
{
    // Each run is an inclusive [first, last] index pair: groups 0, 0, 1 give {0, 1} and {2, 2}.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < track.events.size(); ++i)
    {
        // A new run opens at index 0 or wherever the group changes; otherwise the open run is
        // extended.
        if (i == 0 || track.events[i].group != track.events[i - 1].group)
            runs.push_back ({ i, i });
        runs.back().second = i;
    }
    return runs;
}

/** What annotation must give any playable track. */
void expectSoundAnnotation (const Track& track)
{
    ASSERT_FALSE (track.events.empty());
    EXPECT_EQ (track.events.front().group, 0);
    for (std::size_t i = 1; i < track.events.size(); ++i)
    {
        // Adding 256 before the modulo keeps the step non-negative and lets group 255 be followed
        // by 0 as a step of 1.
        const int step = (track.events[i].group - track.events[i - 1].group + 256) % 256;
        EXPECT_TRUE (step == 0 || step == 1) << "event " << i << " was not given a group";
    }

    for (auto [first, last] : runsOf (track))
    {
        // These are sentinels: a run of only open strings leaves highest - lowest at -1001, which
        // passes.
        int lowest = 1000, highest = -1;
        for (auto i = first; i <= last; ++i)
        {
            for (const auto& n : track.events[i].notes)
            {
                // Open strings need no finger and do not count toward the span.
                if (n.fret == 0)
                    continue;
                lowest = std::min (lowest, (int) n.fret);
                highest = std::max (highest, (int) n.fret);
            }
        }
        EXPECT_LE (highest - lowest, 3) << "events " << first << ".." << last;
    }

    for (std::size_t i = 0; i < track.events.size(); ++i)
    {
        const auto& notes = track.events[i].notes;
        for (const auto& n : notes)
        {
            EXPECT_LE (n.finger, 4) << "event " << i;
            if (n.fret == 0)
            {
                EXPECT_EQ (n.finger, 0) << "open string, event " << i;
                continue;
            }
            // The start state covers events 0 and 1 and the goal state the
            // last event, with the empty hand: those notes get no finger.
            if (i < 2 || i + 1 == track.events.size())
            {
                EXPECT_EQ (n.finger, 0) << "event " << i;
                continue;
            }
            EXPECT_GE (n.finger, 1) << "fretted note, event " << i;

            // Within one chord the fingers follow the frets.
            for (const auto& other : notes)
            {
                // The comparison is strict only for higher frets, so two notes at the same fret
                // may share a finger, as a barre does.
                if (other.fret > n.fret)
                {
                    EXPECT_GT (other.finger, n.finger) << "event " << i;
                }
            }
        }
    }
}

TEST (TrackAnnotationTest, RealMaterialIsGroupedAndFingered)
{
    struct Case
    {
        const char* what;
        Track::Ptr track;
        std::size_t events, leastRuns;
    };
    // events is the exact count each builder must produce, and leastRuns is a floor on the number
    // of groups.
    const Case cases[] = {
        { "64-bar bass line", test::bassLine(), 320, 20 },
        { "guitar progression with barre chords", test::guitarProgression(), 200, 20 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_EQ (c.track->events.size(), c.events);
        // Every group is set to 255 first, so any event the annotation skips fails the group-step
        // check.
        for (auto& e : c.track->events)
            e.group = 255;

        ASSERT_TRUE (annotateTrack (*c.track));
        expectSoundAnnotation (*c.track);
        EXPECT_GE (runsOf (*c.track).size(), c.leastRuns);
        EXPECT_FALSE (c.track->chords.empty());
    }

    // An E-shape barre at fret 3 (the progression's first chord): one finger
    // across the three notes at the barre fret.
    auto guitar = test::guitarProgression();
    ASSERT_TRUE (annotateTrack (*guitar));
    // Notes 0, 4 and 5 of event 2 are the three at the barre fret, so they must share one finger.
    const auto& eShape = guitar->events[2].notes;
    ASSERT_EQ (eShape.size(), 6u);
    EXPECT_EQ (eShape[0].finger, eShape[4].finger);
    EXPECT_EQ (eShape[0].finger, eShape[5].finger);
}

TEST (TrackAnnotationTest, RunsGripThenFingerThenRootAndKeepsWhatItMade)
{
    auto viaTrack = test::guitarProgression();
    ASSERT_TRUE (annotateTrack (*viaTrack));

    auto stepByStep = test::guitarProgression();
    // Running each step alone, in the same order, must give the same snapshot as annotateTrack.
    ASSERT_TRUE (GlobalGripAnnotator().annotate (*stepByStep, true));
    ASSERT_TRUE (FingerAnnotator().annotate (*stepByStep, true));
    ASSERT_TRUE (RootAnnotator().annotate (*stepByStep, true));
    EXPECT_EQ (snapshotOf (*viaTrack), snapshotOf (*stepByStep));

    // The order matters on this track: fingers and roots read the groups.
    auto rootsFirst = test::guitarProgression();
    // The return values are not asserted here; only the final snapshot is compared.
    RootAnnotator().annotate (*rootsFirst, true);
    FingerAnnotator().annotate (*rootsFirst, true);
    GlobalGripAnnotator().annotate (*rootsFirst, true);
    EXPECT_NE (snapshotOf (*viaTrack), snapshotOf (*rootsFirst));

    const auto once = snapshotOf (*viaTrack);
    // A second run on the already annotated track is expected to change nothing.
    ASSERT_TRUE (annotateTrack (*viaTrack));
    EXPECT_EQ (snapshotOf (*viaTrack), once) << "a second annotation changes nothing";
}

TEST (TrackAnnotationTest, ATrackOfKindNineKeepsItsFingers)
{
    for (int kind : { 9, 0 })
    {
        SCOPED_TRACE (testing::Message() << "track kind " << kind);
        auto track = test::guitarProgression();
        // settings[0] holds the track kind; only kind 9 is expected to keep the existing fingers.
        track->settings[0] = (std::int16_t) kind;
        for (auto& e : track->events)
            for (auto& n : e.notes)
                n.finger = 7; // outside 1..4, so keeping existing fingers does not stop the step

        ASSERT_TRUE (annotateTrack (*track));
        bool allSeven = true;
        for (const auto& e : track->events)
            for (const auto& n : e.notes)
                allSeven = allSeven && n.finger == 7;
        EXPECT_EQ (allSeven, kind == 9);
        // Grouping and roots still run for both kinds.
        EXPECT_NE (track->events[2].group, 255);
        EXPECT_NE (track->events[3].chordKind, 99);
    }
}

/** 3,000 events of single notes and chords spread over the neck. */
Track::Ptr longTrack()
{
    std::vector<TrackEvent> events;
    for (int i = 0; i < 3000; ++i)
    {
        // Every fifth event is a bar marker. Of the rest, multiples of 3 are two-note chords at
        // one fret and the others are single notes. For example, i = 3 gives strings 3 and 5 at
        // fret 5, and i = 1 gives string 1 at fret 7.
        if (i % 5 == 0)
            events.push_back (barMarker (i * 100));
        else if (i % 3 == 0)
            events.push_back (beat (i * 100, { { i % 4, 2 + i % 9 }, { i % 4 + 2, 2 + i % 9 } }));
        else
            events.push_back (beat (i * 100, { { i % 6, (i * 7) % 13 } }));
    }
    return trackOf (std::move (events));
}

TEST (TrackAnnotationTest, AnExhaustedNodePoolNeitherCrashesNorHalfWrites)
{
    auto grip = longTrack();
    for (auto& e : grip->events)
        e.group = 255;
    const auto before = snapshotOf (*grip);
    // With a pool of 1000 the grip step cannot finish this 3,000-event track, so it must return
    // false and leave every event as it was.
    EXPECT_FALSE (GlobalGripAnnotator (1000).annotate (*grip, false));
    EXPECT_EQ (snapshotOf (*grip), before);

    auto finger = longTrack();
    // The finger case starts from an already grouped track, so only the finger step can fail.
    ASSERT_TRUE (GlobalGripAnnotator().annotate (*finger, false));
    for (auto& e : finger->events)
        for (auto& n : e.notes)
            n.finger = 9;
    const auto grouped = snapshotOf (*finger);
    EXPECT_FALSE (FingerAnnotator (1000).annotate (*finger, false));
    EXPECT_EQ (snapshotOf (*finger), grouped);

    // With the full pool the same track annotates.
    auto full = longTrack();
    ASSERT_TRUE (annotateTrack (*full));
    expectSoundAnnotation (*full);
}
} // namespace
} // namespace corvane
