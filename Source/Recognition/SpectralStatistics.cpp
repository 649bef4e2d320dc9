/*
 * Small numeric helpers for the spectrum stages: a peak scan that records each peak with the bin
 * where its rise began, a running mean, and medians of short arrays. movingAverage keeps one
 * running double sum, adding values that enter the window and subtracting those that leave. median
 * uses fixed compare-and-swap steps for three and five values, and nth_element on a fixed 29-slot
 * copy otherwise.
 */
#include "Recognition/SpectralStatistics.h"

#include <algorithm>
#include <array>
#include <limits>

namespace corvane
{
void findPeaksAndValleys (const float* values, std::vector<std::int32_t>& starts, std::vector<std::int32_t>& peaks)
{
    std::int32_t start = 0;
    // The loop stops at 1021 so that values[i + 2] in the plateau test stays inside the 1024 bins.
    for (int i = 1; i <= 1021; ++i)
    {
        const float v = values[i];
        // start stays 0 until the first valley, so a peak seen before any valley reports region
        // start 0.
        if (v <= values[i - 1] && values[i + 1] > v)
            start = i + 1;

        // Of a two-bin plateau only the left bin counts, and only if the bin after it falls; e.g.
        // 1, 5, 5, 2 marks bin 1.
        if (v > values[i - 1] && (v > values[i + 1] || (v == values[i + 1] && v > values[i + 2])))
        {
            starts.push_back (start);
            peaks.push_back (i);
        }
    }
}

void movingAverage (const float* src, int n, int width, float* dst) noexcept
{
    if (n < 1)
        return;
    width = std::max (width, 1);
    const int half = width / 2;

    double sum = 0.0;
    int windowStart = 0;
    int windowEnd = 0;
    for (int i = 0; i < n; ++i)
    {
        // e.g. width 5, half 2: at i = 0 the window is bins 0..2 (count 3), at i = 2 it is bins
        // 0..4, and once end reaches n it stays on the last five bins.
        const int end = std::min (half + i + 1, n);
        const int begin = std::max (0, end - width);
        for (; windowEnd < end; ++windowEnd)
            sum += static_cast<double> (src[windowEnd]);
        for (; windowStart < begin; ++windowStart)
            sum -= static_cast<double> (src[windowStart]);
        const int count = windowEnd - windowStart;
        dst[i] = static_cast<float> (sum / static_cast<double> (count));
    }
}

float median3 (float a, float b, float c) noexcept
{
    // min(max(a, b), c) caps c by the pair's upper value, and the larger of that and the pair's
    // lower value is the middle; e.g. 3, 1, 2 gives max(1, 2) = 2.
    return std::max (std::min (a, b), std::min (std::max (a, b), c));
}

namespace
{
inline void sortPair (float& a, float& b) noexcept
{
    if (b < a)
        std::swap (a, b);
}

float median5 (const float* values) noexcept
{
    float a = values[0], b = values[1], c = values[2], d = values[3], e = values[4];
    sortPair (a, b);
    sortPair (c, d);
    // Both pairs swap together, so each stays ordered and a holds the smaller minimum.
    if (c < a)
    {
        std::swap (a, c);
        std::swap (b, d);
    }
    // a lies below b, c and d, so it ranks first or second of five and the
    // median is the second smallest of b, c, d and e.
    sortPair (b, e);
    // Again both pairs move together. Afterwards b is the smallest of b, c, d and e, and with c <=
    // d the second smallest is the lesser of c and e.
    if (c < b)
    {
        std::swap (b, c);
        std::swap (e, d);
    }
    return std::min (c, e);
}
} // namespace

float median (const float* values, int n) noexcept
{
    if (n < 1 || n >= 30)
        return 0.0f;
    if (n == 3)
        return median3 (values[0], values[1], values[2]);
    if (n == 5)
        return median5 (values);

    std::array<float, 29> copy {};
    std::copy (values, values + n, copy.begin());
    int count = n;
    // An even count gets a float-max sentinel, making the count odd; e.g. four values become five
    // and the third smallest real value, the upper middle, is returned.
    if (count % 2 == 0)
        copy[static_cast<std::size_t> (count++)] = std::numeric_limits<float>::max();

    const auto middle = copy.begin() + count / 2;
    std::nth_element (copy.begin(), middle, copy.begin() + count);
    return *middle;
}
} // namespace corvane
