/*
 * Designs the kit's Butterworth low- and high-pass filters and Zölzer's low shelf by the prewarped
 * bilinear transform, then runs them in place on double samples. Every design writes its taps
 * through setBiquad, which normalises them and reorders them into IIRFilter's oldest-first layout.
 * A new design leaves the filters' histories untouched, so clear() must follow when a fresh start
 * is wanted.
 */
#include "Effects/ButterworthFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane
{
namespace
{
    /** Taps of b0 + b1 z^-1 + b2 z^-2 over 1 + a1 z^-1 + a2 z^-2 in the IIR filter's convention. */
    void setBiquad (IIRFilter<double, 2>& f, double b0, double b1, double b2, double a0, double a1, double a2) noexcept
    {
        // IIRFilter multiplies feedForward[k] by x[n - N + k], so the taps go oldest first. Its
        // feedback terms are added, hence the negated a1 and a2.
        f.feedForward = { b2 / a0, b1 / a0, b0 / a0 };
        f.feedBack = { -a2 / a0, -a1 / a0 };
    }
} // namespace

double cappedDesignFrequency (double frequency, int sampleRate) noexcept
{
    // Example: a 17 kHz cut at 32000 Hz becomes 14400 Hz. At 48000 Hz the cap is 21600 Hz, so 17
    // kHz passes unchanged.
    return std::min (frequency, 0.45 * (double) sampleRate);
}

void ButterworthFilter::setup (Kind kind, double cutFrequency, int newOrder, int sampleRate) noexcept
{
    // Any order other than 3, such as 0 or 4, designs order 2.
    order = newOrder == 3 ? 3 : 2;
    designFrequency = cappedDesignFrequency (cutFrequency, sampleRate);
    const double K = std::tan (std::numbers::pi * designFrequency / (double) sampleRate);
    const double K2 = K * K;

    // Second-order section of the prototype: s^2 + s/Q + 1.
    const double inverseQ = order == 3 ? 1.0 : std::numbers::sqrt2;
    const double a0 = 1.0 + inverseQ * K + K2, a1 = 2.0 * (K2 - 1.0), a2 = 1.0 - inverseQ * K + K2;

    if (kind == Kind::lowPass)
        setBiquad (secondOrder, K2, 2.0 * K2, K2, a0, a1, a2);
    else
        setBiquad (secondOrder, 1.0, -2.0, 1.0, a0, a1, a2);

    // First-order section s + 1.
    if (kind == Kind::lowPass)
        firstOrder.feedForward = { K / (1.0 + K), K / (1.0 + K) };
    else
        firstOrder.feedForward = { -1.0 / (1.0 + K), 1.0 / (1.0 + K) };

    firstOrder.feedBack = { -(K - 1.0) / (K + 1.0) };
}

void ButterworthFilter::clear() noexcept
{
    firstOrder.clearHistory();
    secondOrder.clearHistory();
}

void ButterworthFilter::process (double* samples, int n) noexcept
{
    // Both sections share one array in place, the first-order one first. Its taps are always
    // designed, but it only runs for order 3.
    if (order == 3)
        firstOrder.process (samples, samples, n);

    secondOrder.process (samples, samples, n);
}

void LowShelf::setup (double cutFrequency, double newGain, int sampleRate) noexcept
{
    gain = newGain;
    const double K = std::tan (std::numbers::pi * cappedDesignFrequency (cutFrequency, sampleRate) / (double) sampleRate);
    const double K2 = K * K;
    const double root2 = std::numbers::sqrt2;

    if (gain > 1.0)
    {
        const double rootG = std::sqrt (2.0 * gain);
        setBiquad (filter, 1.0 + rootG * K + gain * K2, 2.0 * (gain * K2 - 1.0), 1.0 - rootG * K + gain * K2,
                   1.0 + root2 * K + K2, 2.0 * (K2 - 1.0), 1.0 - root2 * K + K2);
    }
    else
    {
        // A gain of exactly 1 lands here with v = 1, which makes the numerator and denominator
        // equal: a unity filter.
        const double v = 1.0 / gain;
        const double rootV = std::sqrt (2.0 * v);
        setBiquad (filter, 1.0 + root2 * K + K2, 2.0 * (K2 - 1.0), 1.0 - root2 * K + K2,
                   1.0 + rootV * K + v * K2, 2.0 * (v * K2 - 1.0), 1.0 - rootV * K + v * K2);
    }
}
} // namespace corvane
