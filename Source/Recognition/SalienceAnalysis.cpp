/*
 * Sets up and reuses the per-frame record, and sums values over a pitch's harmonic bins. The
 * constructor reserves the lists once and then resets. Each later reset clears values and lists
 * while std::vector::clear keeps the reserved room. The harmonic sums walk harmonicBin for one
 * pitch and add one value per valid bin, taken from magnitude or from the square of sharpened.
 */
#include "Recognition/SalienceAnalysis.h"

#include <algorithm>

namespace corvane
{
// Strict greater-than, so it is a valid ordering for std::sort and equal saliences compare as
// equivalent.
bool bySalienceDescending (const SalienceCandidate& a, const SalienceCandidate& b) noexcept
{
    return a.salience > b.salience;
}

SalienceAnalysis::SalienceAnalysis()
{
    candidates.reserve (numPitches);
    accepted.reserve (numPitches);
    peakBin.reserve (peakCapacity);
    peakStart.reserve (peakCapacity);
    peakEnd.reserve (peakCapacity);
    // reset runs after the reserves, so construction and reuse share one definition of the cleared
    // state.
    reset();
}

void SalienceAnalysis::reset() noexcept
{
    // Every plain field is cleared, not only those a fresh record is
    // documented to zero: a record reused across frames must not let any
    // value of the previous frame leak into this one.
    std::fill_n (bandSalience, numPitches, 0.0f);
    std::fill_n (f0Bin, numPitches, 0.0f);
    binWidthHz = 0.0f;
    // Two-dimensional arrays are filled from their first element as one contiguous run of
    // numPitches * numHarmonics values.
    std::fill_n (&harmonicBin[0][0], numPitches * numHarmonics, 0);
    std::fill_n (&harmonicPeak[0][0], numPitches * numHarmonics, 0.0f);
    std::fill_n (&harmonicCapped[0][0], numPitches * numHarmonics, 0.0f);
    std::fill_n (&harmonicShare[0][0], numPitches * numHarmonics, 0.0f);
    std::fill_n (salience, numPitches, 0.0f);
    std::fill_n (sharpened, numBins, 0.0f);
    std::fill_n (magnitude, numBins, 0.0f);
    std::fill_n (peakOfBin, numBins, 0);
    std::fill_n (maskedBin, numBins, 0.0f);
    std::fill_n (envelope, numBins, 0.0f);
    std::fill_n (salienceCopy, numPitches, 0.0f);
    std::fill_n (evidence, numPitches, 0.0f);
    std::fill_n (harmonicSum, numPitches, 0.0f);
    candidates.clear();
    accepted.clear();
    peakBin.clear();
    peakStart.clear();
    peakEnd.clear();
    referencePitch = 0;
    unmaskedPeakTotal = 0.0f;
    std::fill_n (&testCache[0][0], 3 * numPitches, 0);
}

namespace
{
template <typename Read>
float sumOverHarmonics (const SalienceAnalysis& analysis, int pitch, Read read) noexcept
{
    if (pitch < 0 || pitch >= SalienceAnalysis::numPitches)
        return 0.0f;
    float sum = 0.0f;
    // Starts at h = 1, so column 0 of harmonicBin is never read. Bin 0 and out-of-range bins are
    // skipped, so an entry that a reset left at zero adds nothing.
    for (int h = 1; h < SalienceAnalysis::numHarmonics; ++h)
    {
        const auto bin = analysis.harmonicBin[pitch][h];
        if (bin > 0 && bin < SalienceAnalysis::numBins)
            sum += read (bin);
    }
    return sum;
}
} // namespace

float harmonicMagnitudeSum (const SalienceAnalysis& analysis, int pitch) noexcept
{
    return sumOverHarmonics (analysis, pitch, [&analysis] (int bin) { return analysis.magnitude[bin]; });
}

float harmonicEnergy (const SalienceAnalysis& analysis, int pitch) noexcept
{
    // Squares sharpened per bin, so strong peaks weigh more than amplitude alone would give; e.g.
    // values 2 and 3 sum to 13.
    return sumOverHarmonics (analysis, pitch, [&analysis] (int bin) {
        const float v = analysis.sharpened[bin];
        return v * v;
    });
}
} // namespace corvane
