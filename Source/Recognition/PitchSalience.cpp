/*
 * Turns one power spectrum into per-pitch salience inside a single SalienceAnalysis record.
 * Magnitudes are split into peak regions, weak side lobes are masked and each region is sharpened
 * towards its peak; a harmonic-sum kernel gives each pitch slot its fundamental, whose harmonics
 * are read, capped and shared per region. The summed saliences are ranked and the leading
 * candidates tested and accepted, and each step reads what the earlier ones stored in the record.
 */
#include "Recognition/PitchSalience.h"

#include "Recognition/HarmonicAccess.h"
#include "Recognition/HarmonicMeasures.h"
#include "Recognition/HarmonicSumKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace corvane
{
using namespace harmonics;

namespace
{
void startFrame (SalienceAnalysis& a, const float* spectrum) noexcept
{
    // Clearing the memo makes passesHarmonicProfile recompute every verdict for the new frame.
    std::memset (a.testCache, 0, sizeof (a.testCache));
    a.referencePitch = 0;
    a.candidates.clear();
    a.accepted.clear();
    for (int i = 0; i < spectrumBins; ++i)
        a.magnitude[i] = std::sqrt (spectrum[i]);
}

void buildEnvelope (SalienceAnalysis& a) noexcept
{
    float narrow[spectrumBins], wide[spectrumBins], widest[spectrumBins];
    movingAverage (a.magnitude, spectrumBins, 19, narrow);
    movingAverage (a.magnitude, spectrumBins, 70, wide);
    movingAverage (a.magnitude, spectrumBins, 150, widest);
    for (int i = 0; i < spectrumBins; ++i)
        a.envelope[i] = 0.5f * narrow[i] + 0.25f * wide[i] + 0.25f * widest[i];
}

/** Peaks and their regions; region i runs from peakStart[i] up to peakEnd[i] (exclusive). */
void findPeakRegions (SalienceAnalysis& a) noexcept
{
    a.peakBin.clear();
    a.peakStart.clear();
    a.peakEnd.clear();
    findPeaksAndValleys (a.magnitude, a.peakStart, a.peakBin);

    // Each region ends where the next one starts and the last runs to the top bin, so regions
    // cover the bins from the first start upward without gaps.
    if (! a.peakStart.empty())
    {
        for (size_t i = 1; i < a.peakStart.size(); ++i)
            a.peakEnd.push_back (a.peakStart[i]);
        a.peakEnd.push_back (spectrumBins);
    }

    // At most 199 peaks survive (the highest-frequency ones go); the last kept region
    // then ends where the first dropped one began.
    while (a.peakBin.size() >= static_cast<size_t> (peakTableSize))
    {
        a.peakBin.pop_back();
        a.peakStart.pop_back();
        a.peakEnd.pop_back();
    }

    // Bins below the first region, or beyond the last kept one, stay mapped to peak 0 and count
    // with it in later per-region tables.
    std::fill (std::begin (a.peakOfBin), std::end (a.peakOfBin), 0);
    for (int i = 0; i < peakCount (a); ++i)
        for (int bin = a.peakStart[static_cast<size_t> (i)]; bin < a.peakEnd[static_cast<size_t> (i)]; ++bin)
            a.peakOfBin[bin] = i;
}

/** A peak close to a much stronger one is a side lobe: its whole region is masked.
    The first peak is never masked. */
void maskSidePeaks (SalienceAnalysis& a) noexcept
{
    std::fill (std::begin (a.maskedBin), std::end (a.maskedBin), 0.0f);
    const int peaks = peakCount (a);
    const auto peakBin = [&] (int i) { return static_cast<int> (a.peakBin[static_cast<size_t> (i)]); };

    for (int i = 0; i < peaks; ++i)
    {
        const float w = a.magnitude[peakBin (i)];
        const auto maskIfDominated = [&] (int j) {
            const int d = std::abs (peakBin (j) - peakBin (i));
            // The bound falls with distance: with w = 10, a neighbour 8 bins away is masked when
            // below 5, one 2 bins away when below 20.
            if (4.0f * w / static_cast<float> (d) > a.magnitude[peakBin (j)])
                for (int bin = a.peakStart[static_cast<size_t> (j)]; bin < a.peakEnd[static_cast<size_t> (j)]; ++bin)
                    a.maskedBin[bin] = 1.0f;
        };
        for (int j : { i + 1, i + 2 })
            if (j < peaks)
                maskIfDominated (j);
        for (int j : { i - 1, i - 2 })
            if (j >= 1)
                maskIfDominated (j);
    }
}

void sharpen (SalienceAnalysis& a, int kind, int exponent) noexcept
{
    // Each region's bins are scaled to its peak, 1 at the peak itself; bins outside every region
    // keep their raw magnitude here.
    float normalised[spectrumBins];
    std::copy (std::begin (a.magnitude), std::end (a.magnitude), normalised);
    for (int i = 0; i < peakCount (a); ++i)
    {
        const int start = a.peakStart[static_cast<size_t> (i)];
        const int end = a.peakEnd[static_cast<size_t> (i)];
        const float largest = *std::max_element (a.magnitude + start, a.magnitude + end);
        for (int bin = start; bin < end; ++bin)
            normalised[bin] = a.magnitude[bin] / largest;
    }

    for (int i = 0; i < spectrumBins; ++i)
    {
        const int e = sharpeningExponent (kind, i, exponent);
        // Peaks keep their height and skirts shrink: with e = 8, a bin at half its region's peak
        // keeps 1/256 of its magnitude.
        a.sharpened[i] = static_cast<float> (static_cast<double> (a.magnitude[i]) * std::pow (static_cast<double> (normalised[i]), e));
    }
}

void readHarmonics (SalienceAnalysis& a, int k, bool bass) noexcept
{
    auto& bins = a.harmonicBin[k];
    auto& peak = a.harmonicPeak[k];
    auto& capped = a.harmonicCapped[k];
    auto& share = a.harmonicShare[k];

    std::fill (std::begin (share), std::end (share), 0.0f);
    for (int h = 0; h <= count; ++h)
    {
        // Harmonic h lies at h times the fundamental bin, rounded to nearest; one past the top bin
        // keeps bin 0 from fillHarmonicTables, and later loops treat bin 0 as absent.
        const int bin = static_cast<int> (std::floor (static_cast<float> (h) * a.f0Bin[k] + 0.5f));
        if (bin < spectrumBins)
            bins[h] = bin;
    }

    // A pitch without positive band salience (NaN included) keeps its bins but zero peak, capped
    // and share values: its salience is 0, yet sumHarmonicPeaks still counts it.
    if (! (a.bandSalience[k] > 0.0f))
        return;

    for (int h = 1; h <= count; ++h)
        peak[h] = bins[h] > 0 ? a.sharpened[bins[h]] : 0.0f;

    // One loud partial must not carry the pitch: limit every harmonic to the median of the first three.
    const float cap = median3 (peak[1], peak[2], peak[3]);
    // Example: peaks 0.2, 0.9 and 0.4 give a cap of 0.4, so the guitar counts the second harmonic
    // as 0.4; the bass keeps harmonics 1 and 2 uncapped.
    for (int h = 1; h <= count; ++h)
        if (bins[h] > 0)
            capped[h] = (bass && h <= 2) ? peak[h] : std::min (cap, peak[h]);

    // ... except a dominant fundamental, and a dominant second harmonic behind it.
    if (peak[1] > peak[2] && peak[1] > peak[3])
    {
        capped[1] = peak[1];
        if (peak[2] > peak[3])
            capped[2] = peak[2];
    }

    // Harmonics in one peak region all carry the value of the highest of them.
    float regionValue[peakTableSize] {};
    // Later harmonics overwrite earlier ones, so the highest-numbered harmonic in a region sets
    // that region's value.
    for (int h = 1; h <= count; ++h)
        if (bins[h] > 0)
            regionValue[a.peakOfBin[bins[h]]] = capped[h];
    for (int h = 1; h <= count; ++h)
    {
        if (bins[h] <= 0)
            continue;
        const float value = regionValue[a.peakOfBin[bins[h]]];
        share[h] = bass ? std::min (value, a.sharpened[bins[h]]) : value;
    }
}

void fillHarmonicTables (SalienceAnalysis& a, bool bass) noexcept
{
    std::memset (a.harmonicBin, 0, sizeof (a.harmonicBin));
    std::memset (a.harmonicPeak, 0, sizeof (a.harmonicPeak));
    std::memset (a.harmonicCapped, 0, sizeof (a.harmonicCapped));
    for (int k = firstPitch; k <= lastPitch; ++k)
        readHarmonics (a, k, bass);
}

void sumSaliences (SalienceAnalysis& a) noexcept
{
    std::fill (std::begin (a.salience), std::end (a.salience), 0.0f);
    for (int k = firstPitch; k <= lastPitch; ++k)
    {
        float sum = 0.0f;
        // Stopping at the first bin 0 ends the sum at the first harmonic past the spectrum, or at
        // once when the fundamental rounds to bin 0.
        for (int h = 1; h <= count && a.harmonicBin[k][h] != 0; ++h)
            sum += a.harmonicShare[k][h];
        a.salience[k] = sum;
    }
}

void rankCandidates (SalienceAnalysis& a) noexcept
{
    std::array<SalienceCandidate, lastPitch - firstPitch + 1> ranking;
    for (int k = firstPitch; k <= lastPitch; ++k)
        ranking[static_cast<size_t> (k - firstPitch)] = SalienceCandidate { a.salience[k], k };
    std::sort (ranking.begin(), ranking.end(), bySalienceDescending);

    for (const auto& candidate : ranking)
    {
        // Negative and NaN saliences fail this test and never become candidates.
        if (! (candidate.salience >= 0.0f))
            continue;
        a.candidates.push_back (candidate);
        a.salienceCopy[candidate.pitch] = candidate.salience;
    }
}

/** Among the first eleven candidates: the first of the top three that passes the
    candidate test becomes the reference (accepted only when heavy enough); top-three
    candidates before it that fail are passed over; after it, a candidate needs both
    the weight and the test. */
void acceptCandidates (SalienceAnalysis& a, int kind, float threshold) noexcept
{
    const float factor = kind == bassKind ? 1.1f : 1.0f;
    const int considered = std::min (static_cast<int> (a.candidates.size()), 11);

    for (int c = 0; c < considered; ++c)
    {
        const auto candidate = a.candidates[static_cast<size_t> (c)];
        const float w = candidateWeight (candidate.pitch, a.salience[candidate.pitch]);

        // From the fourth candidate on, or once a reference exists, every candidate takes the else
        // branch; if none of the top three passes, referencePitch stays 0.
        if (a.referencePitch <= 0 && c < 3)
        {
            if (isHarmonicCandidate (a, candidate.pitch, factor))
            {
                a.referencePitch = candidate.pitch;
                // Example: threshold 5, pitch 64 with salience 5.5 weighs 0.853 x 5.5 = 4.69, so
                // it becomes the reference without being accepted.
                if (w >= threshold)
                    a.accepted.push_back (candidate);
            }
        }
        else if (w >= threshold && isHarmonicCandidate (a, candidate.pitch, factor))
        {
            a.accepted.push_back (candidate);
        }
    }
}

void sumHarmonicPeaks (SalienceAnalysis& a) noexcept
{
    for (int k = firstPitch; k <= lastPitch; ++k)
    {
        float sum = 0.0f;
        for (int h = 1; h <= count; ++h)
            if (a.harmonicBin[k][h] > 0)
                sum += a.sharpened[a.harmonicBin[k][h]];
        a.harmonicSum[k] = sum;
    }
}

void totalUnmaskedPeaks (SalienceAnalysis& a) noexcept
{
    float largest[peakTableSize] {};
    for (int i = 0; i < spectrumBins; ++i)
    {
        // Masked bins are left out, so a fully masked region adds nothing.
        if (a.maskedBin[i] != 0.0f)
            continue;
        float& slot = largest[a.peakOfBin[i]];
        slot = std::max (slot, a.sharpened[i]);
    }
    float total = 0.0f;
    for (float v : largest)
        total += v;
    a.unmaskedPeakTotal = total;
}
} // namespace

bool uses48kGrid (int baseRate) noexcept { return std::abs (baseRate - 48000) < 200; }

int sharpeningExponent (int kind, int bin, int exponent) noexcept
{
    if (kind != bassKind || bin >= 50)
        return exponent;
    // Example: bass, bin 12, exponent 10: sqrt(0.24) x 10 = 4.90, plus 0.5 and floored gives 5.
    return static_cast<int> (std::floor (std::sqrt (static_cast<double> (bin) / 50.0) * exponent + 0.5));
}

float candidateWeight (int pitch, float salience) noexcept
{
    // Linear in pitch: pitch 64 gets (24 / 47) x 0.3 + 0.7 = 0.853; pitches below 40 get under
    // 0.7.
    return (static_cast<float> (pitch - 40) / 47.0f * 0.3f + 0.7f) * salience;
}

const float* computeSalience (SalienceAnalysis& analysis, int kind, const float* spectrum, int baseRate, int exponent, float threshold) noexcept
{
    const bool bass = kind == bassKind;
    // Order matters: startFrame clears the record and builds the magnitudes, peak regions must
    // exist before masking and sharpening, acceptance needs the ranking, and the final total needs
    // maskedBin and peakOfBin.
    startFrame (analysis, spectrum);
    buildEnvelope (analysis);
    findPeakRegions (analysis);
    maskSidePeaks (analysis);
    sharpen (analysis, kind, exponent);

    if (uses48kGrid (baseRate))
    {
        analysis.binWidthHz = 5.859375f;
        harmonicSums48k (analysis, analysis.sharpened);
    }
    else
    {
        analysis.binWidthHz = 5.38330078125f;
        harmonicSums44k (analysis, analysis.sharpened);
    }

    // The harmonic tables read f0Bin and bandSalience, which no earlier step here writes, so they
    // must follow the kernel call.
    fillHarmonicTables (analysis, bass);
    sumSaliences (analysis);
    rankCandidates (analysis);
    acceptCandidates (analysis, kind, threshold);
    sumHarmonicPeaks (analysis);
    totalUnmaskedPeaks (analysis);
    return analysis.sharpened;
}
} // namespace corvane
