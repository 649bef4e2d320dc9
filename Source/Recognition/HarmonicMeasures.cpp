/*
 * Per-pitch tests of harmonic structure, read from a filled SalienceAnalysis through the harmonics
 * accessors. harmonicF0Bin gives the fundamental estimate from which the grid and own-harmonic
 * contrasts take their positions. isHarmonicCandidate joins the envelope, neighbour-contrast,
 * odd-harmonic and upper-note tests into one verdict. The other measures return ratios or counts
 * per pitch. Several fall back to a fixed value (1, 10 or infinity) when nothing can be measured.
 * No state is kept between calls.
 */
#include "Recognition/HarmonicMeasures.h"

#include "Recognition/HarmonicShares.h"
#include "Recognition/NeighbourContrast.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace corvane
{
using namespace harmonics;

float harmonicF0Bin (const SalienceAnalysis& analysis, int p) noexcept
{
    // Dividing the highest harmonic that has a bin by its number uses the widest span. For
    // example, harmonic 10 at bin 203 gives 20.3 rather than whatever bin harmonic 1 was rounded
    // to.
    for (int m = count; m >= 1; --m)
    {
        const int bin = binOf (analysis, p, m);
        if (bin > 0)
            return static_cast<float> (bin) / static_cast<float> (m);
    }
    return 0.0f;
}

bool isHarmonicCandidate (const SalienceAnalysis& analysis, int p, float limit) noexcept
{
    // && stops at the first failed test, so each later measure is computed only for pitches that
    // passed the earlier ones. limit applies to all three contrasts.
    return harmonicsOverEnvelope (analysis, p, 1.05f) > 0.7f
        && contrastFifthBelow (analysis, p) > limit
        && contrastOctaveBelow (analysis, p) > limit
        && contrastTwelfthBelow (analysis, p) > limit
        && hasOddHarmonics (analysis, p)
        && upperNoteRatio (analysis, p) > 0.9f;
}

bool hasOddHarmonics (const SalienceAnalysis& analysis, int p) noexcept
{
    const auto S = [&] (int m) { return sharpenedAt (analysis, p, m); };
    const auto M = [&] (int m) { return magnitudeAt (analysis, p, m); };

    // This rejects a pitch when the stronger of S(2) and S(3), halved, outweighs S(1) + S(5) +
    // S(7). Example: S(3) = 4 against a sum of 1.5 rejects, since 2 > 1.5.
    if (0.5f * std::max (S (2), S (3)) > S (1) + S (5) + S (7))
        return false;

    const bool evenDominatesFundamental = std::min (M (2), M (3)) > 2.0f * M (1);
    const bool sixthAndEighthOverSeventh = std::min (M (6), M (8)) > 1.2f * M (7);
    const bool eighthAndTenthOverNinth = std::min (M (8), M (10)) > 1.2f * M (9);
    // Only all three patterns together reject the pitch; any one alone leaves it accepted.
    return ! (evenDominatesFundamental && sixthAndEighthOverSeventh && eighthAndTenthOverNinth);
}

float upperNoteRatio (const SalienceAnalysis& analysis, int p) noexcept
{
    // Above pitch 72 the twelfth above lies past the last pitch, so the ratio is fixed at 1.
    if (p + 19 > lastPitch)
        return 1.0f;

    float own = 0.0f;
    for (int m = 1; m <= count; ++m)
        own += magnitudeAt (analysis, p, m);

    float upper = 0.0f;
    for (int m = 1; m <= 8; ++m)
        upper += magnitudeAt (analysis, p + 12, m);
    upper += magnitudeAt (analysis, p + 19, 1);
    upper += magnitudeAt (analysis, p + 19, 3);
    upper += magnitudeAt (analysis, p + 19, 5);

    // The pitch's own eleven harmonics are set against the octave's first eight and the twelfth's
    // harmonics 1, 3 and 5.
    return own / upper;
}

float harmonicsOverEnvelope (const SalienceAnalysis& analysis, int p, float x) noexcept
{
    const int walked = walkedHarmonicCount (analysis, p);
    float best = 0.0f;
    int above = 0;
    int below = 0;
    // Twice the fraction above x: 1 means half the counted harmonics stand above it, 2 means all
    // of them.
    const auto verdict = [&] { return 2.0f * static_cast<float> (above) / static_cast<float> (above + below); };

    for (int m = 1; m <= walked; ++m)
    {
        const float e = analysis.envelope[binOf (analysis, p, m)];
        const float c = analysis.harmonicCapped[p][m];
        // Where the envelope is 0, any positive capped value counts as above, but it does not
        // change best.
        if (e > 0.0f)
        {
            const float r = c / e;
            best = std::max (best, r);
            (r > x ? above : below) += 1;
        }
        else
        {
            (c > 0.0f ? above : below) += 1;
        }

        // The walk stops early once some ratio exceeded 1.2 and above / 2 > below in integer
        // division: 4 above and 1 below passes, 3 and 1 does not.
        if (best > 1.2f && above >= 2 && above / 2 > below)
            return verdict();
    }
    // Without any ratio over 1.2 the result is 0, however many harmonics stand above x.
    return best > 1.2f ? verdict() : 0.0f;
}

float harmonicProminence (const SalienceAnalysis& analysis, int p) noexcept
{
    const int walked = walkedHarmonicCount (analysis, p);
    const int peaks = peakCount (analysis);
    int up = 0;
    int down = 0;

    for (int m = 1; m <= walked; ++m)
    {
        const int bin = binOf (analysis, p, m);
        // k is the peak region holding the harmonic's bin. The harmonic is compared with the peak
        // bins of the regions on either side, where those exist.
        const int k = analysis.peakOfBin[bin];
        const float own = analysis.magnitude[bin];
        const auto compareWithPeak = [&] (int other) {
            (own > analysis.magnitude[analysis.peakBin[static_cast<size_t> (other)]] ? up : down) += 1;
        };
        if (k + 1 < peaks)
            compareWithPeak (k + 1);
        if (k > 0)
            compareWithPeak (k - 1);
    }
    // With no neighbouring region to compare, the result is the neutral 1, the same as equal up
    // and down counts.
    if (up + down == 0)
        return 1.0f;
    return 2.0f * static_cast<float> (up) / static_cast<float> (up + down);
}

float fallingHarmonicFraction (const SalienceAnalysis& analysis, int p) noexcept
{
    const float* s = analysis.sharpened;
    const auto fallsThrough = [s] (int c) {
        if (c - 1 < 0 || c + 1 > spectrumBins - 1)
            return false; // a comparison with a position outside the spectrum fails
        return s[c - 1] >= s[c] && s[c] >= s[c + 1];
    };

    const int walked = walkedHarmonicCount (analysis, p);
    int falling = 0;
    for (int m = 1; m <= walked; ++m)
    {
        const int b = binOf (analysis, p, m);
        // An unmasked harmonic counts when the sharpened spectrum does not rise through its bin or
        // through either neighbour of it.
        if (analysis.maskedBin[b] == 0.0f && (fallsThrough (b) || fallsThrough (b + 1) || fallsThrough (b - 1)))
            ++falling;
    }
    // A pitch with no walked harmonics counts as wholly falling.
    if (walked == 0)
        return 1.0f;
    return static_cast<float> (falling) / static_cast<float> (walked);
}

namespace
{
/** Magnitude summed at nearest(i f / divisor) for i = first..last, positions below 1024 only. */
float gridMagnitudeSum (const SalienceAnalysis& analysis, float f, int first, int last, float divisor) noexcept
{
    float sum = 0.0f;
    for (int i = first; i <= last; ++i)
    {
        const int position = nearestBin (static_cast<float> (i) * f / divisor);
        // Positions past the spectrum are skipped, not clamped, so the top of a long grid adds
        // nothing.
        if (position < spectrumBins)
            sum += analysis.magnitude[position];
    }
    return sum;
}

/** H / (G / divisor), limited to 10; a zero G gives 10. */
float limitedGridContrast (float h, float g, float divisor) noexcept
{
    if (g == 0.0f)
        return 10.0f;
    return std::min (h / (g / divisor), 10.0f);
}
} // namespace

float halfGridContrast (const SalienceAnalysis& analysis, int p, int k) noexcept
{
    // Below pitch 52 the measure is not taken and returns the limit 10.
    if (p < 52)
        return 10.0f;
    const float f = harmonicF0Bin (analysis, p);
    const float h = gridMagnitudeSum (analysis, f, k, 11, 1.0f);
    // G covers the half-harmonic grid and includes the whole harmonics again at even i. With k = 1
    // and equal magnitudes everywhere, H = 11 and G = 22, which gives 1; with energy only at whole
    // harmonics, G = 11, which gives 2.
    const float g = gridMagnitudeSum (analysis, f, 2 * k - 1, 22, 2.0f);
    return limitedGridContrast (h, g, 2.0f);
}

float thirdGridContrast (const SalienceAnalysis& analysis, int p, int k) noexcept
{
    if (p < 59)
        return 10.0f;
    const float f = harmonicF0Bin (analysis, p);
    const float h = gridMagnitudeSum (analysis, f, k, 11, 1.0f);
    // Same scheme in thirds. With k = 1, equal magnitudes give 11 / (33 / 3) = 1, and energy only
    // at whole harmonics gives G = 11, which yields 3.
    const float g = gridMagnitudeSum (analysis, f, 3 * k - 1, 34, 3.0f);
    return limitedGridContrast (h, g, 3.0f);
}

namespace
{
/** One half of ownHarmonicContrast: positions i f / d for the multiples i of d up to last,
    against the average of the grid positions either side; 10 when none is usable. */
float ownGridContrast (const SalienceAnalysis& analysis, int p, const OwnershipMap& map, float f, int d, int last) noexcept
{
    const auto position = [f, d] (int i) { return nearestBin (static_cast<float> (i) * f / static_cast<float> (d)); };
    float own = 0.0f;
    float sides = 0.0f;
    bool used = false;
    for (int i = d; i <= last; i += d)
    {
        const int c = position (i);
        const int lo = position (i - 1);
        const int hi = position (i + 1);
        // Only positions the map gives to this pitch count, and both side positions must lie in
        // 1..1023.
        if (lo > 0 && hi < spectrumBins && map[static_cast<size_t> (c)] == p)
        {
            own += analysis.magnitude[c];
            sides += (analysis.magnitude[hi] + analysis.magnitude[lo]) / 2.0f;
            used = true;
        }
    }
    if (! used || sides == 0.0f)
        return 10.0f; // silent sides: as strong a contrast as the grid measures report
    return own / sides;
}
} // namespace

float ownHarmonicContrast (const SalienceAnalysis& analysis, int p, const OwnershipMap& map) noexcept
{
    const float f = harmonicF0Bin (analysis, p);
    // The half-grid part applies from pitch 52 and the third-grid part from 59; the result is the
    // smaller of the two, and 10 where neither applies.
    const float a = p >= 52 ? ownGridContrast (analysis, p, map, f, 2, 22) : 10.0f;
    const float b = p >= 59 ? ownGridContrast (analysis, p, map, f, 3, 33) : 10.0f;
    return std::min (a, b);
}

float gainOverLowerNote (const SalienceAnalysis& analysis, int p, int d) noexcept
{
    PeakTable table {};
    // The table is not cleared between the two calls, so together is what accumulateHarmonicShares
    // leaves after both pitches. The result is a relative gain: a lower of 4 and a together of 5
    // give 0.25.
    accumulateHarmonicShares (analysis, p - d, table);
    const float lower = sumOf (table);
    // A pitch with no lower share gets the neutral 1.
    if (lower <= 0.0f)
        return 1.0f;
    accumulateHarmonicShares (analysis, p, table);
    const float together = sumOf (table);
    return (together - lower) / lower;
}

bool isWeakHarmonic (const SalienceAnalysis& analysis, int p, int m, float x) noexcept
{
    const auto s = [&] (int j) { return sharpenedAt (analysis, p, j); };
    // Edge harmonics use the sides they have: the fundamental is compared with the smaller of
    // harmonics 2 and 3, and harmonic 11 with harmonic 10 alone.
    if (m == 1)
        return x * s (1) < std::min (s (2), s (3));
    if (m == count)
        return x * s (11) < s (10);
    return x * s (m) < std::min (s (m - 1), s (m + 1));
}

float weakHarmonicRatio (const SalienceAnalysis& analysis, int p, PitchMask set) noexcept
{
    // Only the set's six lowest notes are checked as other explanations.
    const NoteList listed = NoteList::lowestOf (set, 6);
    const auto explainedByAnotherNote = [&] (int bin) {
        for (int q : listed)
        {
            if (q == p)
                continue;
            for (int j = 1; j <= count; ++j)
            {
                const int other = binOf (analysis, q, j);
                // A weak harmonic within 9 bins of any harmonic of another listed note is taken as
                // that note's.
                if (other > 0 && std::abs (other - bin) < 10)
                    return true;
            }
        }
        return false;
    };

    int lone = 0;
    int strong = 0;
    for (int m = 1; m <= count; ++m)
    {
        const int bin = binOf (analysis, p, m);
        if (bin == 0)
            continue;
        if (! isWeakHarmonic (analysis, p, m, 2.0f))
            ++strong;
        else if (! explainedByAnotherNote (bin))
            ++lone;
    }
    // With no lone weak harmonic the ratio is infinite; otherwise, for example, 6 strong and 1
    // lone give 3.
    if (lone == 0)
        return std::numeric_limits<float>::infinity();
    return static_cast<float> (strong) / (2.0f * static_cast<float> (lone));
}

float unclaimedHarmonicSum (const SalienceAnalysis& analysis, int p, const OwnershipMap* map) noexcept
{
    const int walked = walkedHarmonicCount (analysis, p);
    float sum = 0.0f;
    for (int m = 1; m <= walked; ++m)
    {
        // With a map, harmonics whose bins hold any nonzero entry (a note's claim or −1 where
        // claims met) are skipped; with a null map, every walked harmonic is summed.
        if (map != nullptr && (*map)[static_cast<size_t> (binOf (analysis, p, m))] != 0)
            continue;
        sum += analysis.harmonicPeak[p][m];
    }
    return sum;
}
} // namespace corvane
