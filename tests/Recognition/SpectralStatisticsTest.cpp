/*
 * Checks the spectral helpers against hand-worked cases and brute-force references. `median`
 * returns the upper middle value for even counts and 0 for a count of 0 or above 29, and it leaves
 * its input unchanged. `movingAverage` uses a centred window that is cut short at the start and
 * pinned to the last `width` values at the end. `findPeaksAndValleys` scans a 1024-bin spectrum
 * and appends each region's start and its peak bin to the caller's two lists.
 */
#include "Recognition/SpectralStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace corvane
{
TEST (Median, StatedCases)
{
    const float four[] = { 4, 1, 3, 2 };
    EXPECT_EQ (median (four, 4), 3.0f); // the upper of the two middle values
    const float three[] = { 5, 1, 3 };
    EXPECT_EQ (median (three, 3), 3.0f);
    const float one[] = { -7 };
    EXPECT_EQ (median (one, 1), -7.0f);
    const float two[] = { 9, -2 };
    EXPECT_EQ (median (two, 2), 9.0f);

    std::vector<float> thirty (30, 5.0f);
    // Thirty is one past the largest supported count, so the result is 0 even though every value
    // is 5; twenty-nine still gives the true median.
    EXPECT_EQ (median (thirty.data(), 30), 0.0f);
    EXPECT_EQ (median (thirty.data(), 29), 5.0f);
    EXPECT_EQ (median (thirty.data(), 0), 0.0f);
}

TEST (Median, AgreesWithSortingForEveryCountUpToTwentyNine)
{
    std::mt19937 random (11);
    std::uniform_int_distribution<int> value (-50, 50); // repeats on purpose
    for (int n = 1; n <= 29; ++n)
    {
        for (int trial = 0; trial < 40; ++trial)
        {
            std::vector<float> v (static_cast<std::size_t> (n));
            for (auto& x : v)
                x = static_cast<float> (value (random));
            const auto original = v;

            auto sorted = v;
            std::sort (sorted.begin(), sorted.end());
            // Index n / 2 of the sorted copy is the expected value: the middle for odd n, the
            // upper of the two middle values for even n (n = 4 gives index 2).
            const float expected = sorted[static_cast<std::size_t> (n / 2)];

            ASSERT_EQ (median (v.data(), n), expected) << "n = " << n;
            ASSERT_EQ (v, original) << "median must work on a copy";
        }
    }
}

TEST (Median, FiveValueNetworkOverEveryOrdering)
{
    std::array<float, 5> v { 1, 2, 3, 4, 5 };
    // All 120 orderings of five distinct values must give 3, so no input order can slip past the
    // comparisons.
    do
        ASSERT_EQ (median (v.data(), 5), 3.0f) << v[0] << v[1] << v[2] << v[3] << v[4];
    while (std::next_permutation (v.begin(), v.end()));

    std::array<float, 3> t { 1, 2, 3 };
    do
    {
        ASSERT_EQ (median (t.data(), 3), 2.0f);
        ASSERT_EQ (median3 (t[0], t[1], t[2]), 2.0f);
    } while (std::next_permutation (t.begin(), t.end()));
    // A repeated value still counts as the middle one.
    EXPECT_EQ (median3 (4, 4, 1), 4.0f);
}

TEST (Median, InfinitiesTakePartLikeValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    // An even count is padded with the largest finite float, which then sits
    // in the middle between the finite values and the infinities.
    const float v[] = { inf, 1, inf, 2 };
    EXPECT_EQ (median (v, 4), std::numeric_limits<float>::max());
    const float w[] = { 3, inf, 1, 2, 0, 9 };
    // Padded to seven as {0, 1, 2, 3, 9, max, inf}, index 3 holds 3, so a single infinity does not
    // move the middle.
    EXPECT_EQ (median (w, 6), 3.0f);
}

TEST (MovingAverage, OnesStayOnes)
{
    const std::vector<float> ones (1024, 1.0f);
    for (int width : { 1, 2, 19, 70, 150, 2000 })
    {
        std::vector<float> out (1024, -1.0f);
        // Prefilling with -1 makes any output entry that is left unwritten fail the check.
        movingAverage (ones.data(), 1024, width, out.data());
        for (float v : out)
            ASSERT_FLOAT_EQ (v, 1.0f) << "width " << width;
    }
}

TEST (MovingAverage, WindowPlacementAtStartMiddleAndEnd)
{
    constexpr int n = 1024;
    std::vector<float> ramp (n);
    std::iota (ramp.begin(), ramp.end(), 0.0f);
    // Sums in double over the inclusive range first..last, so the reference mean does not share
    // the float rounding of the code under test.
    auto mean = [&ramp] (int first, int last) { // inclusive
        return std::accumulate (ramp.begin() + first, ramp.begin() + last + 1, 0.0) / (last - first + 1);
    };

    struct Case
    {
        int width, index, first, last;
    };
    const Case cases[] = {
        { 19, 0, 0, 9 },          // cut short: grows from h + 1 values
        { 19, 5, 0, 14 },
        { 19, 500, 491, 509 },    // centred
        { 70, 500, 466, 535 },    // i - width/2 + 1 .. i + width/2
        { 150, 500, 426, 575 },
        { 150, 30, 0, 105 },
        { 19, 1023, 1005, 1023 }, // stops moving: the last width values
        { 70, 1000, 954, 1023 },
        { 150, 1023, 874, 1023 },
    };
    for (const auto& c : cases)
    {
        std::vector<float> out (n);
        movingAverage (ramp.data(), n, c.width, out.data());
        EXPECT_NEAR (out[static_cast<std::size_t> (c.index)], mean (c.first, c.last), 1e-3)
            << "width " << c.width << " at " << c.index;
    }

    std::vector<float> out (n);
    movingAverage (ramp.data(), n, 70, out.data());
    // For width 70 the window i - 34 .. i + 35 runs past bin 1023 from i = 989 on, so every one of
    // these outputs averages the same last 70 values.
    for (int i = 989; i < n; ++i)
        EXPECT_EQ (out[static_cast<std::size_t> (i)], out[1023]) << i;
}

TEST (MovingAverage, DegenerateWidthCopies)
{
    const float src[] = { 1, 5, 2 };
    float dst[3] {};
    // A width of 0 leaves nothing to average, and the source comes back unchanged.
    movingAverage (src, 3, 0, dst);
    EXPECT_EQ (std::vector<float> (dst, dst + 3), (std::vector<float> { 1, 5, 2 }));
}

namespace
{
struct PeakResult
{
    std::vector<std::int32_t> starts, peaks;
};

// Takes its vector by value and pads it with zeros to the 1024 bins the scan reads, because
// `findPeaksAndValleys` gets only a pointer. The cases can therefore list just their leading bins.
PeakResult peaksOf (std::vector<float> head)
{
    head.resize (1024, 0.0f);
    PeakResult r;
    findPeaksAndValleys (head.data(), r.starts, r.peaks);
    return r;
}
} // namespace

TEST (FindPeaksAndValleys, FlatTopsAndValleys)
{
    struct Case
    {
        std::vector<float> values;
        std::vector<std::int32_t> starts, peaks;
    };
    const Case cases[] = {
        { { 0, 1, 1, 0 }, { 0 }, { 1 } },              // two-bin top: reported at its first bin
        { { 0, 1, 1, 1, 0 }, {}, {} },                 // wider top: not at all
        { { 0, 2, 0, 3, 0 }, { 0, 3 }, { 1, 3 } },     // valley at 2 belongs to the region before
        { { 0, 3, 1, 1, 4, 0 }, { 0, 4 }, { 1, 4 } },  // last bin of a flat valley starts the next region
        { { 5, 4, 3, 2, 1 }, {}, {} },                 // bin 0 is never a peak
        { {}, {}, {} },
    };
    for (const auto& c : cases)
    {
        const auto r = peaksOf (c.values);
        EXPECT_EQ (r.starts, c.starts);
        EXPECT_EQ (r.peaks, c.peaks);
    }
}

TEST (FindPeaksAndValleys, OnlyBinsOneTo1021AndListsAreAppended)
{
    std::vector<float> v (1024, 0.0f);
    v[1021] = 1.0f;
    // Bin 1021 is then no peak, because its right neighbour is higher.
    v[1022] = 5.0f; // would be a peak but lies past the scan
    std::vector<std::int32_t> starts { 77 }, peaks { 88 };
    findPeaksAndValleys (v.data(), starts, peaks);
    // Nothing is appended, and the existing entries stay in place.
    EXPECT_EQ (peaks, (std::vector<std::int32_t> { 88 }));

    // With bin 1022 back at zero, bin 1021 is a strict local maximum inside the scanned range.
    v[1022] = 0.0f;
    findPeaksAndValleys (v.data(), starts, peaks);
    EXPECT_EQ (peaks, (std::vector<std::int32_t> { 88, 1021 }));
    EXPECT_EQ (starts, (std::vector<std::int32_t> { 77, 1021 })); // the valley at 1020 starts its region
}

TEST (FindPeaksAndValleys, AlternatingSpectrumGivesEveryOddBin)
{
    std::vector<float> v (1024);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = (i % 2) == 1 ? 1.0f : 0.0f;
    std::vector<std::int32_t> starts, peaks;
    findPeaksAndValleys (v.data(), starts, peaks);
    // The odd bins 1, 3, …, 1021 give 511 peaks. The first region starts at 0, and each later one
    // starts at its own peak, since the valley before a peak belongs to the previous region.
    ASSERT_EQ (peaks.size(), 511u);
    for (std::size_t k = 0; k < peaks.size(); ++k)
    {
        EXPECT_EQ (peaks[k], static_cast<std::int32_t> (2 * k + 1));
        EXPECT_EQ (starts[k], k == 0 ? 0 : static_cast<std::int32_t> (2 * k + 1));
    }
}
} // namespace corvane
