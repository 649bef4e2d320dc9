/*
 * Keeps a chain of narrow peaking bell filters on a semitone grid and runs audio through them in
 * series. Callers clear the names with unnameAll, name bands with setBandNear, then call process.
 * Every 16 samples, process calls updateBands, which re-derives each band's smoothed gain and
 * redesigns its filter through designBell, so gains set between calls take effect gradually. The
 * shared smoothing field, read by updateBands, sets how fast named bands move.
 */
#include "Effects/Scripted/HarmonicEqBank.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace corvane
{
namespace
{
constexpr int updateInterval = 16;

// Sets a state-variable bell whose output is the input plus (a² − 1)·k times the band-pass signal,
// so a = 1 is flat and a = 2 peaks at 4 in amplitude at g's centre.
void designBell (StateVariableFilter& f, double g, double k, double a) noexcept
{
    f.m0 = 1.0;
    f.m1 = (a * a - 1.0) * k;
    f.m2 = 0.0;
    f.a1 = 1.0 / ((g + k) * g + 1.0);
    f.a2 = f.a1 * g;
    f.a3 = f.a2 * g;
}
} // namespace

void HarmonicEqBank::reset() noexcept
{
    // Starts five semitones below 55 Hz, giving a lowest centre of about 41.2 Hz; each later band
    // is one ratio step higher.
    double centre = 55.0 / std::pow ((double) ratio, 5.0);
    for (auto& band : bands)
    {
        band.centre = (float) centre;
        centre *= ratio;

        band.filter = {};
        const double k = 0.01;
        const double g = std::tan (juce::MathConstants<double>::pi * band.centre / 44100.0);
        band.filter.m0 = 1.0;
        band.filter.m1 = band.filter.m2 = 0.0;
        band.filter.a1 = 1.0 / ((g + k) * g + 1.0);
        band.filter.a2 = band.filter.a1 * g;
        band.filter.a3 = band.filter.a2 * g;
        band.target = band.gain = 1.0f;
        band.named = false;
    }
    smoothing = 0.5;
}

void HarmonicEqBank::unnameAll() noexcept
{
    for (auto& band : bands)
    {
        band.target = 1.0f;
        band.named = false;
    }
}

void HarmonicEqBank::setBandNear (float frequency, float gain) noexcept
{
    int best = -1;
    float bestDistance = 10000.0f;
    for (int j = 0; j < numBands; ++j)
    {
        const float distance = std::abs (bands[(size_t) j].centre - frequency);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = j;
        }
    }
    if (best < 0 || ! std::isfinite (gain))
        return;
    bands[(size_t) best].target = juce::jlimit (0.01f, 30.0f, gain);
    bands[(size_t) best].named = true;
}

void HarmonicEqBank::updateBands (int sampleRate) noexcept
{
    const double nyquist = sampleRate / 2.0;
    for (int j = 0; j < numBands; ++j)
    {
        auto& band = bands[(size_t) j];
        // A named band closes a share 1 − smoothing of the gap to its target per update, so
        // smoothing 0.5 halves the gap; an unnamed band drifts back to unity by only 1% per
        // update.
        const double c = band.named ? 1.0 - smoothing : 0.01;
        band.gain = (float) (band.target * c + (1.0 - c) * band.gain);

        // A band at or above half the rate has no stable design: it is left out
        // of the cascade (see process) and its states stay 0.
        if (band.centre >= nyquist)
            continue;
        const double a = band.gain;
        // q falls with index, from 50 at band 0 to about 33 at band 101; dividing by a widens cuts
        // (a < 1 raises k) and narrows boosts.
        const float q = 10000.0f / (float) (j + 200);
        const double k = 1.0 / (q * a);
        const double g = std::tan (juce::MathConstants<double>::pi * band.centre / sampleRate);
        designBell (band.filter, g, k, a);
    }
}

void HarmonicEqBank::process (float* samples, int n, int sampleRate) noexcept
{
    if (sampleRate <= 0)
        return;
    const double nyquist = sampleRate / 2.0;
    int active = numBands;
    // Centres rise with index, so trimming from the top drops exactly the bands at or above half
    // the rate.
    while (active > 0 && bands[(size_t) active - 1].centre >= nyquist)
        --active;

    for (int t = 0; t < n; ++t)
    {
        // t counts from each call's first sample, so every call redesigns at its start, whatever
        // the length of the previous block.
        if (t % updateInterval == 0)
            updateBands (sampleRate);

        double x = samples[t];
        for (int j = 0; j < active; ++j)
        {
            auto& f = bands[(size_t) j].filter;
            // One trapezoidal state-variable step: ic1 and ic2 carry the band and low integrator
            // states from sample to sample.
            const double d = x - f.ic2;
            const double band = f.a1 * f.ic1 + f.a2 * d;
            const double low = f.ic2 + f.a2 * f.ic1 + f.a3 * d;
            f.ic1 = 2.0 * band - f.ic1;
            f.ic2 = 2.0 * low - f.ic2;
            x = f.m0 * x + f.m1 * band + f.m2 * low;
        }
        samples[t] = (float) x;
    }
}
} // namespace corvane
