/*
 * Tests the per-pitch harmonic measures read from a salience analysis. Most cases fill a zeroed
 * record by hand with blankAnalysis and setHarmonicBins, so that edge rules show on a few bins:
 * gaps in a harmonic row, zero denominators, reads past bin 1023, masked bins and median padding.
 * The other cases run a tone from bassTone through analyse. They check that neighbour contrasts
 * and gains separate the played note from its octave, fifth and twelfth relatives, and that the
 * grid contrasts switch on only from notes 52 and 59. Each test builds its own record, so no state
 * carries between them.
 */
#include "HandBuiltAnalysis.h"
#include "Recognition/HarmonicMeasures.h"
#include "Recognition/HarmonicShares.h"
#include "Recognition/NeighbourContrast.h"
#include "SalienceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane::test
{
namespace
{
// The expected value where a measure divides a positive amount by zero and keeps the IEEE result.
constexpr float infinity = std::numeric_limits<float>::infinity();

TEST (HarmonicMeasures, F0IsTheHighestHarmonicWithABinOverItsNumber)
{
    auto a = blankAnalysis();
    setHarmonicBins (*a, 50, { 20, 40, 61 });
    setHarmonicBins (*a, 51, { 20, 0, 61 });
    // Harmonic 3 is the highest with a nonzero bin, so f0 is 61 / 3, about 20.33, not the 20 that
    // harmonic 1 would give.
    EXPECT_FLOAT_EQ (harmonicF0Bin (*a, 50), 61.0f / 3.0f);
    EXPECT_FLOAT_EQ (harmonicF0Bin (*a, 51), 61.0f / 3.0f) << "a gap does not end the search";
    // Note 52's row was never set, so every harmonic bin reads 0 in the zeroed record.
    EXPECT_EQ (harmonicF0Bin (*a, 52), 0.0f);
    EXPECT_EQ (harmonicF0Bin (*a, 200), 0.0f) << "a pitch without a row has no harmonics";
}

TEST (HarmonicMeasures, WalksStopAtTheFirstMissingHarmonic)
{
    auto a = blankAnalysis();
    setHarmonicBins (*a, 50, { 20, 0, 60 });
    a->harmonicPeak[50][1] = 1.0f;
    a->harmonicPeak[50][3] = 5.0f;
    // Harmonic 2's bin is 0, so the walk ends there and harmonic 3's 5.0 is never added; only
    // harmonic 1's 1.0 counts.
    EXPECT_EQ (unclaimedHarmonicSum (*a, 50, nullptr), 1.0f);
}

TEST (HarmonicMeasures, HarmonicsOverEnvelopeStopsOnceTheAboveCountDominates)
{
    struct Case
    {
        const char* what;
        float envelope;
        std::vector<float> capped;
        float expected;
    };
    // Each expected value is 2 x harmonics above / harmonics walked: { 2, 2 } stops at 2 x 2 / 2 =
    // 2, and { 2, 0.5, 0.5 } runs out at 2 x 1 / 3.
    const Case cases[] = {
        { "two clear harmonics decide at once", 1.0f, { 2, 2, 2, 2, 0, 0, 0 }, 2.0f },
        // above/below after each: 1/0, 1/1, 1/2, 2/2, 3/2, 4/2, 5/2, 6/2 -> stop: 2 x 6 / 8
        { "stops at the eighth harmonic", 1.0f, { 2, 0.5f, 0.5f, 2, 2, 2, 2, 2, 2, 2, 2 }, 1.5f },
        { "nothing reaches 1.2 times the envelope", 1.0f, { 1.1f, 1.1f, 1.1f }, 0.0f },
        { "walk ends without stopping", 1.0f, { 2, 0.5f, 0.5f }, 2.0f * 1 / 3 },
        { "zero envelope: harmonics count but no ratio is taken", 0.0f, { 2, 2, 2 }, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto a = blankAnalysis();
        for (auto& e : a->envelope)
            e = c.envelope;
        int m = 1;
        for (float capped : c.capped)
        {
            // Only the listed harmonics get a nonzero bin, so the walk ends after the last value
            // of the case.
            a->harmonicBin[50][m] = 20 * m;
            a->harmonicCapped[50][m] = capped;
            ++m;
        }
        EXPECT_FLOAT_EQ (harmonicsOverEnvelope (*a, 50, 1.0f), c.expected);
    }
}

TEST (HarmonicMeasures, UpperNoteRatioKeepsIeeeResultsForAZeroDenominator)
{
    auto a = blankAnalysis();
    setHarmonicBins (*a, 50, { 100 });
    setHarmonicBins (*a, 62, { 200 });
    setHarmonicBins (*a, 69, { 300 });
    a->magnitude[100] = 1.0f;
    // Notes 62 and 69 are 12 and 19 above 50 and are silent here, so 1 / 0 gives +inf, which
    // passes the threshold.
    EXPECT_TRUE (upperNoteRatio (*a, 50) > 0.9f) << "positive over 0 passes";

    a->magnitude[100] = 0.0f;
    // 0 / 0 is NaN, and every comparison with NaN is false.
    EXPECT_FALSE (upperNoteRatio (*a, 50) > 0.9f) << "0 over 0 fails";

    a->magnitude[200] = 4.0f;
    a->magnitude[100] = 2.0f;
    // Note 50's 2.0 against note 62's 4.0, with note 69 still silent, gives 0.5.
    EXPECT_FLOAT_EQ (upperNoteRatio (*a, 50), 0.5f);

    // The rows run from 0 to 91, so no upper note is read and the neutral 1.0 comes back.
    EXPECT_EQ (upperNoteRatio (*a, 73), 1.0f) << "73 + 19 lies beyond 91";
    setHarmonicBins (*a, 72, { 100 });
    setHarmonicBins (*a, 84, { 200 });
    EXPECT_FLOAT_EQ (upperNoteRatio (*a, 72), 0.5f) << "72 + 19 = 91 is still computed";
}

TEST (HarmonicMeasures, FallingTestRefusesPositionsPastTheSpectrum)
{
    // The bins after sharpened[1023] in memory belong to another array; whatever they hold, a
    // comparison that would need them fails.
    struct Case
    {
        const char* what;
        int bin;
        float s1020, s1021, s1022, s1023;
        float expected;
    };
    const Case cases[] = {
        { "1022 rising into 1023 then needing 1024", 1022, 0, 1, 3, 2, 0.0f },
        { "1022 on a falling run", 1022, 9, 5, 4, 3, 1.0f },
        { "1023 needing 1024 and 1025", 1023, 0, 1, 3, 2, 0.0f },
        { "1023 behind a falling 1022", 1023, 0, 4, 3, 2, 1.0f },
    };
    // Each case runs with 0 and 1000 in the floats after the spectrum, showing that the result
    // never depends on them.
    for (const auto& c : cases)
        for (float following : { 0.0f, 1000.0f })
        {
            SCOPED_TRACE (c.what);
            auto a = blankAnalysis();
            setHarmonicBins (*a, 80, { c.bin });
            a->sharpened[1020] = c.s1020;
            a->sharpened[1021] = c.s1021;
            a->sharpened[1022] = c.s1022;
            a->sharpened[1023] = c.s1023;
            a->magnitude[0] = following; // the floats that follow sharpened in the record
            a->magnitude[1] = following;
            EXPECT_EQ (fallingHarmonicFraction (*a, 80), c.expected) << "following values " << following;
        }
}

TEST (HarmonicMeasures, FallingFractionCountsOnlyUnmaskedHarmonicsOnAFallingSide)
{
    auto a = blankAnalysis();
    setHarmonicBins (*a, 50, { 100, 200, 300, 400 });
    const auto slope = [&] (int bin, float left, float centre, float right) {
        a->sharpened[bin - 1] = left;
        a->sharpened[bin] = centre;
        a->sharpened[bin + 1] = right;
    };
    slope (100, 3, 2, 1);  // falls through the bin itself
    slope (200, 1, 3, 2);  // a peak: falls through the bin after it
    slope (300, 1, 2, 3);  // rising throughout
    slope (400, 3, 2, 1);  // falls, but masked
    // Bins 301 and 302 keep rising, so harmonic 3 does not fall in the bin after it either.
    a->sharpened[301] = 3;
    a->sharpened[302] = 4;
    a->maskedBin[400] = 1.0f;
    // Harmonics 1 and 2 fall unmasked and 3 and 4 do not, which gives 2 of 4 = 0.5.
    EXPECT_FLOAT_EQ (fallingHarmonicFraction (*a, 50), 0.5f);
    // Note 51 has no harmonic bins, and with nothing counted the fraction is 1.
    EXPECT_EQ (fallingHarmonicFraction (*a, 51), 1.0f) << "no harmonic counted";
}

/** f0 of 20 bins: harmonic h at 20 h, octave-below neighbours at 20 h -/+ 10. */
std::unique_ptr<SalienceAnalysis> octaveContrastRecord (int twos, int infinities)
{
    auto a = blankAnalysis();
    for (int m = 1; m <= 11; ++m)
        a->harmonicBin[50][m] = 20 * m;
    for (int h = 1; h <= twos; ++h)
    {
        a->magnitude[20 * h] = 1.0f;
        a->magnitude[20 * h - 10] = 0.5f;
        a->magnitude[20 * h + 10] = 0.5f;
    }
    for (int h = twos + 1; h <= twos + infinities; ++h)
        a->magnitude[20 * h] = 1.0f; // silent neighbours: x / 0
    return a;                        // the remaining harmonics are silent with silent neighbours: 0 / 0
}

TEST (HarmonicMeasures, NeighbourContrastCountsXOverZeroAsInfinityAndLeavesZeroOverZeroOut)
{
    struct Case
    {
        int twos, infinities;
        float expected;
    };
    const Case cases[] = {
        // Neighbour positions are shared between harmonics h and h + 1, so harmonic 4's lower
        // ratio is a 2. The median pads an even count with the largest finite float.
        { 3, 5, infinity }, // 7 ratios of 2 and 9 of +inf; counting six zeros for 0/0 would give 2
        { 3, 1, 2.0f },     // 7 of 2 and 1 of +inf
        { 0, 0, 0.0f },     // nothing collected
        { 0, 11, infinity },
        { 11, 0, 2.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.twos * 100 + c.infinities);
        auto a = octaveContrastRecord (c.twos, c.infinities);
        const float contrast = contrastOctaveBelow (*a, 50);
        // A 0 / 0 neighbour ratio is left out instead of entering the median as NaN.
        EXPECT_FALSE (std::isnan (contrast));
        EXPECT_EQ (contrast, c.expected);
    }
}

TEST (HarmonicMeasures, NeighbourContrastsSeparateATrueNoteFromItsRelatives)
{
    for (int slot : { 45, 52, 60 })
    {
        SCOPED_TRACE (slot);
        // For each of the three played notes, all five neighbour contrasts must clear their
        // thresholds.
        auto a = analyse (bassTone (slot, 48000));
        EXPECT_GT (contrastOctaveBelow (*a, slot), 1.33f);
        EXPECT_GT (contrastFifthBelow (*a, slot), 1.33f);
        EXPECT_GT (contrastTwelfthBelow (*a, slot), 1.33f);
        EXPECT_GT (contrastSemitoneAbove (*a, slot), 1.4f);
        EXPECT_GT (contrastSemitoneBelow (*a, slot), 1.4f);

        // The octave above is a harmonic of the played note: its octave-below positions hold
        // the played note's odd harmonics.
        EXPECT_LT (contrastOctaveBelow (*a, slot + 12), 1.33f);
        // Note slot + 19 is the third harmonic of the played note, so its positions a twelfth
        // below hold the played note's harmonics too.
        EXPECT_LT (contrastTwelfthBelow (*a, slot + 19), 1.33f);
        EXPECT_FALSE (isHarmonicCandidate (*a, slot - 12, 1.1f)) << "the sub-octave has no odd harmonics";
        EXPECT_TRUE (isHarmonicCandidate (*a, slot, 1.1f));
    }
}

TEST (HarmonicMeasures, GridContrastsSwitchOnAt52And59)
{
    struct Case
    {
        int slot;
        bool halfComputed, thirdComputed;
    };
    // Each switch point is tested at the note just below it and at the note itself.
    const Case cases[] = { { 51, false, false }, { 52, true, false }, { 58, true, false }, { 59, true, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slot);
        auto a = analyse (bassTone (c.slot, 48000));
        for (int k = 1; k <= 5; ++k)
        {
            const float half = halfGridContrast (*a, c.slot, k);
            const float third = thirdGridContrast (*a, c.slot, k);
            if (c.halfComputed)
                EXPECT_TRUE (half > 1.0f && half < 10.0f) << "k " << k << ": " << half;
            else
                EXPECT_EQ (half, 10.0f);
            if (c.thirdComputed)
                EXPECT_TRUE (third > 1.0f && third < 10.0f) << "k " << k << ": " << third;
            else
                EXPECT_EQ (third, 10.0f);
        }
    }
}

TEST (HarmonicMeasures, GridContrastOfASilentGridIsTen)
{
    auto a = blankAnalysis();
    setHarmonicBins (*a, 60, { 20, 40, 60 });
    // A silent grid also yields 10, the same value as a contrast that was not computed.
    EXPECT_EQ (halfGridContrast (*a, 60, 1), 10.0f);
    EXPECT_EQ (thirdGridContrast (*a, 60, 2), 10.0f);
}

TEST (HarmonicMeasures, GainOverLowerNoteIsOneWhenTheLowerNoteClaimsNothing)
{
    auto a = analyse (bassTone (50, 48000));
    // 50 - 19 = 31, and note 31 has no harmonics in this analysis, so the gain stays at 1.
    EXPECT_EQ (gainOverLowerNote (*a, 50, 19), 1.0f) << "31 has no harmonics";
    EXPECT_LT (gainOverLowerNote (*a, 62, 12), 0.15f) << "the octave above adds little to the played note";
    // Note 43 is a fifth below the played note, so the played note's harmonics add to it.
    EXPECT_GT (gainOverLowerNote (*a, 50, 7), 0.1f) << "the played note adds its own harmonics to a fifth below";
    EXPECT_LT (gainOverLowerNote (*a, 57, 7), 0.1f) << "a fifth above adds only noise";
}

TEST (HarmonicMeasures, WeakHarmonicRatioCountsOnlyWeakHarmonicsNoOtherNoteExplains)
{
    auto a = blankAnalysis();
    setHarmonicBins (*a, 50, { 100, 200, 300, 400 });
    a->sharpened[100] = 8;
    a->sharpened[200] = 1; // weak: 2 x 1 < min (8, 6)
    a->sharpened[300] = 6;
    a->sharpened[400] = 1; // weak: 2 x 1 < 6 ... but harmonic 5 reads bin 0 = 0, so min is 0: not weak
    EXPECT_TRUE (isWeakHarmonic (*a, 50, 2, 2.0f));
    EXPECT_FALSE (isWeakHarmonic (*a, 50, 4, 2.0f));
    // Harmonic 2 is the only weak one, and with no other notes present nothing explains it.
    EXPECT_FLOAT_EQ (weakHarmonicRatio (*a, 50, PitchMask()), 3.0f / 2.0f);

    // Bin 195 lies 5 bins from harmonic 2's bin 200, so note 60 explains it.
    setHarmonicBins (*a, 60, { 195 }); // within 10 bins of harmonic 2: it is explained
    PitchMask withExplainer;
    withExplainer.add (60);
    // Once its only weak harmonic is explained, the ratio becomes infinite.
    EXPECT_EQ (weakHarmonicRatio (*a, 50, withExplainer), infinity);

    // |210 - 200| = 10 is not strictly less than 10, so note 61 explains nothing and the ratio
    // stays at 1.5.
    setHarmonicBins (*a, 61, { 210 }); // exactly 10 bins away does not explain
    PitchMask farNote;
    farNote.add (61);
    EXPECT_FLOAT_EQ (weakHarmonicRatio (*a, 50, farNote), 1.5f);
}
} // namespace
} // namespace corvane::test
