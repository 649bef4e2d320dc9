#pragma once

#include <cmath>

namespace corvane::test
{
/** Frequency in Hz of a steady tone from its rising zero crossings, located
    between samples by linear interpolation; 0 with fewer than two crossings. */
inline double estimateFrequency (const float* samples, int count, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (int i = 1; i < count; ++i)
    {
        const float a = samples[i - 1], b = samples[i];

        if (a < 0.0f && b >= 0.0f)
        {
            const double at = (double) (i - 1) + (double) (-a / (b - a));
            if (crossings == 0)
                first = at;
            last = at;
            ++crossings;
        }
    }

    return crossings < 2 ? 0.0 : (double) (crossings - 1) * sampleRate / (last - first);
}

/** Root mean square of count samples. */
inline double rms (const float* samples, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += (double) samples[i] * samples[i];
    return count > 0 ? std::sqrt (sum / count) : 0.0;
}
} // namespace corvane::test
