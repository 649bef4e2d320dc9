#include "AnalysisBuilder.h"
#include "PitchSets.h"

#include "Recognition/GuitarSpectrumProcessor.h"
#include "Recognition/HarmonicAttribution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvane
{
namespace
{
using test::AnalysisBuilder;

struct Tables
{
    std::int32_t assigned[92][12];
    float profile[92][12];

    Tables()
    {
        for (auto& row : assigned)
            for (auto& v : row)
                v = -7;
        for (auto& row : profile)
            for (auto& v : row)
                v = -7.0f;
    }
};

using test::notesOf;

// One note at f0 = 20 bins with a peak region of its own under every harmonic.
AnalysisBuilder singleNote (const std::vector<float>& levels)
{
    AnalysisBuilder b;
    b.setNote (40, 20.0f);
    for (int h = 1; h <= 11; ++h)
        b.addPeak (20 * h, levels[(size_t) h - 1]);
    return b;
}
} // namespace

TEST (HarmonicAttribution, EmptySetClearsTheTrackedRowsOnly)
{
    AnalysisBuilder b = singleNote (std::vector<float> (11, 1.0f));
    auto tables = std::make_unique<Tables>();
    attributeHarmonics (*b, PitchMask(), tables->assigned, tables->profile);

    for (int row = 0; row < 92; ++row)
        for (int m = 0; m < 12; ++m)
        {
            EXPECT_EQ (tables->assigned[row][m], row < 28 ? -7 : 0);
            EXPECT_EQ (tables->profile[row][m], row < 28 ? -7.0f : 0.0f);
        }
}

TEST (HarmonicAttribution, SingleNoteOwnsItsOddHarmonicsAndLimitsTheOthersToItsEnvelope)
{
    // Odd harmonics at 1.0, even ones louder at 2.0: the even harmonics never own their
    // peaks, so they are limited to the line through the odd ones; the tenth lies
    // between the ninth and the eleventh, which anchors that line at 0.01.
    std::vector<float> levels;
    for (int h = 1; h <= 11; ++h)
        levels.push_back (h % 2 == 1 ? 1.0f : 2.0f);
    AnalysisBuilder b = singleNote (levels);

    auto tables = std::make_unique<Tables>();
    attributeHarmonics (*b, notesOf ({ 40 }), tables->assigned, tables->profile);

    for (int m = 1; m <= 11; ++m)
    {
        EXPECT_EQ (tables->assigned[40][m], m % 2 == 1 ? 20 * m : 0) << m;
        const float expected = m % 2 == 1 ? 1.0f : (m == 10 ? 1.0f + (0.01f - 1.0f) / 2.0f : 1.0f);
        EXPECT_NEAR (tables->profile[40][m], expected, 1e-6f) << m;
    }
    EXPECT_EQ (tables->assigned[40][0], 0);
    EXPECT_EQ (tables->profile[40][0], 0.0f);
    EXPECT_EQ (tables->assigned[41][1], 0); // other rows cleared
}

TEST (HarmonicAttribution, SingleNoteWithEveryHarmonicOwnedKeepsItsMagnitudes)
{
    // Wide regions: each even harmonic shares a region with the odd harmonic below
    // it, which owns the whole region.
    AnalysisBuilder b;
    b.setNote (40, 20.0f);
    const float levels[] { 0.9f, 0.3f, 0.8f, 0.2f, 0.6f, 0.1f };
    for (int r = 0; r < 6; ++r)
    {
        const int odd = 20 * (2 * r + 1);
        b.addRegion (odd - 5, odd + 26, 0.05f, odd);
        b->magnitude[odd] = levels[r];
        if (2 * r + 2 <= 11)
            b->magnitude[odd + 20] = 0.5f * levels[r];
    }

    auto tables = std::make_unique<Tables>();
    attributeHarmonics (*b, notesOf ({ 40 }), tables->assigned, tables->profile);
    for (int m = 1; m <= 11; ++m)
    {
        const int bin = 20 * m;
        EXPECT_EQ (tables->assigned[40][m], bin) << m;
        EXPECT_FLOAT_EQ (tables->profile[40][m], b->magnitude[bin]) << m;
    }
}

TEST (HarmonicAttribution, AHarmonicClaimsAPeakOnlyWhenClearlyLouderThanTheClaimOnIt)
{
    // Note 52 (f0 60 bins) and note 33 (f0 20 bins, third harmonic at 60). Note 52 is
    // processed first; its fundamental sits at the region's edge bin 58, so its claim
    // on the peak bin 60 is the edge level. The lower note's third harmonic takes the
    // region only when 0.7 x 1.0 exceeds that claim.
    struct Case
    {
        float edgeLevel;
        bool lowerNoteOwns;
    };
    for (const auto& c : { Case { 0.4f, true }, Case { 0.69f, true }, Case { 0.71f, false }, Case { 1.0f, false } })
    {
        AnalysisBuilder b;
        b.setNote (33, 20.0f);
        b.setNote (52, 58.0f);
        b.addRegion (55, 66, 0.2f, 60);
        b->magnitude[60] = 1.0f;
        b->magnitude[58] = c.edgeLevel;
        b.addPeak (20, 1.0f);
        b.addPeak (40, 1.0f);

        auto tables = std::make_unique<Tables>();
        attributeHarmonics (*b, notesOf ({ 33, 52 }), tables->assigned, tables->profile);
        EXPECT_EQ (tables->assigned[33][3], c.lowerNoteOwns ? 60 : 0) << c.edgeLevel;
        EXPECT_EQ (tables->assigned[52][1], 58) << c.edgeLevel; // the fundamental is always assigned
        EXPECT_EQ (tables->assigned[33][1], 20);
        EXPECT_EQ (tables->assigned[33][2], 0); // even: never owned
    }
}

TEST (HarmonicAttribution, HigherNotesClaimFirstAndOnlySixAreTaken)
{
    // Notes 33 (f0 20) and 52 (f0 60) meet at bin 60 with equal magnitudes: whoever
    // claims first keeps the region, and that is the higher note.
    AnalysisBuilder b;
    b.setNote (33, 20.0f);
    b.setNote (52, 60.0f);
    for (int bin = 20; bin <= 220; bin += 20)
        b.addPeak (bin, 1.0f);

    auto tables = std::make_unique<Tables>();
    attributeHarmonics (*b, notesOf ({ 33, 52 }), tables->assigned, tables->profile);
    EXPECT_EQ (tables->assigned[52][1], 60);
    EXPECT_EQ (tables->assigned[33][3], 0);
    EXPECT_EQ (tables->assigned[33][9], 0);  // 180 = third harmonic of 52
    EXPECT_EQ (tables->assigned[33][5], 100);
    EXPECT_EQ (tables->assigned[33][1], 20);

    // A claim by an even harmonic also blocks the lower note, though it owns nothing:
    // note 45 (f0 30) claims bin 60 with its second harmonic.
    AnalysisBuilder e;
    e.setNote (33, 20.0f);
    e.setNote (45, 30.0f);
    for (int bin = 20; bin <= 330; bin += 10)
        e.addPeak (bin, 1.0f);
    attributeHarmonics (*e, notesOf ({ 33, 45 }), tables->assigned, tables->profile);
    EXPECT_EQ (tables->assigned[33][3], 0);
    EXPECT_EQ (tables->assigned[45][2], 0);

    // Seven notes: the lowest is left out entirely.
    AnalysisBuilder s;
    const int notes[] { 30, 40, 45, 50, 55, 60, 64 };
    for (int i = 0; i < 7; ++i)
    {
        s.setNote (notes[i], 11.0f + 13.0f * (float) i);
        s->magnitude[s->harmonicBin[notes[i]][1]] = 1.0f;
    }
    PitchMask seven;
    for (const int n : notes)
        seven.add (n);
    attributeHarmonics (*s, seven, tables->assigned, tables->profile);
    EXPECT_EQ (tables->assigned[30][1], 0);
    EXPECT_EQ (tables->profile[30][1], 0.0f);
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ (tables->assigned[notes[i]][1], s->harmonicBin[notes[i]][1]) << notes[i];
}

TEST (HarmonicAttribution, FinePitchPicksTheStrongestQualifyingBand)
{
    AnalysisBuilder b;
    const float binWidth = b->binWidthHz;
    auto noteHz = [] (double note) { return 6.875 * std::pow (2.0, (note + 3.0) / 12.0); };
    // Bands 49, 50, 51 hold their own note's frequency, band 50 slightly sharp.
    for (int band = 49; band <= 51; ++band)
        b->f0Bin[band] = (float) (noteHz (band + (band == 50 ? 0.1 : 0.0)) / binWidth);

    struct Case
    {
        const char* what;
        float pitch;
        int offset;
        float tolerance;
        float s49, s50, s51;
        float expectedPitch;
        float expectedSalience;
    };
    const Case cases[] {
        { "centre band", 50.0f, 0, 5000.0f, 2.0f, 3.0f, 2.0f, 50.1f, 3.0f },
        { "equal neighbour does not replace", 50.0f, 0, 5000.0f, 3.0f, 3.0f, 3.0f, 50.1f, 3.0f },
        { "stronger upper band", 50.0f, 0, 5000.0f, 2.0f, 3.0f, 4.0f, 51.0f, 4.0f },
        { "lower band must beat the upper choice", 50.0f, 0, 5000.0f, 3.5f, 3.0f, 4.0f, 51.0f, 4.0f },
        { "stronger lower band", 50.0f, 0, 5000.0f, 5.0f, 3.0f, 4.0f, 49.0f, 5.0f },
        { "neighbours outside the tolerance", 50.0f, 0, 0.04f, 5.0f, 3.0f, 4.0f, 50.1f, 3.0f },
        { "offset shifts the bands and the result", 38.0f, 12, 0.04f, 1.0f, 3.0f, 1.0f, 38.1f, 3.0f },
        { "no band qualifies", 50.0f, 0, 0.001f, 5.0f, 3.0f, 4.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        b->bandSalience[49] = c.s49;
        b->bandSalience[50] = c.s50;
        b->bandSalience[51] = c.s51;
        const FinePitch result = finePitchNear (*b, c.pitch, c.offset, c.tolerance);
        EXPECT_NEAR (result.pitch, c.expectedPitch, 1e-3f) << c.what;
        EXPECT_EQ (result.salience, c.expectedSalience) << c.what;
    }

    // A qualifying neighbour cannot take over when nothing was chosen and its
    // salience is not positive.
    b->bandSalience[49] = -1.0f;
    b->bandSalience[51] = 0.0f;
    EXPECT_EQ (finePitchNear (*b, 50.0f, 0, 0.001f).pitch, 0.0f);
}

TEST (HarmonicAttribution, FinePitchTargetFrequencyIsComputedInDoublePrecision)
{
    // 61 + 2^-18 is exact in float, but adding 3 in float rounds it to 64: the
    // target would then lie about 2.2e-7 (relative) below the true frequency.
    const float pitch = 61.0f + std::ldexp (1.0f, -18);
    const double ln2 = 0.69314718055995;
    const double exact = 6.875 * std::exp (((double) pitch + 3.0) / 12.0 * ln2);
    const double roundedSum = 6.875 * std::exp ((double) (pitch + 3.0f) / 12.0 * ln2);

    AnalysisBuilder b;
    b->binWidthHz = 1.0f;
    b->f0Bin[61] = (float) exact;
    b->bandSalience[61] = 1.0f;

    const float tolerance = 1.0e-7f;
    const double band = (double) b->f0Bin[61];
    ASSERT_LT (std::abs (1.0 - band / exact), tolerance);
    ASSERT_GT (std::abs (1.0 - band / roundedSum), tolerance);

    const FinePitch result = finePitchNear (*b, pitch, 0, tolerance);
    EXPECT_NEAR (result.pitch, 61.0f, 1e-4f);
    EXPECT_EQ (result.salience, 1.0f);
}

TEST (HarmonicAttribution, BandsOutsideTheTableNeverQualify)
{
    AnalysisBuilder b;
    b->f0Bin[91] = (float) (6.875 * std::pow (2.0, 94.0 / 12.0) / b->binWidthHz);
    b->bandSalience[91] = 1.0f;
    b->bandSalience[90] = 0.5f;
    // Memory that would lie just past the per-band tables, made attractive.
    b->f0Bin[0] = 1.0e6f;
    b->bandSalience[0] = 1.0e6f;

    const FinePitch top = finePitchNear (*b, 91.0f, 0, 5000.0f);
    EXPECT_NEAR (top.pitch, 91.0f, 1e-3f);
    EXPECT_EQ (top.salience, 1.0f);
    EXPECT_FLOAT_EQ (strongestBandFrequency (*b, 91.2f, 2.0f), 2.0f * b->f0Bin[91]);
    EXPECT_EQ (strongestBandFrequency (*b, 92.0f, 2.0f), 0.0f);
    EXPECT_EQ (finePitchNear (*b, 93.0f, 0, 5000.0f).pitch, 0.0f);
}

TEST (HarmonicAttribution, StrongestBandFrequencyPrefersStrictlyStrongerNeighbours)
{
    AnalysisBuilder b;
    for (int band = 59; band <= 61; ++band)
        b->f0Bin[band] = (float) band;

    struct Case
    {
        float s59, s60, s61;
        float expectedBand;
    };
    const Case cases[] {
        { 1.0f, 2.0f, 1.0f, 60.0f },
        { 2.0f, 2.0f, 2.0f, 60.0f },
        { 1.0f, 2.0f, 3.0f, 61.0f },
        { 4.0f, 2.0f, 3.0f, 59.0f },
        { 2.5f, 2.0f, 3.0f, 61.0f }, // 59 must beat the upper choice
    };
    for (const auto& c : cases)
    {
        b->bandSalience[59] = c.s59;
        b->bandSalience[60] = c.s60;
        b->bandSalience[61] = c.s61;
        EXPECT_EQ (strongestBandFrequency (*b, 59.6f, 1.5f), 1.5f * c.expectedBand);
    }
}

TEST (HarmonicAttribution, SpreadChangeIsTheCosineDistanceOfSpreadSpectra)
{
    AnalysisBuilder b;
    b.addPeak (100, 1.0f);
    b.addPeak (300, 0.5f);

    std::vector<float> spread (1024), previous (1024, 0.0f), current (1024, -1.0f);
    spreadPeaks (b->magnitude, spread.data(), 0.95f);

    // Against silence: 0, and current now holds this frame's spread spectrum.
    EXPECT_EQ (spreadChange (*b, previous.data(), current.data()), 0.0f);
    EXPECT_EQ (current, spread);

    // Against itself: no change, also when the reference is updated in place.
    EXPECT_NEAR (spreadChange (*b, spread.data(), current.data()), 0.0f, 1e-6f);
    std::vector<float> reference (spread);
    EXPECT_NEAR (spreadChange (*b, reference.data(), reference.data()), 0.0f, 1e-6f);
    EXPECT_EQ (reference, spread);

    // Against a disjoint spectrum: the full distance.
    std::vector<float> elsewhere (1024, 0.0f);
    elsewhere[800] = 1.0f;
    EXPECT_FLOAT_EQ (spreadChange (*b, elsewhere.data(), current.data()), 1.0f);

    // A silent frame against anything: 0.
    AnalysisBuilder silent;
    EXPECT_EQ (spreadChange (*silent, spread.data(), current.data()), 0.0f);
}
} // namespace corvane

namespace corvane
{
TEST (HarmonicAttribution, NeighbourCappedProfileLimitsEachHarmonicByItsNeighbourPositions)
{
    test::AnalysisBuilder b;
    b.setNote (40, 20.0f);
    const float levels[] { 3.0f, 1.0f, 5.0f, 2.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 4.0f };
    for (int h = 1; h <= 11; ++h)
        b->magnitude[20 * h] = levels[h - 1];
    b->magnitude[240] = 0.25f; // the position above the eleventh harmonic

    float cleared[12], profile[12];
    std::fill (std::begin (cleared), std::end (cleared), 9.0f);
    neighbourCappedProfile (*b, 40, cleared, profile);

    const float expected[12] {
        0.0f,
        1.0f,  // 3.0 capped by max(bin 0, harmonic 2)
        1.0f,  // 1.0 is below max(3, 5)
        2.0f,  // 5.0 capped by max(1, 2)
        2.0f,  // 2.0 is below max(5, 0.5)
        0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
        0.5f,  // 0.5 below max(0.5, 4)
        0.5f,  // 4.0 capped by max(0.5, 0.25)
    };
    for (int m = 0; m < 12; ++m)
    {
        EXPECT_EQ (cleared[m], 0.0f);
        EXPECT_EQ (profile[m], expected[m]) << m;
    }

    // Near the top of the spectrum a harmonic without a position above it is not capped.
    test::AnalysisBuilder top;
    top.setNote (60, 90.0f);
    top->magnitude[990] = 4.0f;
    neighbourCappedProfile (*top, 60, cleared, profile);
    EXPECT_EQ (profile[11], 4.0f);

    // A pitch without harmonics gives an empty profile.
    neighbourCappedProfile (*top, 61, cleared, profile);
    for (const float v : profile)
        EXPECT_EQ (v, 0.0f);
}
} // namespace corvane
