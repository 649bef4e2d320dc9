#include "Engine/Dsp/NumericRoutines.h"

#include <cmath>

namespace corvane
{
namespace
{
    double decayCoefficient (float sampleRate, float ms) noexcept
    {
        if (ms <= 0.0f)
            return 0.0;

        // The sample count stays in single precision, like the rate it comes
        // from; only the exponential is taken in double.
        const float samples = sampleRate * ms;
        return std::exp (std::log (0.01) / ((double) samples * 0.001));
    }
} // namespace

DecayCoefficients computeDecayCoefficients (float sampleRate, float attackMs, float releaseMs) noexcept
{
    const float rate = sampleRate <= 0.0f ? 44100.0f : sampleRate;
    return { decayCoefficient (rate, attackMs), decayCoefficient (rate, releaseMs) };
}

float rootMeanSquare (const float* samples, int n) noexcept
{
    if (n < 1)
        return 0.0f;

    double sum = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const float square = samples[i] * samples[i];
        sum += square;
    }

    return (float) std::sqrt (sum / n);
}

float sumOfMagnitudes (const float* values, int n) noexcept
{
    float sum = 0.0f;
    int i = 0;

    // Four per pass, but each one added to the single running sum in order, so
    // the result does not depend on the unrolling.
    for (; i + 4 <= n; i += 4)
    {
        sum += std::abs (values[i]);
        sum += std::abs (values[i + 1]);
        sum += std::abs (values[i + 2]);
        sum += std::abs (values[i + 3]);
    }

    for (; i < n; ++i)
        sum += std::abs (values[i]);

    return sum;
}

float frequencyToMidiNote (float hz) noexcept
{
    if (hz < 1.0f)
        return 0.0f;

    // 6.875 Hz is MIDI note -3; the divisor is ln 2 to 14 digits, kept as it
    // stands because recognition rounds these values.
    return (float) (12.0 * std::log ((double) hz / 6.875) / 0.69314718055995 - 3.0);
}

double midiNoteToHz (double note) noexcept
{
    return 6.875 * std::pow (2.0, (note + 3.0) / 12.0);
}
} // namespace corvane
