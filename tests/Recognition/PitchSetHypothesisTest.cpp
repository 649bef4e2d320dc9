/*
 * Tests PitchSetHypothesis, the record for one candidate set of notes at a frame. Covered are its
 * starting state, how init carries note ages over from a parent set, the minAge and youngestNote
 * queries, how stored harmonic profiles merge into a frame's profile, and the score ordering.
 * Notes 28 to 91 map to indices 0 to 63 of ages. Harmonic profiles are kept one row per held note,
 * in ascending note order, for at most six notes.
 */
#include "Recognition/PitchSetHypothesis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <map>

namespace corvane
{
namespace
{
PitchMask setOf (std::initializer_list<int> notes)
{
    PitchMask mask;
    for (const int n : notes)
        mask.add (n);
    return mask;
}

// Zero ages are left out, so an age of 0 reads the same as a note without one.
std::map<int, int> agesOf (const PitchSetHypothesis& h)
{
    std::map<int, int> result;
    for (int i = 0; i < 64; ++i)
        if (h.ages[i] != 0)
            result[28 + i] = h.ages[i];
    return result;
}
} // namespace

TEST (PitchSetHypothesis, StartingHypothesisIsSilenceWithScoreOne)
{
    const auto h = PitchSetHypothesis::starting();
    EXPECT_EQ (h.frame, 0);
    EXPECT_TRUE (h.mask.isEmpty());
    EXPECT_TRUE (h.parentMask.isEmpty());
    EXPECT_EQ (h.score, 1.0);
    EXPECT_TRUE (agesOf (h).empty());
    EXPECT_EQ (h.minAge(), 999);
    EXPECT_EQ (h.youngestNote(), -1);
}

TEST (PitchSetHypothesis, ChildAgesFollowTheParentPath)
{
    struct Case
    {
        const char* what;
        std::map<int, int> parentAges;
        std::initializer_list<int> child;
        std::map<int, int> expected;
    };
    // A kept note ages by one, and so does a single note that moves by one semitone to a single
    // note. Any other new note starts at 1, and ages stop at 255.
    const Case cases[] {
        { "semitone down keeps the age", { { 40, 7 } }, { 39 }, { { 39, 8 } } },
        { "semitone up keeps the age", { { 40, 7 } }, { 41 }, { { 41, 8 } } },
        { "two notes start afresh", { { 40, 7 } }, { 39, 45 }, { { 39, 1 }, { 45, 1 } } },
        { "kept note ages, added note starts", { { 40, 7 } }, { 40, 45 }, { { 40, 8 }, { 45, 1 } } },
        { "whole tone is a new note", { { 40, 7 } }, { 42 }, { { 42, 1 } } },
        { "saturates at 255", { { 40, 255 } }, { 40 }, { { 40, 255 } } },
        { "slide saturates at 255", { { 40, 255 } }, { 41 }, { { 41, 255 } } },
        { "from silence", {}, { 50, 62 }, { { 50, 1 }, { 62, 1 } } },
        { "to silence", { { 40, 7 }, { 47, 3 } }, {}, {} },
        { "dropped note loses its age", { { 40, 7 }, { 47, 3 } }, { 47 }, { { 47, 4 } } },
        // Shifting a 64-bit set loses its top note: neither of these is a one-note slide.
        { "top note to silence", { { 91, 9 } }, {}, {} },
        { "down a semitone plus the top note", { { 40, 7 } }, { 39, 91 }, { { 39, 1 }, { 91, 1 } } },
        { "top note slides down", { { 91, 9 } }, { 90 }, { { 90, 10 } } },
        { "bottom note slides up", { { 28, 9 } }, { 29 }, { { 29, 10 } } },
    };

    for (const auto& c : cases)
    {
        PitchSetHypothesis parent;
        PitchMask parentSet;
        for (const auto& [note, age] : c.parentAges)
        {
            // The parent mask is built from the same notes whose ages are set, so mask and ages
            // agree.
            parentSet |= setOf ({ note });
            parent.ages[note - 28] = (std::uint8_t) age;
        }
        parent.mask = parentSet;

        PitchSetHypothesis child;
        for (auto& row : child.harmonics)
            std::fill (std::begin (row), std::end (row), 0.25f);

        // The arguments are frame, parent mask, child mask, score and the parent's age array, as
        // the checks below confirm.
        child.init (12, parentSet, setOf (c.child), 3.5, parent.ages);
        EXPECT_EQ (agesOf (child), c.expected) << c.what;
        EXPECT_EQ (child.frame, 12);
        EXPECT_EQ (child.parentMask, parentSet);
        EXPECT_EQ (child.mask, setOf (c.child));
        EXPECT_EQ (child.score, 3.5);
        // Nothing outside the ages was written, and the profiles are left alone.
        EXPECT_EQ (child.harmonics[0][0], 0.25f) << c.what;
        EXPECT_EQ (child.harmonics[5][10], 0.25f) << c.what;
    }
}

TEST (PitchSetHypothesis, WithoutParentAgesEveryAgeIsZero)
{
    PitchSetHypothesis h;
    h.ages[10] = 4;
    // A null parent age array zeroes every age. That includes the stale 4 at index 10, and note 38
    // gets no age even though the parent held it.
    h.init (1, setOf ({ 38 }), setOf ({ 38, 40 }), 0.0, nullptr);
    EXPECT_TRUE (agesOf (h).empty());
}

TEST (PitchSetHypothesis, MinAgeAndYoungestNote)
{
    PitchSetHypothesis h;
    h.mask = setOf ({ 33, 40, 52 });
    h.ages[33 - 28] = 9;
    h.ages[40 - 28] = 4;
    h.ages[52 - 28] = 4;
    EXPECT_EQ (h.minAge(), 4);
    EXPECT_EQ (h.youngestNote(), 40); // the lower of two equal ages

    h.ages[52 - 28] = 2;
    EXPECT_EQ (h.youngestNote(), 52);

    h.mask = setOf ({ 33, 40, 52, 60 }); // a note of the set without an age
    // The ageless note 60 pulls minAge to 0, yet youngestNote still picks 52 at age 2. So
    // youngestNote passes over zero ages.
    EXPECT_EQ (h.minAge(), 0);
    EXPECT_EQ (h.youngestNote(), 52);
}

TEST (PitchSetHypothesis, CombineMovesProfilesTowardsTheStoredHarmonicsOfHeldNotesOnly)
{
    PitchSetHypothesis h;
    h.mask = setOf ({ 40, 47 });
    for (int m = 0; m < 11; ++m)
    {
        h.harmonics[0][m] = 1.0f;  // note 40
        h.harmonics[1][m] = (float) m; // note 47
    }

    float profile[12];
    std::fill (std::begin (profile), std::end (profile), 5.0f);
    profile[0] = -3.0f;

    // For m from 1 to 11, combineMin (47) takes the smaller of profile [m] and row 1's entry m −
    // 1, which holds m − 1. The profile becomes 0, 1, 2, 3, 4, then 5 from m = 6 on.
    EXPECT_TRUE (h.combineMin (47, profile));
    EXPECT_EQ (profile[0], -3.0f); // entry 0 untouched
    for (int m = 1; m <= 11; ++m)
        EXPECT_EQ (profile[m], std::min (5.0f, (float) (m - 1))) << m;

    std::fill (std::begin (profile), std::end (profile), 0.5f);
    // Row 0 holds 1 everywhere, so taking the larger value lifts each 0.5 to 1.
    EXPECT_TRUE (h.combineMax (40, profile));
    for (int m = 1; m <= 11; ++m)
        EXPECT_EQ (profile[m], 1.0f);

    // Notes not held (and notes outside the range) keep the current frame's profile.
    for (const int note : { 41, 27, 0, 92, -5 })
    {
        std::fill (std::begin (profile), std::end (profile), 0.5f);
        EXPECT_FALSE (h.combineMax (note, profile)) << note;
        EXPECT_FALSE (h.combineMin (note, profile)) << note;
        EXPECT_TRUE (std::all_of (std::begin (profile), std::end (profile), [] (float v) { return v == 0.5f; }));
    }

    // A seventh note has no profile row.
    h.mask = setOf ({ 30, 32, 34, 36, 38, 40, 42 });
    EXPECT_TRUE (h.combineMax (40, profile));
    EXPECT_FALSE (h.combineMax (42, profile));
    EXPECT_EQ (h.rowOf (30), 0);
    EXPECT_EQ (h.rowOf (40), 5);
}

TEST (PitchSetHypothesis, PeakLevelIsTheLargestHarmonicButNotBelowZero)
{
    PitchSetHypothesis h;
    std::fill (std::begin (h.harmonics[2]), std::end (h.harmonics[2]), -1.0f);
    EXPECT_EQ (h.peakLevel (2), 0.0f);
    h.harmonics[2][10] = 0.75f;
    h.harmonics[2][3] = 0.5f;
    EXPECT_EQ (h.peakLevel (2), 0.75f);
}

TEST (PitchSetHypothesis, ScoreOrderingIsStrict)
{
    PitchSetHypothesis a, b;
    a.score = 2.0;
    b.score = 2.0;
    // Equal scores compare false in both directions, as a sort with this comparator needs.
    EXPECT_FALSE (byScoreDescending (&a, &b));
    EXPECT_FALSE (byScoreDescending (&b, &a));
    b.score = 1.0;
    EXPECT_TRUE (byScoreDescending (&a, &b));
}
} // namespace corvane
