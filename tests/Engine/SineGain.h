#pragma once

#include <cmath>
#include <complex>
#include <numbers>

namespace corvane::test
{
/** Steady-state gain of a one-sample-at-a-time processor for a sine.

    Feeds a sine of the given amplitude, lets the transient settle, then
    correlates one second of output with sine and cosine at the test frequency
    (an integer number of cycles when the frequency is a whole number of Hz),
    so harmonics and noise do not count. Returns output amplitude / input
    amplitude. */
template <typename Process>
double measureSineGain (Process&& process, double frequency, double sampleRate,
                        double amplitude = 1.0, double settleSeconds = 0.5)
{
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    const auto settle = (long) (settleSeconds * sampleRate);
    const auto window = (long) sampleRate;
    std::complex<double> correlation;

    for (long i = 0; i < settle + window; ++i)
    {
        const double phase = w * (double) i;
        const double y = process (amplitude * std::sin (phase));

        if (i >= settle)
            correlation += y * std::complex<double> (std::sin (phase), std::cos (phase));
    }

    return 2.0 * std::abs (correlation) / (double) window / amplitude;
}

inline double toDecibels (double gain)
{
    return 20.0 * std::log10 (gain);
}
} // namespace corvane::test
