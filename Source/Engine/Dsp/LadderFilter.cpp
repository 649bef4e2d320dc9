/*
 * Each call refreshes the cached tangent when the cutoff changes and takes every gain from the
 * states before the sample. It then solves the feedback loop in closed form for y and advances the
 * four stage states by trapezoidal steps.
 */
#include "Engine/Dsp/LadderFilter.h"

#include <cmath>
#include <numbers>

namespace corvane
{
double LadderFilter::saturationGain (double v) noexcept
{
    const double v2 = v * v;
    const double v4 = v2 * v2;
    // Equals 1 at v = 0; at v = 1 it gives 1051/1380 ≈ 0.7616, matching tanh(1).
    return (945.0 + 105.0 * v2 + v4) / (945.0 + 420.0 * v2 + 15.0 * v4);
}

void LadderFilter::clear() noexcept
{
    s1 = s2 = s3 = s4 = 0.0;
    previousInput = 0.0;
    // A cached tangent of 0 equals tan(0), so the cutoff and tangent stay consistent after
    // clearing.
    lastCutoff = 0.0;
    tangent = 0.0;
}

double LadderFilter::processSample (double x, double cutoff, double resonance) noexcept
{
    if (cutoff != lastCutoff)
    {
        tangent = std::tan (cutoff / sampleRate * std::numbers::pi);
        lastCutoff = cutoff;
    }

    const double g = tangent;
    const double p = previousInput;
    previousInput = x;
    const double k = resonance * 4.444444444444445;

    // The gains come from the states before this sample; the feedback path's
    // gain sees the mean of this and the previous input.
    const double u = 0.5 * (x + p) - k * s4;
    const double tu = saturationGain (u);
    const double t1 = saturationGain (s1);
    const double t2 = saturationGain (s2);
    const double t3 = saturationGain (s3);
    const double t4 = saturationGain (s4);

    const double d1 = 1.0 / (1.0 + g * t1);
    const double d2 = 1.0 / (1.0 + g * t2);
    const double d3 = 1.0 / (1.0 + g * t3);
    const double d4 = 1.0 / (1.0 + g * t4);

    const double f3 = g * t3 * d4;
    const double f2 = g * t2 * d3 * f3;
    const double f1 = g * t1 * d2 * f2;
    const double f0 = g * tu * d1 * f1;

    // y feeds back into its own input through -k y, so solving the loop for y divides by 1 + k f0.
    const double y = (d4 * s4 + f3 * d3 * s3 + f2 * d2 * s2 + f1 * d1 * s1 + f0 * x) / (1.0 + k * f0);

    const double e = tu * (x - k * y);
    const double o1 = t1 * d1 * (s1 + g * e);
    const double o2 = t2 * d2 * (s2 + g * o1);
    const double o3 = t3 * d3 * (s3 + g * o2);

    // Each state moves by twice its integrator's step, taken from the stage's input minus its
    // output.
    s1 += 2.0 * g * (e - o1);
    s2 += 2.0 * g * (o1 - o2);
    s3 += 2.0 * g * (o2 - o3);
    s4 += 2.0 * g * (o3 - t4 * y);
    return y;
}
} // namespace corvane
