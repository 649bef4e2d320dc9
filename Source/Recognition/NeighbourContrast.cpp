/*
 * Measures how strongly the harmonics of note p stand out against nearby bins where a related
 * note's partials would fall. Each measure takes p's fundamental bin from harmonicF0Bin, walks a
 * range of harmonics, feeds RatioList one magnitude ratio per harmonic and neighbour bin that lie
 * in range, and returns their median. The three sub-harmonic grids share gridContrast, which takes
 * lambdas for the lower and upper neighbour positions. The two semitone measures round their
 * neighbour positions in double precision.
 */
#include "Recognition/NeighbourContrast.h"

#include "Recognition/HarmonicAccess.h"
#include "Recognition/HarmonicMeasures.h"

#include <cmath>
#include <limits>

namespace corvane
{
using namespace harmonics;

namespace
{
// Twelfth root of two, the frequency ratio of one equal-tempered semitone.
constexpr double semitoneRatio = 1.05946309436;

/** Up to 22 ratios, with the zero-denominator rule applied as they arrive. */
class RatioList
{
public:
    explicit RatioList (const SalienceAnalysis& a) noexcept : analysis (a) {}

    void add (int harmonicPosition, int neighbourPosition) noexcept
    {
        const float num = analysis.magnitude[harmonicPosition];
        const float den = analysis.magnitude[neighbourPosition];
        // values has 22 slots because gridContrast adds at most two ratios for each of harmonics
        // 1..11, and the semitone measures add at most nine.
        if (den == 0.0f)
        {
            if (num == 0.0f)
                return;
            values[count++] = std::numeric_limits<float>::infinity();
            return;
        }
        values[count++] = num / den;
    }

    float result() const noexcept { return count > 0 ? median (values, count) : 0.0f; }

private:
    const SalienceAnalysis& analysis;
    float values[22] {};
    int count = 0;
};

// Bin 0 is excluded, so a harmonic that rounds onto the DC bin gives no ratio.
bool isInside (int position) noexcept { return position >= 1 && position <= spectrumBins - 1; }

/** The three rows whose neighbours lie at (d h -/+ 1) f / d on a sub-harmonic grid. */
template <typename Lower, typename Upper>
float gridContrast (const SalienceAnalysis& analysis, int p, Lower lowerPosition, Upper upperPosition) noexcept
{
    const float f = harmonicF0Bin (analysis, p);
    RatioList ratios (analysis);
    for (int h = 1; h <= 11; ++h)
    {
        // The neighbours sit at h·f minus and plus a fixed offset: f/3 for the twelfth grid, f/2
        // for the octave grid, 2f/3 for the fifth grid. For example, with f = 12 and h = 2, the
        // twelfth grid compares bin 24 against 20 and 28.
        const int c = nearestBin (static_cast<float> (h) * f);
        if (! isInside (c))
            continue;
        // Each side is bounds-checked on its own, so a harmonic near either edge of the spectrum
        // can still add its one neighbour that fits.
        const int lo = lowerPosition (h, f);
        if (lo > 0)
            ratios.add (c, lo);
        const int hi = upperPosition (h, f);
        if (hi < spectrumBins)
            ratios.add (c, hi);
    }
    return ratios.result();
}
} // namespace

float contrastTwelfthBelow (const SalienceAnalysis& analysis, int p) noexcept
{
    return gridContrast (
        analysis, p,
        [] (int h, float f) { return nearestBin (static_cast<float> (3 * h - 1) * f / 3.0f); },
        [] (int h, float f) { return nearestBin (static_cast<float> (3 * h + 1) * f / 3.0f); });
}

float contrastOctaveBelow (const SalienceAnalysis& analysis, int p) noexcept
{
    return gridContrast (
        analysis, p,
        [] (int h, float f) { return nearestBin (static_cast<float> (2 * h - 1) * f / 2.0f); },
        [] (int h, float f) { return nearestBin (static_cast<float> (2 * h + 1) * f / 2.0f); });
}

float contrastFifthBelow (const SalienceAnalysis& analysis, int p) noexcept
{
    // (1.5h ∓ 1)·2f/3 works out to h·f ∓ 2f/3.
    return gridContrast (
        analysis, p,
        [] (int h, float f) { return nearestBin ((1.5f * static_cast<float> (h) - 1.0f) * (2.0f * f) / 3.0f); },
        [] (int h, float f) { return nearestBin ((1.5f * static_cast<float> (h) + 1.0f) * (2.0f * f) / 3.0f); });
}

float contrastSemitoneAbove (const SalienceAnalysis& analysis, int p) noexcept
{
    const float f = harmonicF0Bin (analysis, p);
    RatioList ratios (analysis);
    for (int h = 3; h <= 11; ++h)
    {
        const int c = nearestBin (static_cast<float> (h) * f);
        // Rounds half up, e.g. h = 3, f = 20 gives c = 60 and u = floor(63.57 + 0.5) = 64. The
        // neighbour lies above the harmonic, so only c is checked against 0 and only u against the
        // top of the spectrum.
        const int u = static_cast<int> (std::floor (static_cast<double> (h) * static_cast<double> (f) * semitoneRatio + 0.5));
        if (c > 0 && u < spectrumBins)
            ratios.add (c, u);
    }
    return ratios.result();
}

float contrastSemitoneBelow (const SalienceAnalysis& analysis, int p) noexcept
{
    const float f = harmonicF0Bin (analysis, p);
    RatioList ratios (analysis);
    for (int h = 3; h <= 11; ++h)
    {
        const int c = nearestBin (static_cast<float> (h) * f);
        // Mirror of the semitone-above case: d lies below c, so d is checked against 0 and c
        // against the top.
        const int d = static_cast<int> (std::floor (static_cast<double> (h) * static_cast<double> (f) / semitoneRatio + 0.5));
        if (d > 0 && c < spectrumBins)
            ratios.add (c, d);
    }
    return ratios.result();
}
} // namespace corvane
