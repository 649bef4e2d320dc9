#pragma once

#include <cmath>
#include <numbers>
#include <vector>

namespace corvane::bench
{
/** One second of a plucked-like bass note: twelve harmonics of 55 Hz, the
    higher ones decaying faster. */
inline std::vector<float> pluckedNote (int sampleRate)
{
    std::vector<float> v ((size_t) sampleRate);
    for (size_t i = 0; i < v.size(); ++i)
    {
        const double t = (double) i / sampleRate;
        double x = 0.0;
        for (int h = 1; h <= 12; ++h)
            x += std::sin (2.0 * std::numbers::pi * 55.0 * h * t) * std::exp (-t * (1.0 + h)) / h;
        v[i] = (float) (0.4 * x);
    }
    return v;
}

/** One second of a sine. */
inline std::vector<float> sineWave (double amplitude, double frequency, int sampleRate)
{
    std::vector<float> v ((size_t) sampleRate);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = (float) (amplitude * std::sin (2.0 * std::numbers::pi * frequency * (double) i / sampleRate));
    return v;
}
} // namespace corvane::bench
