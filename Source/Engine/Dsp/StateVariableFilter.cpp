/*
 * design turns a frequency, Q and gain into the integrator coefficients g and k, then a1..a3, and
 * output weights m0..m2 per kind. processSample advances the two trapezoidal integrators and
 * returns the weighted sum of input, band and low outputs.
 */
#include "Engine/Dsp/StateVariableFilter.h"

#include <cmath>
#include <numbers>

namespace corvane
{
bool StateVariableFilter::design (double sampleRate, double frequency, double q, double gainDb, Kind kind) noexcept
{
    // A is the square root of the linear gain: +6 dB gives A ≈ 1.413 and A² ≈ 1.995.
    const double A = std::pow (10.0, gainDb / 40.0);
    // g = tan(π f / fs) prewarps the frequency; f = fs / 4 gives g = 1.
    const double w = std::numbers::pi * frequency / sampleRate;
    double k = 1.0 / q;
    double g = std::tan (w);

    switch (kind)
    {
        case lowPass:
        case lowPassAlternative: m0 = 0.0; m1 = 0.0; m2 = 1.0; break;
        case bandPass:           m0 = 0.0; m1 = 1.0; m2 = 0.0; break;
        // The high output is x - k·bp - lp.
        case highPass:           m0 = 1.0; m1 = -k;  m2 = -1.0; break;
        case notch:              m0 = 1.0; m1 = -k;  m2 = 0.0; break;
        case peak:               m0 = 1.0; m1 = -k;  m2 = -2.0; break;

        case bell:
            // The bell narrows or widens its damping with the gain by dividing k by A.
            k = 1.0 / (A * q);
            m0 = 1.0;
            m1 = k * (A * A - 1.0);
            m2 = 0.0;
            break;

        case lowShelf:
            g = std::tan (w) / std::sqrt (A);
            m0 = 1.0;
            m1 = k * (A - 1.0);
            m2 = A * A - 1.0;
            break;

        case highShelf:
            g = std::tan (w) * std::sqrt (A);
            m0 = A * A;
            m1 = k * (1.0 - A) * A;
            m2 = 1.0 - A * A;
            break;

        default:
            return false;
    }

    // With g = 1 and Q = 0.7071 (k ≈ 1.414), a1 = 1 / 3.414 ≈ 0.293.
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
    return true;
}

double StateVariableFilter::processSample (double x) noexcept
{
    d = x - ic2;
    bp = a1 * ic1 + a2 * d;
    lp = ic2 + a2 * ic1 + a3 * d;
    // Each integrator state becomes twice its new output minus its old state, the trapezoidal
    // update.
    ic1 = 2.0 * bp - ic1;
    ic2 = 2.0 * lp - ic2;
    return m0 * x + m1 * bp + m2 * lp;
}
} // namespace corvane
