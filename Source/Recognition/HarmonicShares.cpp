/*
 * Maps the harmonics of candidate notes onto the spectrum's peak regions. Each harmonic's bin is
 * looked up in peakOfBin, and then either its share is folded into that region's table slot, by
 * maximum or by sum, or the region's run of bins is stamped with an owner.
 */
#include "Recognition/HarmonicShares.h"

#include <algorithm>

namespace corvane
{
using namespace harmonics;

void accumulateHarmonicShares (const SalienceAnalysis& analysis, int p, PeakTable& t) noexcept
{
    const int walked = walkedHarmonicCount (analysis, p);
    for (int m = 1; m <= walked; ++m)
    {
        const int bin = binOf (analysis, p, m);
        if (! isUnmaskedBin (analysis, bin))
            continue;
        float& slot = t[static_cast<size_t> (analysis.peakOfBin[bin])];
        // Maximum rather than sum, so a region hit by several harmonics or notes counts once, at
        // its largest share.
        slot = std::max (slot, analysis.harmonicShare[p][m]);
    }
}

void setHarmonicShares (const SalienceAnalysis& analysis, PitchMask set, PeakTable& t) noexcept
{
    const int notes = set.size();
    if (notes < 1 || notes > 6)
        return;
    for (int note : NoteList::lowestOf (set, 6))
        accumulateHarmonicShares (analysis, note, t);
}

void sumHarmonicShares (const SalienceAnalysis& analysis, int p, PeakTable& t) noexcept
{
    const int walked = walkedHarmonicCount (analysis, p);
    for (int m = 1; m <= walked; ++m)
        t[static_cast<size_t> (analysis.peakOfBin[binOf (analysis, p, m)])] += analysis.harmonicShare[p][m];
}

void buildOwnershipMap (const SalienceAnalysis& analysis, const int* notes, int count, OwnershipMap& map) noexcept
{
    // Zero means unclaimed, so every bin starts free.
    map.fill (0);
    for (int i = 0; i < count; ++i)
    {
        const int q = notes[i];
        for (int m = 1; m <= harmonics::count; ++m)
        {
            const int b = binOf (analysis, q, m);
            if (b == 0)
                continue;

            const auto region = analysis.peakOfBin[b];
            // The claim is judged at the harmonic's own bin before the run is written. A region an
            // earlier harmonic marked is rewritten wholly to -1, and a -1 stays -1, since it is
            // non-zero.
            const std::int32_t owner = map[static_cast<size_t> (b)] != 0 ? -1 : q;

            for (int up = b; up < spectrumBins && analysis.peakOfBin[up] == region; ++up)
                map[static_cast<size_t> (up)] = owner;
            for (int down = b - 1; down >= 0 && analysis.peakOfBin[down] == region; --down)
                map[static_cast<size_t> (down)] = owner;
        }
    }
}
} // namespace corvane
