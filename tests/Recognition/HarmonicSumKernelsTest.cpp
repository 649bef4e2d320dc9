/*
 * Checks the two precomputed harmonic-sum grids and the kernels that walk them. Each grid lists
 * quarter-bin fundamental candidates with their note slot and harmonic bins. Each kernel sums a
 * 1024-bin spectrum over a candidate's bins and keeps, per slot, the best sum and its f0 in a
 * SalienceAnalysis. The tests rebuild the grid rule on their own through nearestNote and
 * harmonicBinsOf, check a few rows worked by hand, pin the halving-chain visiting order, and
 * compare kernel output with a brute force over the rule. Because keepBest replaces only on a
 * strictly greater sum, the visiting order decides which f0 wins a tie, and the zero-spectrum and
 * single-bin tests rely on that.
 */
#include "Recognition/HarmonicSumKernels.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace corvane
{
namespace
{
// Hertz per bin of an 8192-point transform at 48 kHz, about 5.86; nearestNote multiplies bin
// positions by it to get a frequency.
constexpr double binWidth48k = 48000.0 / 8192.0;
// At 44.1 kHz a bin is about 5.38 Hz, so the same bin position lands on a lower note than at 48
// kHz: 204.5 bins is slot 86 there but 85 here.
constexpr double binWidth44k = 44100.0 / 8192.0;

// Bundles one rate's kernel with its grid and bin width, so every test can loop over both rates
// with the same code.
struct Kernel
{
    const char* name;
    void (*run) (SalienceAnalysis&, const float*) noexcept;
    std::span<const HarmonicSumCandidate> (*grid)() noexcept;
    double binWidth;
};
// Index 0 is the 48 kHz kernel and index 1 the 44.1 kHz one; tests pick them by index and compare
// addresses against kernels[1].
const Kernel kernels[] = {
    { "48k", harmonicSums48k, harmonicSumGrid48k, binWidth48k },
    { "44k", harmonicSums44k, harmonicSumGrid44k, binWidth44k },
};

// Allocates a fresh analysis on the heap for each call, so one run's results never mix with an
// earlier run's; every test passes a 1024-value spectrum.
std::unique_ptr<SalienceAnalysis> run (const Kernel& kernel, const std::vector<float>& spectrum)
{
    auto a = std::make_unique<SalienceAnalysis>();
    kernel.run (*a, spectrum.data());
    return a;
}

int nearestNote (double f0Bins, double binWidth)
{
    return static_cast<int> (std::floor (69.0 + 12.0 * std::log2 (f0Bins * binWidth / 440.0) + 0.5));
}

// Rounds h·f0 for harmonics 1 to 11 and drops any bin above 1022, so bin 1023 is never used. The
// bins rise with h, so the dropped ones are always the top harmonics: for 218.5 the fifth harmonic
// rounds to 1093 and is cut, leaving 219, 437, 656, 874.
std::vector<int> harmonicBinsOf (double f0)
{
    std::vector<int> bins;
    for (int h = 1; h <= 11; ++h)
        if (const int b = static_cast<int> (std::floor (h * f0 + 0.5)); b <= 1022)
            bins.push_back (b);
    return bins;
}

// Compares only the first numHarmonics entries of the candidate's fixed bins array.
std::vector<int> binsOf (const HarmonicSumCandidate& c)
{
    return { c.bins.begin(), c.bins.begin() + c.numHarmonics };
}
} // namespace

// For each rate, checks the grid size and that every candidate's slot and bins follow the rule
// with at least four harmonics. It also checks that the f0 values form an unbroken quarter-bin run
// and how many candidates fall in the end slots 36 and 87.
TEST (HarmonicSumGrid, CountsRangesAndSlots)
{
    struct Case
    {
        const Kernel& kernel;
        std::size_t count;
        float lowest, highest;
        int lowestSlotCount, highestSlotCount;
    };
    // The counts follow from the ranges: (218.5 − 11) × 4 + 1 = 831 and (230 − 12) × 4 + 1 = 873.
    for (const auto& c : { Case { kernels[0], 831, 11.0f, 218.5f, 2, 49 }, Case { kernels[1], 873, 12.0f, 230.0f, 3, 22 } })
    {
        const auto grid = c.kernel.grid();
        EXPECT_EQ (grid.size(), c.count) << c.kernel.name;

        std::map<float, int> seen;
        std::map<int, int> perSlot;
        for (const auto& candidate : grid)
        {
            ++seen[candidate.f0];
            ++perSlot[candidate.slot];
            // The grid's slot must equal the formula's slot exactly, so a grid built with any
            // other rounding fails here.
            EXPECT_EQ (candidate.slot, nearestNote (candidate.f0, c.kernel.binWidth)) << candidate.f0;
            EXPECT_EQ (binsOf (candidate), harmonicBinsOf (candidate.f0)) << candidate.f0;
            // Even the top candidate keeps four harmonics: at 230 bins the fourth is 920, and the
            // fifth would be 1150, beyond 1022.
            EXPECT_GE (candidate.numHarmonics, 4);
        }
        // Every quarter-bin value from the lowest to the highest, once.
        EXPECT_EQ (seen.begin()->first, c.lowest);
        EXPECT_EQ (seen.rbegin()->first, c.highest);
        // The number of distinct values must equal the span in quarter bins plus one, and each
        // value must be seen once; together these rule out both gaps and duplicates.
        EXPECT_EQ (seen.size(), static_cast<std::size_t> ((c.highest - c.lowest) * 4) + 1);
        for (const auto& [f0, times] : seen)
            EXPECT_EQ (times, 1) << f0;
        EXPECT_EQ (perSlot.begin()->first, 36);
        EXPECT_EQ (perSlot.rbegin()->first, 87);
        EXPECT_EQ (perSlot[36], c.lowestSlotCount);
        EXPECT_EQ (perSlot[87], c.highestSlotCount);
        // Just outside the grid the slots are 35 and 88 (or f0 exceeds 230).
        EXPECT_EQ (nearestNote (c.lowest - 0.25, c.kernel.binWidth), 35);
    }
    // Checked once, outside the loop, because the step above the top applies to the 48 kHz grid
    // only.
    EXPECT_EQ (nearestNote (218.75, binWidth48k), 88);
}

TEST (HarmonicSumGrid, TellingRows)
{
    struct Row
    {
        const Kernel& kernel;
        float f0;
        int slot;
        std::vector<int> bins;
    };
    const Row rows[] = {
        { kernels[0], 218.5f, 87, { 219, 437, 656, 874 } },
        { kernels[0], 109.25f, 75, { 109, 219, 328, 437, 546, 656, 765, 874, 983 } },
        { kernels[0], 27.25f, 51, { 27, 55, 82, 109, 136, 164, 191, 218, 245, 273, 300 } },
        { kernels[0], 11.0f, 36, { 11, 22, 33, 44, 55, 66, 77, 88, 99, 110, 121 } },
        { kernels[0], 204.5f, 86, { 205, 409, 614, 818 } },
        { kernels[1], 204.5f, 85, { 205, 409, 614, 818 } },
        { kernels[0], 93.0f, 73, { 93, 186, 279, 372, 465, 558, 651, 744, 837, 930 } },
        { kernels[1], 230.0f, 87, { 230, 460, 690, 920 } },
        { kernels[1], 12.0f, 36, { 12, 24, 36, 48, 60, 72, 84, 96, 108, 120, 132 } },
    };
    for (const auto& row : rows)
    {
        // found fails a row whose f0 is missing from the grid; without it the inner loop would
        // pass silently.
        bool found = false;
        for (const auto& c : row.kernel.grid())
        {
            if (c.f0 != row.f0)
                continue;
            found = true;
            EXPECT_EQ (c.slot, row.slot) << row.kernel.name << " " << row.f0;
            EXPECT_EQ (binsOf (c), row.bins) << row.kernel.name << " " << row.f0;
        }
        EXPECT_TRUE (found) << row.kernel.name << " " << row.f0;
    }
}

// In the expected lists, each value from the top down is followed by its halves for as long as
// each half is still a quarter-bin value. For example, 218.0, 109.0, 54.5 and 27.25 come in a row;
// 13.625 is off the quarter grid, so 217.75 comes next.
TEST (HarmonicSumGrid, EvaluationOrderFollowsTheHalvingChains)
{
    auto firstValues = [] (std::span<const HarmonicSumCandidate> grid, std::size_t count) {
        std::vector<float> v;
        for (std::size_t i = 0; i < count; ++i)
            v.push_back (grid[i].f0);
        return v;
    };
    EXPECT_EQ (firstValues (harmonicSumGrid48k(), 8), (std::vector<float> { 218.5f, 109.25f, 218.25f, 218.0f, 109.0f, 54.5f, 27.25f, 217.75f }));
    EXPECT_EQ (firstValues (harmonicSumGrid44k(), 7), (std::vector<float> { 230.0f, 115.0f, 57.5f, 28.75f, 229.75f, 229.5f, 114.75f }));

    // 44.1 kHz: the slot-75 values above 115 have no double on the grid and
    // come last, after 115 itself, which the first chain visited.
    const auto grid = harmonicSumGrid44k();
    // 115.25 is the smallest slot-75 value above 115 at 44.1 kHz, and it must be the very last
    // entry.
    EXPECT_EQ (grid.back().f0, 115.25f);
    std::size_t position115 = 0, firstAbove = grid.size();
    for (std::size_t i = 0; i < grid.size(); ++i)
    {
        if (grid[i].f0 == 115.0f)
            position115 = i;
        if (grid[i].slot == 75 && grid[i].f0 > 115.0f)
            firstAbove = std::min (firstAbove, i);
    }
    // 115.0 comes right after 230.0 as its first halving, so it is the first candidate visited in
    // slot 75, ahead of that slot's larger values.
    EXPECT_EQ (position115, 1u);
    // Requiring the first such value to lie within the last 30 entries shows that the whole group
    // sits at the end.
    EXPECT_GT (firstAbove, grid.size() - 30);
}

// With every sum zero, the first zero sum in each slot beats the -10000 level that the
// out-of-range slots keep, and no later equal sum replaces it. f0Bin therefore shows which
// candidate each slot visits first.
TEST (HarmonicSumKernels, ZeroSpectrumGivesEachSlotItsFirstCandidate)
{
    const std::vector<float> zeros (1024, 0.0f);
    for (const auto& kernel : kernels)
    {
        const auto a = run (kernel, zeros);
        std::map<int, float> largest;
        // std::map's operator[] starts each slot at 0, so max leaves the largest f0 the grid holds
        // for that slot.
        for (const auto& c : kernel.grid())
            largest[c.slot] = std::max (largest[c.slot], c.f0);

        for (int slot = 0; slot < SalienceAnalysis::numPitches; ++slot)
        {
            if (slot < 36 || slot > 87)
            {
                EXPECT_EQ (a->bandSalience[slot], -10000.0f) << kernel.name << " " << slot;
                EXPECT_EQ (a->f0Bin[slot], 0.0f);
                continue;
            }
            EXPECT_EQ (a->bandSalience[slot], 0.0f) << kernel.name << " " << slot;
            // Walking from the top, a slot's largest value is usually its first visited. The
            // exceptions are 44.1 kHz slots first reached by halving chains: 115, 57.5 and 28.75
            // from 230, and 14.25 by halving from 228.
            float expected = largest[slot];
            if (&kernel == &kernels[1])
            {
                const std::map<int, float> exceptions { { 39, 14.25f }, { 51, 28.75f }, { 63, 57.5f }, { 75, 115.0f } };
                if (auto it = exceptions.find (slot); it != exceptions.end())
                    expected = it->second;
            }
            EXPECT_EQ (a->f0Bin[slot], expected) << kernel.name << " slot " << slot;
        }
    }
}

// Puts 2.5 in bin 109 alone, so a slot scores 2.5 exactly when one of its candidates has a
// harmonic rounding to 109, and 0 otherwise. For example, 15.5 × 7 = 108.5 rounds to 109. In slot
// 75 both 109.0 and 109.25 hit bin 109, but 109.25 is visited first and the tie keeps it.
TEST (HarmonicSumKernels, SingleBinReachesOnlyTheSlotsWhoseHarmonicsHoldIt)
{
    std::vector<float> spectrum (1024, 0.0f);
    spectrum[109] = 2.5f;
    const auto a = run (kernels[0], spectrum);
    const std::map<int, float> expected { { 42, 15.5f }, { 48, 21.75f }, { 51, 27.25f }, { 56, 36.25f }, { 63, 54.5f }, { 75, 109.25f } };
    for (int slot = 36; slot <= 87; ++slot)
    {
        if (auto it = expected.find (slot); it != expected.end())
        {
            EXPECT_EQ (a->bandSalience[slot], 2.5f) << slot;
            EXPECT_EQ (a->f0Bin[slot], it->second) << slot;
        }
        else
        {
            EXPECT_EQ (a->bandSalience[slot], 0.0f) << slot;
        }
    }
    EXPECT_EQ (a->bandSalience[35], -10000.0f);
    EXPECT_EQ (a->bandSalience[88], -10000.0f);
}

TEST (HarmonicSumKernels, BestSumPerSlotMatchesABruteForceOverTheRule)
{
    // Fixed seeds keep the random spectra reproducible; multiplying two uniform draws skews the
    // levels towards small values.
    std::mt19937 random (5);
    std::uniform_real_distribution<float> level (0.0f, 1.0f);
    for (const auto& kernel : kernels)
    {
        for (int trial = 0; trial < 5; ++trial)
        {
            std::vector<float> spectrum (1024);
            for (auto& v : spectrum)
                v = level (random) * level (random);
            const auto a = run (kernel, spectrum);

            // Every quarter-bin f0 up to 230 bins, straight from the rule.
            std::map<int, double> best;
            std::map<int, std::vector<float>> argmax;
            // q covers every quarter bin from 0.25 to 230, wider than either grid, and slots
            // outside 36 to 87 are skipped. A best f0 missing from a grid therefore fails the
            // comparison as well as a wrong sum.
            for (int q = 1; q <= 920; ++q)
            {
                const double f0 = q / 4.0;
                const int slot = nearestNote (f0, kernel.binWidth);
                if (slot < 36 || slot > 87)
                    continue;
                double sum = 0.0;
                for (int b : harmonicBinsOf (f0))
                    sum += spectrum[static_cast<std::size_t> (b)];
                // A sum more than 1e-4 above the best restarts the winner list, and one within
                // 1e-4 either side joins it. Rounding differences between the kernel's float sums
                // and these double sums therefore cannot fail the check on f0.
                if (! best.contains (slot) || sum > best[slot] + 1e-4)
                {
                    best[slot] = sum;
                    argmax[slot] = { static_cast<float> (f0) };
                }
                else if (sum > best[slot] - 1e-4)
                {
                    argmax[slot].push_back (static_cast<float> (f0)); // a near tie either may win
                }
            }
            // 52 counts every slot from 36 to 87, so each slot must have at least one quarter-bin
            // f0.
            ASSERT_EQ (best.size(), 52u);
            for (const auto& [slot, sum] : best)
            {
                EXPECT_NEAR (a->bandSalience[slot], sum, 1e-4) << kernel.name << " slot " << slot;
                const auto& options = argmax[slot];
                EXPECT_NE (std::find (options.begin(), options.end(), a->f0Bin[slot]), options.end())
                    << kernel.name << " slot " << slot << " f0 " << a->f0Bin[slot];
            }
        }
    }
}

// Loud values in bin 0 and bin 1023 must leave every slot unchanged. harmonicBinsOf never reaches
// 1023, and bin 0 would need an f0 below half a bin, far under either grid.
TEST (HarmonicSumKernels, BinsZeroAndTheLastNeverCount)
{
    std::mt19937 random (9);
    std::uniform_real_distribution<float> level (0.0f, 1.0f);
    std::vector<float> spectrum (1024);
    for (auto& v : spectrum)
        v = level (random);
    auto loudEnds = spectrum;
    loudEnds[0] = 1.0e6f;
    loudEnds[1023] = 1.0e6f;
    for (const auto& kernel : kernels)
    {
        const auto plain = run (kernel, spectrum);
        const auto loud = run (kernel, loudEnds);
        for (int slot = 0; slot < SalienceAnalysis::numPitches; ++slot)
        {
            EXPECT_EQ (plain->bandSalience[slot], loud->bandSalience[slot]) << slot;
            EXPECT_EQ (plain->f0Bin[slot], loud->f0Bin[slot]) << slot;
        }
    }
}

// An equal sum keeps the old f0, a larger one replaces both salience and f0, and a smaller one
// changes nothing.
TEST (HarmonicSumKernels, KeepBestReplacesOnlyOnAStrictlyGreaterSum)
{
    auto a = std::make_unique<SalienceAnalysis>();
    a->bandSalience[50] = 1.0f;
    a->f0Bin[50] = 20.0f;
    keepBest (*a, 50, 21.0f, 1.0f);
    EXPECT_EQ (a->f0Bin[50], 20.0f);
    keepBest (*a, 50, 22.0f, 1.5f);
    EXPECT_EQ (a->f0Bin[50], 22.0f);
    EXPECT_EQ (a->bandSalience[50], 1.5f);
    keepBest (*a, 50, 23.0f, 0.5f);
    EXPECT_EQ (a->f0Bin[50], 22.0f);
    keepBest (*a, 92, 1.0f, 1.0f); // outside the record: ignored
    keepBest (*a, -1, 1.0f, 1.0f);
}

// The analysis and spectrum are created before the counter, so only what the two kernel calls
// allocate is counted.
TEST (HarmonicSumKernels, AllocateNothing)
{
    auto a = std::make_unique<SalienceAnalysis>();
    std::vector<float> spectrum (1024, 0.25f);
    test::AllocationCounter counter;
    harmonicSums48k (*a, spectrum.data());
    harmonicSums44k (*a, spectrum.data());
    EXPECT_EQ (counter.allocations(), 0u);
}
} // namespace corvane
