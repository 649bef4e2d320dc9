/*
 * Tests the stage that decides whether a pitch belongs alongside a set of other notes and scores
 * how well a set explains the spectrum. isPitchSupported combines several checks on a
 * SalienceAnalysis: a quick accept for a dominant first candidate, an evidence floor, comparisons
 * with the listed notes' harmonic sums, a chord-span exemption, semitone and excess rules, and
 * passesHarmonicProfile, whose verdict is stored per row in testCache. Hand-built analyses made
 * with setRegions and setHarmonicBins pin down the bin ownership map, harmonic share tables,
 * explained energy, excess over a set and the share of touched peaks. The last test expects the
 * whole stage to allocate nothing.
 */
#include "HandBuiltAnalysis.h"
#include "Recognition/HarmonicShares.h"
#include "Recognition/PitchSetScoring.h"
#include "SalienceFixture.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane::test
{
namespace
{
PitchMask notes (std::initializer_list<int> list)
{
    PitchMask mask;
    for (int n : list)
        mask.add (n);
    return mask;
}

// Bit r is set when testCache row r holds a verdict for p (1 passed, −1 failed, 0 not yet
// computed), so one number shows which rows a call filled.
int filledRows (const SalienceAnalysis& a, int p)
{
    int rows = 0;
    for (int row = 0; row < 3; ++row)
        if (a.testCache[row][p] != 0)
            rows |= 1 << row;
    return rows;
}

TEST (PitchSetScoring, DominantLoneCandidateIsAcceptedWithoutFurtherTests)
{
    auto a = analyse (bassTone (50, 48000));
    const auto first = a->candidates[0], second = a->candidates[1];
    ASSERT_EQ (first.pitch, 50);
    // These asserts make sure 50 dominates by both measures: more than 1.5 times the second
    // candidate, and over a fifth of the unmasked peak total.
    ASSERT_GT (first.salience, 1.5f * second.salience);
    ASSERT_GT (a->salience[50] / a->unmaskedPeakTotal, 0.2f);

    // A profile verdict of "failed" and no evidence would each refuse the pitch in the cascade.
    a->testCache[1][50] = -1;
    a->evidence[50] = 0.0f;
    EXPECT_TRUE (isPitchSupported (*a, 50, PitchMask(), false));
    EXPECT_FALSE (isPitchSupported (*a, 50, PitchMask(), true)) << "relaxed runs the full cascade";

    a->evidence[50] = 1.0f;
    a->testCache[1][50] = 0;
    EXPECT_TRUE (isPitchSupported (*a, 50, PitchMask(), true));

    // Not the first candidate: no quick accept.
    auto b = analyse (bassTone (50, 48000));
    // A stored profile pass is not enough for 62, which is not the first candidate and so gets no
    // quick accept.
    b->testCache[1][62] = 1;
    EXPECT_FALSE (isPitchSupported (*b, 62, PitchMask(), false));
}

TEST (PitchSetScoring, EvidenceBelowTheFloorIsRefusedUnlessRelaxed)
{
    auto a = analyse (bassTone (50, 48000));
    const PitchMask others = notes ({ 80 });
    struct Case
    {
        float evidence;
        bool relaxed;
        bool expected;
    };
    // With the empty set in the first test, evidence 0 still passed. With {80} the floor applies,
    // and it lies between 0.04 and 0.05. A relaxed call passes even at 0.
    const Case cases[] = { { 0.04f, false, false }, { 0.05f, false, true }, { 1.0f, false, true }, { 0.04f, true, true }, { 0.0f, true, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.evidence);
        a->evidence[50] = c.evidence;
        EXPECT_EQ (isPitchSupported (*a, 50, others, c.relaxed), c.expected) << "relaxed " << c.relaxed;
    }
}

TEST (PitchSetScoring, PlayedNoteIsSupportedBesideItsRelativesButNotTheReverse)
{
    for (int slot = 40; slot <= 67; slot += 3)
    {
        SCOPED_TRACE (slot);
        auto a = analyse (bassTone (slot, 48000));
        // The played note stays supported beside its semitone neighbours, the fifth, octave and
        // twelfth below, and the fourth and octave above.
        for (int offset : { -1, -7, -12, -19, +1, +5, +12 })
            EXPECT_TRUE (isPitchSupported (*a, slot, notes ({ slot + offset }), false)) << "beside " << slot + offset;
        // The reverse fails: octaves, the fifth, twelfth and two octaves above, and semitones are
        // refused when the played note is in the set.
        for (int offset : { -12, +12, +7, +19, -1, +1, +24 })
            EXPECT_FALSE (isPitchSupported (*a, slot + offset, notes ({ slot }), false)) << slot + offset << " beside the played note";
        EXPECT_TRUE (isPitchSupported (*a, slot, notes ({ slot - 6, slot + 6 }), false)) << "inside a chord span";
    }
}

TEST (PitchSetScoring, PitchMustNotBeFarWeakerThanTheListedNotesUnlessInsideAChordSpan)
{
    struct Case
    {
        const char* what;
        float weakest, strongest; // harmonicSum of the two other notes, relative to the pitch's own
        bool expected;
    };
    // From the cases: the pitch's harmonic sum must reach between 0.44 and 0.46 of the weakest
    // listed note's sum, and between 0.32 and 0.34 of the strongest's. In the last two rows the
    // weakest is only half the pitch's sum, so only the strongest decides.
    const Case cases[] = {
        { "weakest other just too strong", 1.0f / 0.44f, 1.0f / 0.44f, false },
        { "weakest other just weak enough", 1.0f / 0.46f, 1.0f / 0.46f, true },
        { "strongest other just too strong", 0.5f, 1.0f / 0.32f, false },
        { "strongest other just weak enough", 0.5f, 1.0f / 0.34f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto a = analyse (bassTone (50, 48000));
        const float own = a->harmonicSum[50];
        a->harmonicSum[80] = c.weakest * own; // absent notes: only their sums matter here
        a->harmonicSum[85] = c.strongest * own;
        EXPECT_EQ (isPitchSupported (*a, 50, notes ({ 80, 85 }), false), c.expected);
    }

    // Inside a chord span the comparison is skipped.
    auto a = analyse (bassTone (50, 48000));
    a->harmonicSum[44] = 100.0f * a->harmonicSum[50];
    // 44 and 56 lie six below and six above 50, and that span skips the comparison even against a
    // sum 100 times larger.
    EXPECT_TRUE (isPitchSupported (*a, 50, notes ({ 44, 56 }), false));
    EXPECT_FALSE (isPitchSupported (*a, 50, notes ({ 44, 60 }), false)) << "44 and 60 span no chord around 50";
}

TEST (PitchSetScoring, PitchesOutsideTheRecognisedRangeAreNeverSupported)
{
    auto a = analyse (bassTone (50, 48000));
    // Out-of-range pitches are refused strictly, relaxed, and by the profile check alone.
    for (int p : { -5, 0, 27, 92, 500 })
    {
        EXPECT_FALSE (isPitchSupported (*a, p, PitchMask(), false)) << p;
        EXPECT_FALSE (isPitchSupported (*a, p, notes ({ 50 }), true)) << p;
        EXPECT_FALSE (passesHarmonicProfile (*a, p, true, false)) << p;
    }
}

TEST (PitchSetScoring, ProfileVerdictIsMemoisedPerRow)
{
    struct Case
    {
        const char* what;
        PitchMask others;
        bool relaxed;
        int row;
    };
    // Row 0 is used when a listed note lies above p. Row 1 is used when all notes are below, or
    // for a relaxed empty set. Row 2 is used inside a chord span, but only when not relaxed.
    const Case cases[] = {
        { "a note above: row 0", notes ({ 62 }), false, 0 },
        { "only notes below: row 1", notes ({ 40 }), false, 1 },
        { "empty set, relaxed: row 1", PitchMask(), true, 1 },
        { "inside a chord span: row 2", notes ({ 44, 56 }), false, 2 },
        { "chord span ignored when relaxed: row 0", notes ({ 44, 56 }), true, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto a = analyse (bassTone (50, 48000));
        ASSERT_EQ (filledRows (*a, 50), 0);
        const bool first = isPitchSupported (*a, 50, c.others, c.relaxed);
        EXPECT_EQ (filledRows (*a, 50), 1 << c.row);
        EXPECT_EQ (a->testCache[c.row][50], 1) << "the played note passes in every row";
        EXPECT_EQ (isPitchSupported (*a, 50, c.others, c.relaxed), first);

        // A stored "failed" is believed without recomputing; the other rows are computed afresh.
        a->testCache[c.row][50] = -1;
        EXPECT_FALSE (isPitchSupported (*a, 50, c.others, c.relaxed));
        // Calling the profile check with the flags of that row also returns the stored failure;
        // the first flag selects row 1 and the second row 2.
        EXPECT_FALSE (passesHarmonicProfile (*a, 50, c.row == 1, c.row == 2));
        // The row not yet filled, 0 or 1, must be computed and stored as 1 or −1 to match its
        // verdict.
        const int otherRow = c.row == 1 ? 0 : 1;
        const bool otherVerdict = passesHarmonicProfile (*a, 50, otherRow == 1, false);
        EXPECT_EQ (a->testCache[otherRow][50], otherVerdict ? 1 : -1);
    }
}

TEST (PitchSetScoring, ProfileOfAPlayedNotePassesAndItsOctaveAboveFails)
{
    for (int slot : { 44, 52, 60 })
    {
        SCOPED_TRACE (slot);
        auto a = analyse (bassTone (slot, 48000));
        EXPECT_TRUE (passesHarmonicProfile (*a, slot, true, false));
        EXPECT_TRUE (passesHarmonicProfile (*a, slot, false, false));
        EXPECT_FALSE (passesHarmonicProfile (*a, slot + 12, true, false));
        EXPECT_FALSE (passesHarmonicProfile (*a, slot - 12, false, false));
        // The octave above was checked with the first flag set, so its failure lands in row 1.
        EXPECT_EQ (a->testCache[1][slot + 12], -1);
    }
}

TEST (PitchSetScoring, InsideChordSpan)
{
    struct Case
    {
        int p;
        std::initializer_list<int> set;
        bool expected;
    };
    // From the cases: some listed note lies 4 to 8 semitones below p, and another lies at least 4
    // above p but no more than 12 above such a lower note.
    const Case cases[] = {
        { 60, { 53, 64 }, true },  // 53 is 7 below, 64 within 53 + 12
        { 60, { 53, 66 }, false }, // 66 > 65
        { 60, { 53, 65 }, true },
        { 60, { 52, 64 }, true },  // p - 8
        { 60, { 51, 64 }, false }, // too far below
        { 60, { 56, 64 }, true },  // p - 4
        { 60, { 57, 64 }, false }, // too close below
        { 60, { 53, 63 }, false }, // upper note too close
        { 60, { 53 }, false },
        { 60, { 64, 68 }, false },
        { 60, { 52, 56, 68 }, true }, // 56 + 12 reaches 68
        { 34, { 28, 38 }, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isInsideChordSpan (c.p, notes (c.set)), c.expected) << c.p << " with " << notes (c.set).getBits();
}

TEST (PitchSetScoring, OwnershipMapMarksSharedRegionsMinusOne)
{
    auto a = blankAnalysis();
    // Each triple is a region's start, its end (exclusive) and its peak bin.
    setRegions (*a, { { 0, 10, 5 }, { 10, 30, 20 }, { 30, 50, 40 }, { 50, 70, 60 } });
    setHarmonicBins (*a, 40, { 20, 40 });
    setHarmonicBins (*a, 52, { 22, 60 });
    setHarmonicBins (*a, 45, { 35, 45 });
    setHarmonicBins (*a, 60, { 0, 60, 5 });

    harmonics::OwnershipMap map;
    const int twoNotes[] = { 40, 52 };
    buildOwnershipMap (*a, twoNotes, 2, map);
    for (int b = 0; b < 1024; ++b)
    {
        // 40 claims regions 1 and 2 and 52 claims regions 1 and 3, so the shared region 1 (bins 10
        // to 29) becomes −1. Bins no one claims stay 0.
        const int expected = b < 10 ? 0 : b < 30 ? -1 : b < 50 ? 40 : b < 70 ? 52 : 0;
        ASSERT_EQ (map[static_cast<size_t> (b)], expected) << "bin " << b;
    }

    const int sameRegionTwice[] = { 45 };
    buildOwnershipMap (*a, sameRegionTwice, 1, map);
    // Note 45 puts both harmonics in region 2, and a region claimed twice is marked shared even by
    // one note. map [20] being 0 shows each build clears the previous map.
    EXPECT_EQ (map[30], -1);
    EXPECT_EQ (map[49], -1);
    EXPECT_EQ (map[20], 0);

    // A harmonic without a bin is skipped, not the end of the note; a claim covers only the
    // contiguous run of its region, not the distant bins that share peak number 0.
    const int withGap[] = { 60 };
    // Harmonic 1 at bin 0 is skipped. Harmonic 2 at bin 60 claims region 3, and harmonic 3 at bin
    // 5 claims region 0 (bins 0 to 9).
    buildOwnershipMap (*a, withGap, 1, map);
    EXPECT_EQ (map[55], 60);
    EXPECT_EQ (map[0], 60);
    EXPECT_EQ (map[9], 60);
    EXPECT_EQ (map[70], 0);
    EXPECT_EQ (map[500], 0);
}

TEST (PitchSetScoring, SharedPeakTablesTakeOneToSixNotes)
{
    auto a = analyse (bassTone (45, 48000));
    harmonics::PeakTable table {};
    setHarmonicShares (*a, notes ({ 45, 52, 57, 64, 69, 76, 81 }), table);
    EXPECT_EQ (harmonics::sumOf (table), 0.0f) << "seven notes leave the table unchanged";
    EXPECT_EQ (explainedEnergyRatio (*a, notes ({ 45, 52, 57, 64, 69, 76, 81 })), 0.0f);
    EXPECT_EQ (shareOfTouchedPeaks (*a, notes ({ 45, 52, 57, 64, 69, 76, 81 })), 0.0f);

    setHarmonicShares (*a, notes ({ 45, 52, 57, 64, 69, 76 }), table);
    EXPECT_GT (harmonics::sumOf (table), 0.0f);

    // Claims take the largest share per region; summing adds them.
    harmonics::PeakTable claimed {}, summed {};
    // Claiming the same note twice keeps the per-region maximum, so the total stays at the
    // salience, while summing twice doubles it.
    accumulateHarmonicShares (*a, 45, claimed);
    accumulateHarmonicShares (*a, 45, claimed);
    sumHarmonicShares (*a, 45, summed);
    EXPECT_FLOAT_EQ (harmonics::sumOf (claimed), a->salience[45]);
    EXPECT_FLOAT_EQ (harmonics::sumOf (summed), a->salience[45]);
    sumHarmonicShares (*a, 45, summed);
    EXPECT_FLOAT_EQ (harmonics::sumOf (summed), 2.0f * a->salience[45]);
}

TEST (PitchSetScoring, ExplainedEnergyRatio)
{
    // Peaks 0 and 2 are explained by note 40; peak 1 lies beside both and peak 3 beside peak 2.
    auto a = blankAnalysis();
    setRegions (*a, { { 10, 20, 15 }, { 20, 30, 25 }, { 30, 40, 35 }, { 40, 50, 45 } });
    setHarmonicBins (*a, 40, { 15, 35 });
    a->harmonicShare[40][1] = 1.0f;
    a->harmonicShare[40][2] = 4.0f;
    a->magnitude[15] = 2.0f; // explains min (1, 2)
    a->magnitude[35] = 3.0f; // explains min (4, 3)
    a->magnitude[25] = 6.0f;
    a->magnitude[45] = 1.0f;

    // Explained mean (1 + 3) / 2 = 2; neighbours (6 + 1) / 2 = 3.5, peak 1 counted once.
    EXPECT_FLOAT_EQ (explainedEnergyRatio (*a, notes ({ 40 })), 2.0f / (3.5f + 2.0f));
    EXPECT_EQ (explainedEnergyRatio (*a, PitchMask()), 0.0f);

    // A note explaining every peak has no unexplained neighbour.
    setHarmonicBins (*a, 41, { 15, 25, 35, 45 });
    for (int m = 1; m <= 4; ++m)
        a->harmonicShare[41][m] = 1.0f;
    EXPECT_EQ (explainedEnergyRatio (*a, notes ({ 41 })), 1.0f);
}

TEST (PitchSetScoring, ExplainedEnergyOfAnIsolatedToneIsOne)
{
    SpectrumBuilder clean;
    clean.tone (slotToF0Bin (50, 48000), { 10, 8, 6, 5, 4, 3, 2.5f, 2, 1.5f, 1.2f, 1 });
    auto a = analyse (clean);
    // Without noise every peak belongs to the tone, giving exactly 1. Noise adds unexplained
    // neighbours and pulls the ratio below 1.
    EXPECT_EQ (explainedEnergyRatio (*a, notes ({ 50 })), 1.0f);

    auto noisy = analyse (bassTone (50, 48000));
    const float ratio = explainedEnergyRatio (*noisy, notes ({ 50 }));
    EXPECT_GT (ratio, 0.5f);
    EXPECT_LT (ratio, 1.0f);
}

TEST (PitchSetScoring, ExcessOverSet)
{
    auto a = analyse (bassTone (45, 48000));
    EXPECT_EQ (excessOverSet (*a, PitchMask(), 57), 1.0f) << "empty set";
    EXPECT_EQ (excessOverSet (*a, notes ({ 30 }), 45), std::numeric_limits<float>::infinity()) << "a set that claims nothing";
    // 0.33 is the same cut the semitone-pair test below uses for the excess test.
    EXPECT_LT (excessOverSet (*a, notes ({ 45 }), 57), 0.33f) << "the octave above adds nothing over the played note";
    EXPECT_GE (excessOverSet (*a, notes ({ 57 }), 45), 0.33f) << "the played note's odd harmonics exceed its octave's claims";
}

TEST (PitchSetScoring, ShareOfTouchedPeaks)
{
    auto a = analyse (bassTone (45, 48000));
    EXPECT_EQ (shareOfTouchedPeaks (*a, PitchMask()), 0.0f) << "nothing claimed, nothing touched";
    const float share = shareOfTouchedPeaks (*a, notes ({ 45 }));
    EXPECT_GT (share, 0.5f);
    EXPECT_LE (share, 1.0f + 1e-6f);

    // Claims on masked peaks only: nothing touched but something claimed.
    auto b = blankAnalysis();
    setRegions (*b, { { 10, 30, 20 } });
    setHarmonicBins (*b, 40, { 20 });
    b->harmonicShare[40][1] = 2.0f;
    b->sharpened[20] = 0.0f;
    EXPECT_EQ (shareOfTouchedPeaks (*b, notes ({ 40 })), 1.0f);
}

TEST (PitchSetScoring, SemitoneNeighboursAreDecidedByUnclaimedEnergy)
{
    // Two tones a semitone apart, the upper one half as loud; both pass the salience stage.
    SpectrumBuilder builder;
    const float r = 0.5f;
    builder.tone (slotToF0Bin (50, 48000), { 10, 8, 6, 5, 4, 3, 2.5f, 2, 1.5f, 1.2f, 1 })
        .tone (slotToF0Bin (51, 48000), { 10 * r, 8 * r, 6 * r, 5 * r, 4 * r, 3 * r, 2.5f * r, 2 * r, 1.5f * r, 1.2f * r, r })
        .noise (0.2f, 50u);
    auto a = analyse (builder);
    ASSERT_TRUE (acceptedHas (*a, 50));
    ASSERT_TRUE (acceptedHas (*a, 51));

    // The louder tone beats its upper semitone neighbour and is supported beside it. The quieter
    // tone loses on both counts.
    EXPECT_TRUE (beatsSemitoneNeighbours (*a, 50, notes ({ 51 })));
    EXPECT_FALSE (beatsSemitoneNeighbours (*a, 51, notes ({ 50 })));
    EXPECT_TRUE (isPitchSupported (*a, 50, notes ({ 51 }), false));
    EXPECT_FALSE (isPitchSupported (*a, 51, notes ({ 50 }), false));

    EXPECT_FALSE (beatsSemitoneNeighbours (*a, 62, PitchMask())) << "not an accepted candidate";
}

TEST (PitchSetScoring, SemitonePairSkipsTheExcessTestThatALargerSetFaces)
{
    SpectrumBuilder builder;
    const float r = 0.5f;
    builder.tone (slotToF0Bin (50, 48000), { 10, 8, 6, 5, 4, 3, 2.5f, 2, 1.5f, 1.2f, 1 })
        .tone (slotToF0Bin (51, 48000), { 10 * r, 8 * r, 6 * r, 5 * r, 4 * r, 3 * r, 2.5f * r, 2 * r, 1.5f * r, 1.2f * r, r })
        .noise (0.2f, 50u);
    auto a = analyse (builder);

    // Masking the bins of 50's harmonics leaves it nothing in excess of its neighbour's claims;
    // nothing else the semitone rule reads looks at the mask.
    for (int m = 1; m <= 11; ++m)
        a->maskedBin[a->harmonicBin[50][m]] = 1.0f;
    ASSERT_LT (excessOverSet (*a, notes ({ 51 }), 50), 0.33f);
    ASSERT_TRUE (beatsSemitoneNeighbours (*a, 50, notes ({ 51 })));

    EXPECT_TRUE (isPitchSupported (*a, 50, notes ({ 51 }), false)) << "{p + 1} alone: the semitone rule decides";
    EXPECT_FALSE (isPitchSupported (*a, 50, notes ({ 51, 55 }), false)) << "{p + 1, p + 5}: the excess test applies";
    // The semitone rule still passes with 55 added, so the refusal above comes from the excess
    // test alone.
    EXPECT_TRUE (beatsSemitoneNeighbours (*a, 50, notes ({ 51, 55 })));
}

TEST (PitchSetScoring, ScoringAllocatesNothing)
{
    auto a = analyse (bassTone (50, 48000));
    const PitchMask set = notes ({ 38, 45, 57, 62 });
    AllocationCounter counter;
    bool any = false;
    for (int p = 28; p <= 91; ++p)
        any |= isPitchSupported (*a, p, set, p % 2 == 0);
    float sum = explainedEnergyRatio (*a, set) + shareOfTouchedPeaks (*a, set) + excessOverSet (*a, set, 50);
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_TRUE (any || sum >= 0.0f);
}
} // namespace
} // namespace corvane::test
