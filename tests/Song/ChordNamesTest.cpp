#include "Song/AnnotationTracks.h"
#include "Song/ChordNames.h"
#include "Song/KeyFinding.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
using test::barMarker;
using test::trackOf;

constexpr int lowE = 40; // open string 0 of the guitar tuning

/** A beat holding the sounding pitches in order, all on string 0. */
TrackEvent chordOf (std::initializer_list<int> pitches)
{
    TrackEvent e = test::beat (0);
    for (int p : pitches)
        e.notes.push_back (test::tabNote (0, p - lowE));
    return e;
}

// C3 and the pitches above it, by name.
constexpr int C = 48, Db = 49, D = 50, Eb = 51, E = 52, F = 53, Gb = 54, G = 55, Ab = 56, A = 57, Bb = 58, B = 59;

TEST (ChordNamesTest, NamesTheRichestReading)
{
    struct Case
    {
        std::vector<int> pitches;
        const char* name;
        int root, kind;
    };
    const Case cases[] = {
        { { C, E, G }, "C", 0, 0 },
        { { C, E, G, B }, "Cmaj7", 0, 2 },
        { { C, E, G, Bb, D + 12 }, "C9", 0, 3 },
        { { C, E, G, Bb }, "C7", 0, 1 },
        { { C, E, G, A }, "Am7", 9, 11 },    // A m7 (score 4) beats C 6 (score 3)
        { { C, E, G, A, D + 12 }, "C6-9", 0, 5 },
        { { C, E, G, D + 12 }, "Cadd9", 0, 6 },
        { { C, D, G }, "Csus2", 0, 7 },      // ties the G sus4 reading: the lower root wins
        { { C, F, G }, "Csus4", 0, 8 },
        { { C, Eb, G }, "Cm", 0, 10 },
        { { C, Eb, G, Bb }, "Cm7", 0, 11 },
        { { C, Eb, G, A }, "Cm6", 0, 12 },
        { { A, C + 12, E + 12, B + 12 }, "Am9", 9, 13 }, // E sus4 scores less
        { { B, D + 12, F + 12 }, "Ddim", 2, 13 },        // D, F and B all read dim; D is the lowest root
        { { C, Eb, Gb, Bb }, "C7b5", 0, 15 },            // replaces C dim; D# m6 ties and loses
        { { C, E, Ab }, "Caug", 0, 14 },
        { { E, Ab, C + 12 }, "Caug", 0, 14 },
        { { Ab, C + 12, E + 12 }, "Caug", 0, 14 },
        { { C, G }, "C", 0, 0 },
        { { C }, "C", 0, 0 },
        { { C, E }, "C", 0, 0 },       // no reading: the lowest pitch names it
        { { E, C + 12 }, "E", 4, 0 },
        { { A, C + 12 }, "A", 9, 10 }, // ... with its minor third
        { { Db, Db + 12 }, "C#", 1, 0 },
        { {}, "C", 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto event = chordOf ({});
        for (int p : c.pitches)
            event.notes.push_back (test::tabNote (0, p - lowE));
        event.chordRoot = 99;
        event.chordKind = 99;

        EXPECT_EQ (nameChord (event), juce::String (c.name));
        EXPECT_EQ (event.chordRoot, c.root);
        EXPECT_EQ (event.chordKind, c.kind);
    }
}

TEST (ChordNamesTest, PitchClassNames)
{
    const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    for (int pc = 0; pc < 12; ++pc)
        EXPECT_EQ (pitchClassName (pc), juce::String (names[pc]));
    EXPECT_EQ (pitchClassName (12), "?");
    EXPECT_EQ (pitchClassName (-1), "?");
}

Track::Ptr scaleTrack (std::initializer_list<int> pitches)
{
    auto track = trackOf ({ barMarker (0) });
    for (int p : pitches)
    {
        auto e = chordOf ({ p });
        e.position = (int) track->events.size() * 100;
        track->events.push_back (e);
        if (track->events.size() % 4 == 0)
            track->events.push_back (barMarker (e.position + 50));
    }
    return track;
}

TEST (ChordNamesTest, FindKeyWritesTheTonicIntoEveryBarMarker)
{
    struct Case
    {
        const char* what;
        Track::Ptr track;
        int key;
    };
    const Case cases[] = {
        { "no notes", trackOf ({ barMarker (0), barMarker (100) }), 0 },
        { "C major", scaleTrack ({ C, D, E, F, G, A, B, C + 12 }), 0 },
        { "G major", scaleTrack ({ G, A, B, C + 12, D + 12, E + 12, Gb + 12, G + 12 }), 7 },
        { "every class once: all tie", scaleTrack ({ C, Db, D, Eb, E, F, Gb, G, Ab, A, Bb, B }), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (findKey (*c.track));
        int markers = 0;
        for (const auto& e : c.track->events)
        {
            if (e.kind == 1)
            {
                ++markers;
                EXPECT_EQ (e.key, c.key);
            }
            else
            {
                EXPECT_EQ (e.key, 255) << "beats keep their key";
            }
        }
        EXPECT_GE (markers, 2);
    }
}

TEST (ChordNamesTest, PitchClassCountsUseEachEventsTuning)
{
    auto track = scaleTrack ({ C, C, E });
    track->events[2].tuning.setTranspose (2); // the second C sounds as D

    std::array<int, 12> expected {};
    expected[0] = 1;
    expected[2] = 1;
    expected[4] = 1;
    EXPECT_EQ (countPitchClasses (*track), expected);
}
} // namespace
} // namespace corvane
