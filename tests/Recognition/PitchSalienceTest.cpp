/*
 * Tests the salience stage. Each test builds a power spectrum with SpectrumBuilder or bassTone,
 * runs it through analyse or computeSalience into a SalienceAnalysis, and checks what that record
 * holds afterwards: peak regions, masking, sharpening, the envelope, per-harmonic capping and
 * shares, salience for slots 28 to 91, and the ranked candidates, reference pitch and accepted
 * list. Helpers such as sharpeningExponent, candidateWeight, isHarmonicCandidate and uses48kGrid
 * are checked both on their own and through the full computation, so a change to one shows up in
 * both places. The last tests reuse one record across calls and expect no heap allocation and no
 * results carried over from an earlier spectrum.
 */
#include "Recognition/HarmonicMeasures.h"
#include "Recognition/PitchSalience.h"
#include "SalienceFixture.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::test
{
namespace
{
// The spectrum has 250 peaks and one loud bin. The test expects the peak lists to stop at 199
// entries. Every bin from the first dropped peak upwards, including bin 700, is expected to fall
// under peak index 0.
TEST (PitchSalience, KeepsAtMost199PeaksAndCountsTheBinsAboveThemAsPeakZero)
{
    // 250 equal peaks two bins apart (bins 1, 3, ..., 499), then one loud bin that would be peak 251.
    SpectrumBuilder builder;
    for (int b = 1; b < 500; b += 2)
        builder.bin (b, 1.0f);
    builder.bin (700, 1.5f);
    auto a = analyse (builder, { .kind = 10 });

    // All three parallel peak arrays must be cut to the same length, so an index valid in one is
    // valid in the others.
    ASSERT_EQ (a->peakBin.size(), 199u);
    ASSERT_EQ (a->peakStart.size(), 199u);
    ASSERT_EQ (a->peakEnd.size(), 199u);
    EXPECT_EQ (a->peakBin.back(), 397);
    EXPECT_EQ (a->peakEnd.back(), 399) << "the last kept region ends where the first dropped one began";
    for (int b = 399; b < 1024; ++b)
        ASSERT_EQ (a->peakOfBin[b], 0) << "bin " << b;

    // Every peak but the first is masked by its equal neighbours (4 w / 2 > w); bin 700, outside
    // every region, keeps its own magnitude as its normaliser, and counts towards peak 0's total.
    EXPECT_EQ (a->maskedBin[1], 0.0f);
    EXPECT_EQ (a->maskedBin[3], 1.0f);
    EXPECT_EQ (a->maskedBin[700], 0.0f);
    // The tolerance is relative because 1.5^11 is about 86, where a fixed absolute tolerance would
    // be far too tight.
    const float loud = static_cast<float> (std::pow (1.5, 11));
    EXPECT_NEAR (a->sharpened[700], loud, loud * 1e-5f);
    EXPECT_NEAR (a->unmaskedPeakTotal, loud, loud * 1e-5f);
}

TEST (PitchSalience, MasksSidePeaksButNeverTheLowestPeak)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, float>> peaks; // bin, magnitude
        int probedBin;
        float expectedMask;
    };
    // The probed peak sits at distance d from a peak of magnitude w. It is expected masked (1)
    // when its magnitude is below 4 w / d. At d = 4 the bound is exactly w, so 9.9 is masked and
    // 10.1 is not. At d = 10 from w = 10 the bound is 4, so 3.5 is masked. The comparison reaches
    // two peaks back but not three. The weak peak at bin 50 keeps the probed peak from being the
    // lowest, which is never masked.
    const Case cases[] = {
        { "lowest peak beside a 100x stronger one", { { 100, 1.0f }, { 102, 100.0f } }, 100, 0.0f },
        { "second peak beside a 100x stronger one", { { 50, 1.0f }, { 100, 1.0f }, { 102, 100.0f } }, 100, 1.0f },
        { "four bins from w, just below w", { { 50, 1.0f }, { 200, 10.0f }, { 204, 9.9f } }, 204, 1.0f },
        { "four bins from w, just above w", { { 50, 1.0f }, { 200, 10.0f }, { 204, 10.1f } }, 204, 0.0f },
        { "two peaks further on, below 4 w / d", { { 50, 1.0f }, { 300, 10.0f }, { 306, 0.5f }, { 310, 3.5f } }, 310, 1.0f },
        { "three peaks further on is out of reach", { { 50, 1.0f }, { 300, 10.0f }, { 303, 0.1f }, { 306, 0.1f }, { 310, 3.5f } }, 310, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SpectrumBuilder builder;
        for (auto [bin, magnitude] : c.peaks)
            builder.bin (bin, magnitude);
        auto a = analyse (builder, { .kind = 10 });
        EXPECT_EQ (a->maskedBin[c.probedBin], c.expectedMask);
    }
}

TEST (PitchSalience, BassSharpeningExponentRisesOverTheFirstFiftyBins)
{
    struct Case
    {
        int bin;
        int bassExponent;
    };
    // For kind 20 with base 10 the expected exponent climbs 0, 1, 5, 8 at bins 0, 1, 12, 30 and
    // holds at 10 from bin 49 on. Kind 10 returns the base unchanged for bases 10 and 18 alike.
    const Case cases[] = { { 0, 0 }, { 1, 1 }, { 12, 5 }, { 30, 8 }, { 49, 10 }, { 50, 10 }, { 600, 10 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bin);
        EXPECT_EQ (sharpeningExponent (20, c.bin, 10), c.bassExponent);
        EXPECT_EQ (sharpeningExponent (10, c.bin, 10), 10);
        EXPECT_EQ (sharpeningExponent (10, c.bin, 18), 18);
    }

    // Through the whole computation: a bin at half its region's peak is sharpened by 0.5^e.
    for (const auto& c : cases)
    {
        // Bin 0 is checked only through sharpeningExponent, not through a full analysis.
        if (c.bin == 0)
            continue;
        SCOPED_TRACE (c.bin);
        SpectrumBuilder builder;
        // Bin c.bin + 1 is louder, so both bins form one region whose peak is 2. Bin c.bin sits at
        // half that peak, so its expected sharpened value is 1 · 0.5^e, for example 1/1024 when e
        // = 10.
        builder.bin (c.bin, 1.0f).bin (c.bin + 1, 2.0f);
        for (int kind : { 10, 20 })
        {
            auto a = analyse (builder, { .kind = kind });
            const int e = kind == 20 ? c.bassExponent : 10;
            EXPECT_FLOAT_EQ (a->sharpened[c.bin], static_cast<float> (std::pow (0.5, e))) << "kind " << kind;
            EXPECT_FLOAT_EQ (a->sharpened[c.bin + 1], 2.0f) << "a region's peak keeps its magnitude";
        }
    }
}

TEST (PitchSalience, EnvelopeMixesThreeMovingAverages)
{
    auto a = analyse (SpectrumBuilder().bin (500, 1.0f));
    struct Case
    {
        int bin;
        float expected;
    };
    // A single unit bin adds 1/width to every window that covers it, weighted 0.5, 0.25 and 0.25.
    // The centred 19-bin window reaches 9 bins either side, so by bin 520 only the 70 and 150
    // windows remain. At 560 only the 150 window remains, and 600 and 400 lie outside all three.
    const Case cases[] = {
        { 500, 0.5f / 19 + 0.25f / 70 + 0.25f / 150 },
        { 509, 0.5f / 19 + 0.25f / 70 + 0.25f / 150 }, // widest reach of the 19-bin window
        { 520, 0.25f / 70 + 0.25f / 150 },
        { 560, 0.25f / 150 },
        { 600, 0.0f },
        { 400, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (a->envelope[c.bin], c.expected, 1e-6f) << "bin " << c.bin;
}

TEST (PitchSalience, CandidateWeightRisesFromPoint7AtPitch40ToOneAtPitch87)
{
    EXPECT_FLOAT_EQ (candidateWeight (40, 2.0f), 1.4f);
    EXPECT_FLOAT_EQ (candidateWeight (87, 2.0f), 2.0f);
    // The factor is linear in pitch: at 63 it is 0.7 + 0.3 · 23/47, about 0.847. At 28 it falls
    // below 0.7, so the line is not clamped under pitch 40.
    EXPECT_FLOAT_EQ (candidateWeight (63, 1.0f), 23.0f / 47.0f * 0.3f + 0.7f);
    EXPECT_LT (candidateWeight (28, 1.0f), 0.7f);
}

TEST (PitchSalience, ReferenceCandidateIsAcceptedOnlyWhenItsWeightReachesTheThreshold)
{
    const auto spectrum = bassTone (40, 48000).power();
    // A zero threshold reads the raw salience first, so the later thresholds scale with this
    // spectrum rather than being fixed numbers.
    const float salience = analyse (spectrum, { .threshold = 0.0f })->salience[40];
    ASSERT_GT (salience, 1.0f);

    // Weight at pitch 40 is 0.7 x salience: a threshold between the two keeps the pitch as the
    // reference but not among the accepted.
    auto a = analyse (spectrum, { .threshold = 0.85f * salience });
    EXPECT_EQ (a->referencePitch, 40);
    EXPECT_FALSE (acceptedHas (*a, 40));

    auto b = analyse (spectrum, { .threshold = 0.69f * salience });
    EXPECT_EQ (b->referencePitch, 40);
    EXPECT_TRUE (acceptedHas (*b, 40));
}

// Two bass tones a fifth apart make their common sub-octave root the strongest candidate.
std::unique_ptr<SalienceAnalysis> twoTones (int low, int interval, float ratio)
{
    const float r = ratio;
    SpectrumBuilder builder;
    // Both tones share one 11-harmonic amplitude shape, with the upper one scaled by ratio. The
    // noise takes the low slot as its second argument, so equal arguments give the same spectrum.
    // The reuse test depends on this when it rebuilds twoTones (47, 5, 1) by hand.
    builder.tone (slotToF0Bin (low, 48000), { 10, 8, 6, 5, 4, 3, 2.5f, 2, 1.5f, 1.2f, 1 })
        .tone (slotToF0Bin (low + interval, 48000), { 10 * r, 8 * r, 6 * r, 5 * r, 4 * r, 3 * r, 2.5f * r, 2 * r, 1.5f * r, 1.2f * r, r })
        .noise (0.2f, static_cast<std::uint32_t> (low));
    return analyse (builder);
}

TEST (PitchSalience, TopCandidateFailingTheCandidateTestIsPassedOverEvenAboveTheThreshold)
{
    auto a = twoTones (52, 7, 1.0f);
    const auto first = a->candidates[0];
    ASSERT_EQ (first.pitch, 40) << "the ghost root of 52 and 59";
    // The weight already clears 1.5, so the rejection checked below can only come from failing
    // isHarmonicCandidate at 1.1.
    ASSERT_GE (candidateWeight (first.pitch, first.salience), 1.5f);
    ASSERT_FALSE (isHarmonicCandidate (*a, first.pitch, 1.1f));

    EXPECT_FALSE (acceptedHas (*a, 40));
    EXPECT_EQ (a->candidates[1].pitch, 52);
    // With 40 passed over, both the reference and the head of the accepted list fall to the next
    // candidate, 52.
    EXPECT_EQ (a->referencePitch, 52);
    ASSERT_FALSE (a->accepted.empty());
    EXPECT_EQ (a->accepted.front().pitch, 52);
    EXPECT_TRUE (acceptedHas (*a, 59));
}

TEST (PitchSalience, WithoutAReferenceAmongTheTopThreeLaterCandidatesNeedWeightAndTest)
{
    auto a = twoTones (55, 5, 0.6f);
    // None of the top three passes the harmonic test, so no reference is chosen and referencePitch
    // stays 0.
    for (int c = 0; c < 3; ++c)
        ASSERT_FALSE (isHarmonicCandidate (*a, a->candidates[static_cast<size_t> (c)].pitch, 1.1f)) << c;
    EXPECT_EQ (a->referencePitch, 0);

    std::vector<int> expected;
    // Only candidates 3 to 10 are expected in accepted. They appear in rank order, and only when
    // the weight reaches 1.5 and the test at 1.1 passes.
    for (size_t c = 3; c < 11; ++c)
    {
        const auto candidate = a->candidates[c];
        if (candidateWeight (candidate.pitch, candidate.salience) >= 1.5f && isHarmonicCandidate (*a, candidate.pitch, 1.1f))
            expected.push_back (candidate.pitch);
    }
    ASSERT_FALSE (expected.empty());
    std::vector<int> accepted;
    for (const auto& c : a->accepted)
        accepted.push_back (c.pitch);
    EXPECT_EQ (accepted, expected);
}

TEST (PitchSalience, ZeroSpectrumGivesZeroSalienceAndAcceptsNothing)
{
    const std::array<float, 1024> silence {};
    for (int kind : { 10, 20 })
        for (int rate : { 44100, 48000 })
        {
            // The trace value packs kind and rate into one number, so each of the four runs can be
            // told apart.
            SCOPED_TRACE (kind * 100000 + rate);
            auto a = analyse (silence, { .kind = kind, .baseRate = rate });
            for (int p = 28; p <= 91; ++p)
                EXPECT_EQ (a->salience[p], 0.0f) << p;
            // Even at zero salience, candidates still lists all 64 slots from 28 to 91. Only
            // accepted stays empty.
            EXPECT_EQ (a->candidates.size(), 64u);
            EXPECT_TRUE (a->accepted.empty());
            EXPECT_EQ (a->referencePitch, 0);
            EXPECT_TRUE (a->peakBin.empty());
            EXPECT_TRUE (a->peakEnd.empty());
            EXPECT_EQ (a->unmaskedPeakTotal, 0.0f);
            for (float s : a->sharpened)
                ASSERT_EQ (s, 0.0f);
        }
}

TEST (PitchSalience, SlotsWithoutKernelCandidatesAlwaysHaveZeroSalience)
{
    SpectrumBuilder rich;
    rich.noise (1.0f, 7);
    for (int slot : { 36, 43, 50, 62, 75, 87 })
        rich.flatTone (slotToF0Bin (slot, 48000), 8.0f);

    for (int kind : { 10, 20 })
        for (int rate : { 44100, 48000 })
        {
            auto a = analyse (rich, { .kind = kind, .baseRate = rate });
            // These edge slots are expected to have no fundamental bin (harmonicBin [p][1] == 0)
            // on either grid and for either kind. That zeroes every derived field for them however
            // rich the spectrum.
            for (int p : { 28, 31, 35, 88, 89, 91 })
            {
                SCOPED_TRACE (p);
                EXPECT_EQ (a->salience[p], 0.0f);
                EXPECT_EQ (a->salienceCopy[p], 0.0f);
                EXPECT_EQ (a->harmonicSum[p], 0.0f);
                EXPECT_EQ (a->harmonicBin[p][1], 0);
            }
            // The positive value at 50 confirms that the zeroes above are not just an empty
            // result.
            EXPECT_GT (a->salience[50], 0.0f);
        }
}

TEST (PitchSalience, BaseRateSelectsTheKernelGridStrictlyWithin200HzOf48000)
{
    struct Case
    {
        int baseRate;
        float binWidthHz;
    };
    // The 48 kHz grid is chosen only for rates strictly between 47800 and 48200. Both bounds,
    // 44100 and 96000 all use the other bin width.
    const Case cases[] = {
        { 44100, 5.38330078125f }, { 47800, 5.38330078125f }, { 47801, 5.859375f }, { 48000, 5.859375f },
        { 48199, 5.859375f },      { 48200, 5.38330078125f }, { 96000, 5.38330078125f },
    };
    const auto spectrum = bassTone (50, 48000).power(); // a tone on the 48 kHz grid
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.baseRate);
        EXPECT_EQ (uses48kGrid (c.baseRate), c.binWidthHz == 5.859375f);
        auto a = analyse (spectrum, { .baseRate = c.baseRate });
        EXPECT_EQ (a->binWidthHz, c.binWidthHz);

        // The tone's fundamental in bins is the same; the pitch it maps to moves with the grid.
        const int expectedSlot = c.binWidthHz == 5.859375f ? 50 : 48;
        EXPECT_EQ (a->candidates.front().pitch, expectedSlot);
        EXPECT_NEAR (a->f0Bin[expectedSlot], slotToF0Bin (50, 48000), 0.25f);
    }
}

// One row of the capping table: the first four harmonic magnitudes of a 20-bin tone and the capped
// values expected for harmonics 1, 2 and 4.
struct CapCase
{
    const char* what;
    int kind;
    float h1, h2, h3, h4;
    float capped1, capped2, capped4;
};

TEST (PitchSalience, HarmonicsAreCappedByTheMedianOfTheFirstThreeWithTheBassAndDominantExceptions)
{
    // f0 of exactly 20 bins (slot 46 on the 48 kHz grid): every harmonic sits on its own peak bin,
    // where the sharpened value equals the magnitude.
    const CapCase cases[] = {
        { "loud 4th harmonic is capped", 10, 4, 8, 1, 6, 4, 4, 4 },
        { "bass leaves harmonics 1 and 2 uncapped", 20, 4, 8, 1, 6, 4, 8, 4 },
        { "guitar: dominant fundamental is not capped", 10, 8, 2, 1, 6, 8, 2, 2 },
        { "bass: dominant fundamental is not capped", 20, 8, 2, 1, 6, 8, 2, 2 },
        { "guitar: fundamental below the cap", 10, 1, 8, 4, 6, 1, 4, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SpectrumBuilder builder;
        builder.tone (20.0f, { c.h1, c.h2, c.h3, c.h4, 1, 1, 1, 1, 1, 1, 1 });
        auto a = analyse (builder, { .kind = c.kind });
        ASSERT_FLOAT_EQ (a->f0Bin[46], 20.0f);
        EXPECT_FLOAT_EQ (a->harmonicPeak[46][4], c.h4);
        EXPECT_FLOAT_EQ (a->harmonicCapped[46][1], c.capped1);
        EXPECT_FLOAT_EQ (a->harmonicCapped[46][2], c.capped2);
        EXPECT_FLOAT_EQ (a->harmonicCapped[46][4], c.capped4);
        // Harmonics 5 to 11, at magnitude 1 each, add the 7.
        EXPECT_FLOAT_EQ (a->harmonicSum[46], c.h1 + c.h2 + c.h3 + c.h4 + 7.0f) << "uncapped sharpened values";
        // Each harmonic has a region of its own, so its share is its capped value.
        for (int h = 1; h <= 11; ++h)
            EXPECT_FLOAT_EQ (a->harmonicShare[46][h], a->harmonicCapped[46][h]) << h;
    }
}

TEST (PitchSalience, HarmonicsInOnePeakRegionAllCarryTheValueOfTheLastOfThem)
{
    // A broad hump from bin 7 to 33 (top at 20) holds harmonics 1 and 2 of a 12-bin fundamental
    // (slot 37 on the 48 kHz grid); harmonic 2 sits higher on it than harmonic 1.
    SpectrumBuilder builder;
    // The hump is 8 − 0.6 · 8 = 3.2 near bin 12 and 8 − 0.6 · 4 = 5.6 near bin 24. Both lie in the
    // one region around bin 20, while harmonics 3 to 11 get separate partials from bin 36 up.
    for (int b = 7; b <= 33; ++b)
        builder.bin (b, 8.0f - 0.6f * static_cast<float> (std::abs (b - 20)));
    for (int h = 3; h <= 11; ++h)
        builder.partial (12.0f * static_cast<float> (h), 3.0f);

    for (int kind : { 10, 20 })
    {
        SCOPED_TRACE (kind);
        auto a = analyse (builder, { .kind = kind });
        const int k = 37;
        const int b1 = a->harmonicBin[k][1], b2 = a->harmonicBin[k][2];
        ASSERT_EQ (a->peakOfBin[b1], a->peakOfBin[b2]);
        ASSERT_LT (a->harmonicCapped[k][1], a->harmonicCapped[k][2]);

        // For kind 10, both harmonics in the region take harmonic 2's capped value, because it is
        // the later of the two.
        const float regionValue = a->harmonicCapped[k][2];
        if (kind == 10)
        {
            EXPECT_FLOAT_EQ (a->harmonicShare[k][1], regionValue);
            EXPECT_FLOAT_EQ (a->harmonicShare[k][2], regionValue);
        }
        else
        {
            // The bass takes the smaller of the region's value and the harmonic's own sharpened value.
            EXPECT_FLOAT_EQ (a->harmonicShare[k][1], std::min (regionValue, a->sharpened[b1]));
            EXPECT_FLOAT_EQ (a->harmonicShare[k][1], a->harmonicCapped[k][1]);
            EXPECT_FLOAT_EQ (a->harmonicShare[k][2], regionValue);
        }

        // The loop stops at the first harmonic with bin 0, the same point at which the expected
        // salience sum ends.
        float sum = 0.0f;
        for (int h = 1; h <= 11 && a->harmonicBin[k][h] != 0; ++h)
            sum += a->harmonicShare[k][h];
        EXPECT_FLOAT_EQ (a->salience[k], sum);
    }
}

TEST (PitchSalience, SteadyStateComputationAllocatesNothing)
{
    const auto spectrum = bassTone (45, 44100).power();
    SalienceAnalysis analysis;
    // The first call fills the record's storage. Only the next two calls are counted, and the
    // second of them changes kind, rate and the integer argument after the rate.
    computeSalience (analysis, 20, spectrum.data(), 44100, 10, 1.5f);

    AllocationCounter counter;
    computeSalience (analysis, 20, spectrum.data(), 44100, 10, 1.5f);
    computeSalience (analysis, 10, spectrum.data(), 48000, 8, 1.5f);
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST (PitchSalience, ReusedRecordGivesTheSameResultAsAFreshOne)
{
    const auto first = twoTones (47, 5, 1.0f);
    auto reused = std::make_unique<SalienceAnalysis>();
    const auto other = bassTone (60, 48000).power();
    // The record first holds another tone's results and a planted failed verdict in testCache. Any
    // state carried into the next call would show in the comparisons below.
    computeSalience (*reused, 20, other.data(), 48000, 10, 1.5f);
    reused->testCache[1][50] = -1;

    SpectrumBuilder builder;
    // This rebuilds exactly the spectrum of twoTones (47, 5, 1.0f): the same shapes, the upper
    // tone five slots up, and the same noise seed.
    builder.tone (slotToF0Bin (47, 48000), { 10, 8, 6, 5, 4, 3, 2.5f, 2, 1.5f, 1.2f, 1 })
        .tone (slotToF0Bin (52, 48000), { 10, 8, 6, 5, 4, 3, 2.5f, 2, 1.5f, 1.2f, 1 })
        .noise (0.2f, 47u);
    const auto spectrum = builder.power();
    computeSalience (*reused, 20, spectrum.data(), 48000, 10, 1.5f);

    EXPECT_EQ (reused->candidates.size(), first->candidates.size());
    EXPECT_EQ (reused->accepted.size(), first->accepted.size());
    EXPECT_EQ (reused->peakBin, first->peakBin);
    EXPECT_EQ (reused->peakStart, first->peakStart);
    EXPECT_EQ (reused->peakEnd, first->peakEnd);
    EXPECT_EQ (reused->referencePitch, first->referencePitch);
    // The planted −1 must be cleared, leaving slot 50's row 1 uncomputed (0) as in a fresh record.
    EXPECT_EQ (reused->testCache[1][50], 0);
}
} // namespace
} // namespace corvane::test
