/*
 * Solves the op-amp diode clipper sample by sample. The current through the R1-C branch follows
 * from the input alone, since the op-amp holds x at its inverting input. Newton's method then
 * finds the output y whose feedback current, through the diodes plus R, equals that branch
 * current. setSampleRate rebuilds the solver record and must come before process; drive changes
 * keep the history.
 */
#include "Effects/Circuits/DiodeClipperFilter.h"

#include "Effects/Circuits/CircuitKernels.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
DiodeClipperFilter::DiodeClipperFilter (double Rbase, double Rpot, int reverseDiodes) noexcept
    : baseResistance (Rbase), potResistance (Rpot), reverse ((double) reverseDiodes)
{
}

void DiodeClipperFilter::checkDrive (double value)
{
    requireUnitInterval (value, "Drive must be a value between 0 and 1");
}

void DiodeClipperFilter::setDrive (double value)
{
    checkDrive (value);
    applyDrive (value);
}

void DiodeClipperFilter::applyDrive (double value) noexcept
{
    drive = value;
    // Example for the 33 kOhm + 1 MOhm clipper: drive 0.5 gives R = 533 kOhm.
    state.R = state.Rpot * drive + state.Rbase;
}

void DiodeClipperFilter::setSampleRate (int newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    state = {};
    state.Rbase = baseResistance;
    state.Rpot = potResistance;
    // This is 2 fs C with C = 47 nF, so at 48000 Hz G = 0.004512 S. R below uses the stored drive,
    // so a drive set before this call survives it.
    state.G = 9.4e-8 * (double) sampleRate;
    state.R = state.Rpot * drive + state.Rbase;
    lastInput = lastOutput = 0.0;
    fallbacks = 0;
}

void DiodeClipperFilter::diode (double v, double& current, double& slope) noexcept
{
    // The clamp keeps exp finite. At v = 0, e and einv are both 1, and the current is Is (1 - r +
    // r - 1) = 0.
    const double u = std::clamp (v / state.Vt, -600.0, 600.0);
    state.e = std::exp (u);
    state.einv = 1.0 / state.e;
    current = state.Is * (state.e - reverse * state.einv + (reverse - 1.0));
    slope = state.Is * (state.e + reverse * state.einv) / state.Vt;
}

void DiodeClipperFilter::process (const double* input, double* output, int n) noexcept
{
    constexpr int maxEvaluations = 30;
    constexpr double flatSlope = 0x1p-52;
    auto& s = state;

    for (int k = 0; k < n; ++k)
    {
        const double x = input[k], xp = lastInput, yp = lastOutput;

        // This is the trapezoidal companion of C, i = G (x - i R1) - h, solved for i.
        s.i = (s.G * x - s.h) / (s.G * s.R1 + 1.0);

        // Linearise the diodes about the latest evaluation for the start value.
        const double Id0 = s.Is * (s.e - reverse * s.einv + (reverse - 1.0));
        const double D = s.Is * (reverse * s.einv + s.e);
        // One linear step of the diode about the previous voltage yp - xp, using the exp values
        // stored by the latest evaluation.
        double y = x + (s.i - (Id0 - ((yp - xp) / s.Vt) * D)) / (1.0 / s.R + D / s.Vt);

        bool solved = false;
        for (int evaluation = 0; evaluation < maxEvaluations; ++evaluation)
        {
            double current, slope;
            diode (y - x, current, slope);
            const double f = current + (y - x) / s.R - s.i;
            const double fPrime = slope + 1.0 / s.R;

            if (std::abs (fPrime) < flatSlope)
            {
                solved = true;
                break;
            }

            // Each step is clamped to 0.1 V, and the loop stops once a step moves y by less than
            // the tolerance.
            const double next = y - std::clamp (f / fPrime, -s.maxStep, s.maxStep);
            const bool close = std::abs (next - y) < s.tolerance;
            y = next;

            if (close)
            {
                solved = true;
                break;
            }
        }

        if (! solved)
        {
            y = yp;
            ++fallbacks;
        }

        output[k] = y;
        // The history update is h <- 2 G vC - h, with the capacitor voltage vC = x - i R1.
        s.h = 2.0 * s.G * (x - s.i * s.R1) - s.h;
        lastInput = x;
        lastOutput = y;
    }
}
} // namespace corvane
