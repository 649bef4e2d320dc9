/*
 * Divides one frame's spectrum among notes and supplies single-note measures, all read from a
 * SalienceAnalysis. attributeHarmonics works in two passes. First the notes, highest first, claim
 * peak regions harmonic by harmonic. Then each note's owned harmonics go into assigned, and a
 * piecewise-linear envelope through them caps its profile. neighbourCappedProfile, finePitchNear
 * and strongestBandFrequency each read one pitch's harmonics or bands; spreadChange updates a
 * reference spectrum that the caller holds.
 */
#include "Recognition/HarmonicAttribution.h"

#include "Recognition/GuitarSpectrumProcessor.h"
#include "Recognition/HarmonicMeasures.h"
#include "Recognition/SalienceAnalysis.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
constexpr int bins = SalienceAnalysis::numBins;
constexpr int lastHarmonic = 11;
constexpr double ln2 = 0.69314718055995;

// The set's six highest notes, highest first.
int highestNotesDescending (PitchMask set, int notes[attribution::maxNotes]) noexcept
{
    // Walking down from the top puts the highest note in notes[0]. The count stops at maxNotes, so
    // the lower notes of a larger set are ignored.
    int count = 0;
    for (int note = PitchMask::highestNote; note >= PitchMask::lowestNote && count < attribution::maxNotes; --note)
        if (set.contains (note))
            notes[count++] = note;
    return count;
}

bool isBand (int band) noexcept { return band >= 0 && band < SalienceAnalysis::numPitches; }

float nearestOf (float x) noexcept { return std::floor (x + 0.5f); }
} // namespace

void attributeHarmonics (const SalienceAnalysis& analysis, PitchMask set,
                         std::int32_t assigned[attribution::noteTableSize][attribution::harmonicSlots],
                         float profile[attribution::noteTableSize][attribution::harmonicSlots]) noexcept
{
    for (int row = PitchMask::lowestNote; row <= PitchMask::highestNote; ++row)
    {
        std::fill (assigned[row], assigned[row] + attribution::harmonicSlots, 0);
        std::fill (profile[row], profile[row] + attribution::harmonicSlots, 0.0f);
    }

    int notes[attribution::maxNotes];
    const int noteCount = highestNotesDescending (set, notes);
    // An empty set leaves rows 28..91 of both tables zero.
    if (noteCount == 0)
        return;

    const float* magnitude = analysis.magnitude;
    const auto peakCount = (int) analysis.peakStart.size();

    // Claims: higher notes go first. A harmonic takes a peak region only when it is
    // clearly louder than what already claimed the bin; only odd harmonics take
    // ownership, since even ones coincide with the octave above.
    float claimed[bins] {};
    // owner stays 0 on bins no odd harmonic has claimed. A later, lower note overwrites it only
    // when its claim succeeds.
    int owner[bins] {};

    for (int i = 0; i < noteCount; ++i)
    {
        const int note = notes[i];
        for (int l = 1; l <= lastHarmonic; ++l)
        {
            const int b = analysis.harmonicBin[note][l];
            if (b == 0)
                continue;

            const float v = magnitude[b];
            // A later note wins a bin only when 70 % of its magnitude exceeds the current claim.
            // Against a claim of 1.0, a magnitude of 1.5 wins (1.05) and 1.4 does not (0.98). The
            // negated test also rejects NaN.
            if (! (0.7f * v > claimed[b]))
                continue;

            claimed[b] = v;

            // Without a peak region (a spectrum with no peaks) the claim stays on the bin.
            const int k = analysis.peakOfBin[b];
            if (k < 0 || k >= peakCount || k >= (int) analysis.peakEnd.size())
                continue;

            const int end = std::min (analysis.peakEnd[(size_t) k], bins);
            for (int j = std::max (analysis.peakStart[(size_t) k], 0); j < end; ++j)
            {
                // Each bin of the region keeps the smaller of the claiming magnitude and its own,
                // so a quiet side bin is easier to take over than the peak bin.
                claimed[j] = std::min (v, magnitude[j]);
                // An even harmonic still raises claimed, so it can stop a lower note's odd
                // harmonic from taking the region without itself setting owner.
                if (l % 2 == 1)
                    owner[j] = note;
            }
        }
    }

    for (int i = 0; i < noteCount; ++i)
    {
        const int note = notes[i];
        const auto& harmonicBin = analysis.harmonicBin[note];

        for (int l = 1; l <= lastHarmonic; ++l)
        {
            const int b = harmonicBin[l];
            // The fundamental is assigned whenever it has a bin, even in a region another note
            // owns. Every higher harmonic needs ownership.
            if (b != 0 && (l == 1 || owner[b] == note))
                assigned[note][l] = b;
        }

        // Envelope through the note's own harmonics; every other harmonic is limited
        // to the straight line between the own harmonics around it.
        float env[attribution::harmonicSlots] {};
        for (int h = 1; h <= lastHarmonic; ++h)
        {
            const int b = harmonicBin[h];
            // Anchors end at the first missing harmonic. A harmonic the note does not own is
            // skipped as an anchor but can still be interpolated.
            if (b == 0)
                break;
            if (h > 1 && owner[b] != note)
                continue;

            const float c = magnitude[b];
            env[h] = c;

            for (int l = h + 1; l <= lastHarmonic; ++l)
            {
                const int b2 = harmonicBin[l];
                if (b2 == 0)
                    break;

                float e;
                // The last harmonic is always an end point at 0.01, so lines beyond the last owned
                // harmonic fall toward zero. Example: an anchor of 1.0 at h = 3 and 0.01 at l = 11
                // gives harmonic 7 the cap 1.0 + 4 × (0.01 − 1.0) / 8 ≈ 0.505.
                if (l == lastHarmonic)
                    e = 0.01f;
                else if (owner[b2] != note)
                    continue;
                else
                    e = magnitude[b2];

                env[l] = e;
                // Envelope values only rise: env[m] becomes the largest of every line from an
                // anchor before m to any anchor after it.
                for (int m = h + 1; m < l; ++m)
                    env[m] = std::max (env[m], c + (float) (m - h) * (e - c) / (float) (l - h));
            }
        }

        for (int m = 0; m < attribution::harmonicSlots; ++m)
            profile[note][m] = std::min (magnitude[harmonicBin[m]], env[m]);
    }
}

void neighbourCappedProfile (const SalienceAnalysis& analysis, int pitch,
                             float cleared[attribution::harmonicSlots], float profile[attribution::harmonicSlots]) noexcept
{
    std::fill (cleared, cleared + attribution::harmonicSlots, 0.0f);
    std::fill (profile, profile + attribution::harmonicSlots, 0.0f);

    // f is the fundamental bin implied by the highest harmonic that has a bin; the harmonic
    // positions below are multiples of it.
    const float f = harmonicF0Bin (analysis, pitch);
    const float* magnitude = analysis.magnitude;
    auto insideSpectrum = [] (int bin) { return bin >= 1 && bin <= bins - 1; };

    for (int i = 1; i <= lastHarmonic; ++i)
    {
        const int c = (int) nearestOf ((float) i * f);
        if (insideSpectrum (c))
            profile[i] = magnitude[c];
    }

    // A harmonic cannot stand above both neighbouring harmonic positions: that much
    // is leakage from another note rather than this one.
    for (int j = 1; j <= lastHarmonic; ++j)
    {
        const float at = (float) j * f;
        const int hi = (int) nearestOf (at + f);
        // A harmonic is skipped when its own position or its upper neighbour falls outside the
        // spectrum; the lower neighbour is clamped to bin 0 instead.
        if (! insideSpectrum ((int) nearestOf (at)) || hi >= bins)
            continue;

        const int lo = std::max (0, (int) nearestOf (at - f));
        // Example: with f = 20, harmonic 3 at bin 60 is capped by the larger of bins 40 and 80.
        profile[j] = std::min (profile[j], std::max (magnitude[lo], magnitude[hi]));
    }
}

FinePitch finePitchNear (const SalienceAnalysis& analysis, float pitch, int offset, float tolerance) noexcept
{
    const float y = pitch + (float) offset;
    // Hz of note y, taking 6.875 Hz as three semitones below MIDI 0: note 69 gives 6.875 ×
    // 2^(72/12) = 440.
    const double target = 6.875 * std::exp (((double) y + 3.0) / 12.0 * ln2);
    const int k = (int) nearestOf (y);

    int chosen = -1;
    float chosenFrequency = 0.0f;
    float chosenSalience = 0.0f;

    auto consider = [&] (int band, bool needsStrongerSalience)
    {
        if (! isBand (band))
            return;

        const float frequency = analysis.binWidthHz * analysis.f0Bin[band];
        if (! (std::abs (1.0 - frequency / target) < tolerance))
            return;

        if (needsStrongerSalience && ! (analysis.bandSalience[band] > chosenSalience))
            return;

        chosen = band;
        chosenFrequency = frequency;
        chosenSalience = analysis.bandSalience[band];
    };

    // The nearest band needs only the tolerance. A neighbour replaces it only with strictly higher
    // salience, and the lower neighbour is checked last, so it must beat whichever band was
    // chosen.
    consider (k, false);
    consider (k + 1, true);
    consider (k - 1, true);

    if (chosen < 0 || chosenFrequency == 0.0f)
        return {};

    // This inverts the frequency formula and removes the offset; a frequency below 1 Hz yields
    // minus the offset.
    const double semitones = chosenFrequency < 1.0f ? 0.0 : 12.0 * std::log (chosenFrequency / 6.875) / ln2 - 3.0;
    return { (float) semitones - (float) offset, chosenSalience };
}

float strongestBandFrequency (const SalienceAnalysis& analysis, float pitch, float hzPerBin) noexcept
{
    const int k = (int) nearestOf (pitch);
    if (! isBand (k))
        return 0.0f;

    int chosen = k;
    // Ties keep the centre band; the lower neighbour must beat the winner of centre and upper.
    if (isBand (k + 1) && analysis.bandSalience[k + 1] > analysis.bandSalience[chosen])
        chosen = k + 1;
    if (isBand (k - 1) && analysis.bandSalience[k - 1] > analysis.bandSalience[chosen])
        chosen = k - 1;

    return hzPerBin * analysis.f0Bin[chosen];
}

float spreadChange (const SalienceAnalysis& analysis, const float* previous, float* current) noexcept
{
    // Spread into a local copy first so that a caller may pass its reference array
    // as both previous and current.
    float spread[bins];
    spreadPeaks (analysis.magnitude, spread, 0.95f);

    double a = 0.0, b = 0.0, c = 0.0;
    for (int i = 0; i < bins; ++i)
    {
        a += (double) previous[i] * previous[i];
        b += (double) spread[i] * spread[i];
        c += (double) previous[i] * spread[i];
    }
    std::copy (spread, spread + bins, current);

    // current has already been updated when a silent frame returns 0.
    if (a == 0.0 || b == 0.0)
        return 0.0f;

    const double distance = 1.0 - c / (std::sqrt (a) * std::sqrt (b));
    return (float) std::clamp (distance, 0.0, 1.0);
}
} // namespace corvane
