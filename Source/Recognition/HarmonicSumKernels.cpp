/*
 * Precomputes, once per sample rate, a table of candidate fundamentals on a quarter-bin grid
 * together with their harmonic bins. Per frame, it sums the sharpened spectrum at those bins and
 * keeps, for each pitch slot, the largest sum and its fundamental through keepBest. The tables are
 * function-local statics built during static initialisation, so the per-frame path only reads
 * them.
 */
#include "Recognition/HarmonicSumKernels.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
constexpr int lowestSlot = 36;
constexpr int highestSlot = 87;
constexpr int highestF0Quarter = 230 * 4;
constexpr int highestHarmonicBin = 1022;
constexpr float emptySlot = -10000.0f;

struct Grid
{
    std::array<HarmonicSumCandidate, highestF0Quarter> candidates {};
    std::size_t count = 0;
};

int slotOf (int quarterBins, double binWidthHz)
{
    const double hz = quarterBins / 4.0 * binWidthHz;
    // Converts quarter bins to Hz, then to the nearest MIDI note. At 48 kHz, q = 300 is 75 bins or
    // 439.45 Hz, which rounds to slot 69.
    return static_cast<int> (std::floor (69.0 + 12.0 * std::log2 (hz / 440.0) + 0.5));
}

Grid buildGrid (double binWidthHz)
{
    // The grid is one contiguous run of quarter-bin values.
    int lowest = 0, highest = 0;
    for (int q = 1; q <= highestF0Quarter; ++q)
    {
        const int slot = slotOf (q, binWidthHz);
        if (slot < lowestSlot || slot > highestSlot)
            continue;
        // q starts at 1, so 0 can stand for no in-range value found yet.
        if (lowest == 0)
            lowest = q;
        highest = q;
    }

    Grid grid;
    auto add = [&grid, binWidthHz] (int q) {
        auto& c = grid.candidates[grid.count++];
        c.f0 = static_cast<float> (q / 4.0);
        c.slot = slotOf (q, binWidthHz);
        for (int h = 1; h <= 11; ++h)
        {
            // Each harmonic rounds to its nearest bin. The break is final because higher harmonics
            // only land further up.
            const int bin = static_cast<int> (std::floor (h * (q / 4.0) + 0.5));
            if (bin > highestHarmonicBin)
                break;
            c.bins[static_cast<std::size_t> (c.numHarmonics++)] = static_cast<std::int16_t> (bin);
        }
    };

    // Top octave from the largest value down, each followed by its halvings.
    for (int q = highest; 2 * q > highest; --q)
    {
        add (q);
        // Halving while even reaches each value from lowest upward exactly once, through its
        // single multiple in the top octave. For example, q = 880 adds 440, 220, 110 and 55 (given
        // lowest is at most 55), then stops because 55 is odd.
        for (int sub = q; sub % 2 == 0 && sub / 2 >= lowest; sub /= 2)
            add (sub / 2);
    }
    return grid;
}

const Grid& grid48k()
{
    static const Grid grid = buildGrid (48000.0 / 8192.0);
    return grid;
}

const Grid& grid44k()
{
    static const Grid grid = buildGrid (44100.0 / 8192.0);
    return grid;
}

// Build both grids while the program starts, never inside the first audio
// callback that needs them.
[[maybe_unused]] const Grid& builtGrid48k = grid48k();
[[maybe_unused]] const Grid& builtGrid44k = grid44k();

void harmonicSums (SalienceAnalysis& analysis, const float* sharpened, const Grid& grid) noexcept
{
    // Every slot is reset each frame, so a slot no candidate reaches reads -10000 and f0 0 rather
    // than last frame's values.
    std::fill_n (analysis.bandSalience, SalienceAnalysis::numPitches, emptySlot);
    std::fill_n (analysis.f0Bin, SalienceAnalysis::numPitches, 0.0f);

    for (std::size_t i = 0; i < grid.count; ++i)
    {
        const auto& c = grid.candidates[i];
        float sum = 0.0f;
        for (int h = 0; h < c.numHarmonics; ++h)
            sum += sharpened[c.bins[static_cast<std::size_t> (h)]];
        // Ties keep the earlier candidate, because keepBest replaces only on a strictly greater
        // sum. Evaluation order therefore decides which f0 a tied slot reports.
        keepBest (analysis, c.slot, c.f0, sum);
    }
}
} // namespace

std::span<const HarmonicSumCandidate> harmonicSumGrid48k() noexcept
{
    return { grid48k().candidates.data(), grid48k().count };
}

std::span<const HarmonicSumCandidate> harmonicSumGrid44k() noexcept
{
    return { grid44k().candidates.data(), grid44k().count };
}

void keepBest (SalienceAnalysis& analysis, int slot, float f0, float sum) noexcept
{
    if (slot < 0 || slot >= SalienceAnalysis::numPitches)
        return;
    if (sum > analysis.bandSalience[slot])
    {
        analysis.bandSalience[slot] = sum;
        analysis.f0Bin[slot] = f0;
    }
}

void harmonicSums48k (SalienceAnalysis& analysis, const float* sharpened) noexcept
{
    harmonicSums (analysis, sharpened, grid48k());
}

void harmonicSums44k (SalienceAnalysis& analysis, const float* sharpened) noexcept
{
    harmonicSums (analysis, sharpened, grid44k());
}
} // namespace corvane
