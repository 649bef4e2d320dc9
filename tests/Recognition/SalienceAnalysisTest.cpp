/*
 * Tests the salience analysis record. Construction zeroes the checked fields and reserves room in
 * the lists, and reset returns a scribbled record to that state without allocating. The harmonic
 * sums skip harmonics that have no bin and pitches outside the table. Candidates sort by falling
 * salience. Helpers give every field a nonzero value and compare two records field by field.
 */
#include "Recognition/SalienceAnalysis.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace corvane
{
namespace
{
// Compares every plain field of two records byte for byte, and the lists by
// content; the record is large, so tests keep it on the heap.
void expectSameState (const SalienceAnalysis& a, const SalienceAnalysis& b)
{
// A memcmp per field compares exact bytes, so 0.0f and -0.0f count as different and padding
// between fields is ignored; multidimensional arrays are covered whole by sizeof.
#define CORVANE_SAME_FIELD(field) EXPECT_EQ (std::memcmp (&a.field, &b.field, sizeof (a.field)), 0) << #field
    CORVANE_SAME_FIELD (bandSalience);
    CORVANE_SAME_FIELD (f0Bin);
    CORVANE_SAME_FIELD (binWidthHz);
    CORVANE_SAME_FIELD (harmonicBin);
    CORVANE_SAME_FIELD (harmonicPeak);
    CORVANE_SAME_FIELD (harmonicCapped);
    CORVANE_SAME_FIELD (harmonicShare);
    CORVANE_SAME_FIELD (salience);
    CORVANE_SAME_FIELD (sharpened);
    CORVANE_SAME_FIELD (magnitude);
    CORVANE_SAME_FIELD (peakOfBin);
    CORVANE_SAME_FIELD (maskedBin);
    CORVANE_SAME_FIELD (envelope);
    CORVANE_SAME_FIELD (salienceCopy);
    CORVANE_SAME_FIELD (evidence);
    CORVANE_SAME_FIELD (harmonicSum);
    CORVANE_SAME_FIELD (referencePitch);
    CORVANE_SAME_FIELD (unmaskedPeakTotal);
    CORVANE_SAME_FIELD (testCache);
#undef CORVANE_SAME_FIELD
    // The candidate and accepted lists are compared by size only, and the peak lists element by
    // element through vector equality.
    EXPECT_EQ (a.candidates.size(), b.candidates.size());
    EXPECT_EQ (a.accepted.size(), b.accepted.size());
    EXPECT_EQ (a.peakBin, b.peakBin);
    EXPECT_EQ (a.peakStart, b.peakStart);
    EXPECT_EQ (a.peakEnd, b.peakEnd);
}

// Moves every field away from its constructed value, so a reset that skips any field fails
// expectSameState.
void scribble (SalienceAnalysis& a)
{
    auto fill = [] (auto& array, auto value) {
        using Element = std::remove_cvref_t<decltype (value)>;
        // The element type comes from the value, so int arrays get 7 and float arrays get 3.0f. A
        // multidimensional array is written as one flat run of sizeof (array) / sizeof (Element)
        // elements.
        std::fill_n (reinterpret_cast<Element*> (&array), sizeof (array) / sizeof (Element), value);
    };
    fill (a.bandSalience, 3.0f);
    fill (a.f0Bin, 3.0f);
    a.binWidthHz = 5.859375f;
    fill (a.harmonicBin, 7);
    fill (a.harmonicPeak, 3.0f);
    fill (a.harmonicCapped, 3.0f);
    fill (a.harmonicShare, 3.0f);
    fill (a.salience, 3.0f);
    fill (a.sharpened, 3.0f);
    fill (a.magnitude, 3.0f);
    fill (a.peakOfBin, 7);
    fill (a.maskedBin, 1.0f);
    fill (a.envelope, 3.0f);
    fill (a.salienceCopy, 3.0f);
    fill (a.evidence, 3.0f);
    fill (a.harmonicSum, 3.0f);
    // -1 sets every bit, so any cache entry that reset leaves behind shows up.
    fill (a.testCache, -1);
    a.referencePitch = 40;
    a.unmaskedPeakTotal = 9.0f;
    // 64 candidates, 11 accepted entries and 511 peaks stay within the capacities the constructor
    // reserves, so these pushes need no allocation either.
    for (int i = 0; i < 64; ++i)
        a.candidates.push_back ({ 1.0f, 28 + i });
    for (int i = 0; i < 11; ++i)
        a.accepted.push_back ({ 1.0f, 28 + i });
    for (int i = 0; i < 511; ++i)
    {
        a.peakBin.push_back (i);
        a.peakStart.push_back (i);
        a.peakEnd.push_back (i);
    }
}
} // namespace

TEST (SalienceAnalysis, ConstructedEmptyAndZeroWithRoomReserved)
{
    auto a = std::make_unique<SalienceAnalysis>();
    EXPECT_EQ (a->binWidthHz, 0.0f);
    EXPECT_EQ (a->referencePitch, 0);
    EXPECT_EQ (a->unmaskedPeakTotal, 0.0f);
    for (int p = 0; p < SalienceAnalysis::numPitches; ++p)
    {
        EXPECT_EQ (a->evidence[p], 0.0f);
        EXPECT_EQ (a->salienceCopy[p], 0.0f);
        EXPECT_EQ (a->harmonicSum[p], 0.0f);
        EXPECT_EQ (a->testCache[0][p] | a->testCache[1][p] | a->testCache[2][p], 0);
    }
    EXPECT_TRUE (a->candidates.empty());
    EXPECT_TRUE (a->accepted.empty());
    EXPECT_TRUE (a->peakBin.empty());
    EXPECT_GE (a->peakBin.capacity(), 511u);
    EXPECT_GE (a->peakStart.capacity(), 511u);
    EXPECT_GE (a->peakEnd.capacity(), 511u);
    EXPECT_GE (a->candidates.capacity(), 64u);
    EXPECT_GE (a->accepted.capacity(), 64u);
}

TEST (SalienceAnalysis, ResetRestoresTheConstructedStateWithoutAllocating)
{
    const auto fresh = std::make_unique<SalienceAnalysis>();
    auto used = std::make_unique<SalienceAnalysis>();

    for (int frame = 0; frame < 3; ++frame)
    {
        // The counter also spans scribble, so reset must keep the reserved capacity: a reset that
        // freed the lists would make the next frame's pushes allocate.
        test::AllocationCounter counter;
        scribble (*used); // fills every list up to the most a frame can produce
        used->reset();
        EXPECT_EQ (counter.allocations(), 0u) << "frame " << frame;
        expectSameState (*used, *fresh);
    }
}

TEST (SalienceAnalysis, HarmonicSumsSkipHarmonicsWithoutABin)
{
    auto a = std::make_unique<SalienceAnalysis>();
    for (int b = 0; b < SalienceAnalysis::numBins; ++b)
    {
        a->magnitude[b] = static_cast<float> (b);
        a->sharpened[b] = static_cast<float> (b) * 0.5f;
    }
    a->magnitude[0] = 1000.0f; // a harmonic without a bin must not read bin 0
    a->sharpened[0] = 1000.0f;
    const int bins[SalienceAnalysis::numHarmonics] = { 0, 10, 20, 30, 0, 50, 60, 70, 80, 90, 100, 110 };
    std::copy (bins, bins + SalienceAnalysis::numHarmonics, a->harmonicBin[40]);
    // Entry 0 is given a nonzero bin, but the expected sums below leave it out, which proves it is
    // never read.
    a->harmonicBin[40][0] = 5; // entry 0 is not a harmonic: never read

    // Bins 10..110 without 40: 10 + 20 + 30 + 50 + ... + 110 = 620.
    EXPECT_FLOAT_EQ (harmonicMagnitudeSum (*a, 40), 620.0f);
    // The expected energy squares the sharpened value of each harmonic that has a bin. Bin b holds
    // b * 0.5, so bin 10 adds 25.
    float energy = 0.0f;
    for (int b : bins)
        if (b > 0)
            energy += (b * 0.5f) * (b * 0.5f);
    EXPECT_FLOAT_EQ (harmonicEnergy (*a, 40), energy);

    // Pitch 41 has every bin zero, so every harmonic is skipped.
    EXPECT_EQ (harmonicMagnitudeSum (*a, 41), 0.0f); // no bins at all
    // Both sums give zero for -1, 92 and 1000.
    for (int pitch : { -1, 92, 1000 })
    {
        EXPECT_EQ (harmonicMagnitudeSum (*a, pitch), 0.0f);
        EXPECT_EQ (harmonicEnergy (*a, pitch), 0.0f);
    }
}

TEST (SalienceCandidate, OrderingPutsTheLargestSalienceFirst)
{
    std::vector<SalienceCandidate> list { { 0.5f, 40 }, { 2.0f, 52 }, { -1.0f, 30 }, { 1.0f, 33 } };
    std::sort (list.begin(), list.end(), bySalienceDescending);
    EXPECT_EQ (list[0].pitch, 52);
    EXPECT_EQ (list[1].pitch, 33);
    EXPECT_EQ (list[2].pitch, 40);
    EXPECT_EQ (list[3].pitch, 30);
    // For equal saliences the comparator returns false whatever the pitches, as std::sort
    // requires.
    EXPECT_FALSE (bySalienceDescending ({ 1.0f, 1 }, { 1.0f, 2 }));
}
} // namespace corvane
