/*
 * Simulates the class-A transistor stage sample by sample. setSampleRate first solves the DC
 * operating point by Newton's method from all zeros and stores it as the port defaults. It then
 * resets the ports and fills the solver state: conductances, the trapezoidal companion
 * conductances 2 fs C of the three capacitors, and history currents matching the DC voltages.
 * process then solves the four node equations by Newton's method for each sample and advances the
 * capacitor histories from the accepted node voltages.
 */
#include "Effects/Circuits/TransistorClassAFilter.h"

#include <cmath>

namespace corvane
{
void TransistorClassAFilter::setSampleRate (int newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // The order matters: setup reads defaults[1], [2] and [4], which are written only by
    // solveOperatingPoint.
    solveOperatingPoint();
    resetPortsToDefaults();
    setup();
}

TransistorClassAFilter::Currents TransistorClassAFilter::transistor (double Vbe, double Vbc) const noexcept
{
    const double Is = saturationCurrent, Vt = thermalVoltage, Br = reverseBeta, Bf = forwardBeta;
    const double ef = std::exp (Vbe / Vt);
    const double er = std::exp (Vbc / Vt);

    // Ebers-Moll currents, then dIc/dVbe, dIc/dVbc, dIb/dVbe and dIb/dVbc for the Jacobians. At
    // Vbe = 0.6 V, ef is about 1.05e10, so Is·ef is about 10.5 mA.
    return { Is * (ef - er) - Is * (er - 1.0) / Br,
             Is * ((ef - 1.0) / Bf + (er - 1.0) / Br),
             Is * ef / Vt,
             -Is * er * (1.0 + 1.0 / Br) / Vt,
             Is * ef / (Bf * Vt),
             Is * er / (Br * Vt) };
}

void TransistorClassAFilter::evaluateOperatingPoint (const Vector3& x, Vector3& R, Matrix3& J) const noexcept
{
    const double Vc = x[0], Ve = x[1], Vb = x[2];
    const double Rc = collectorResistor, Re = emitterResistor;
    // Thévenin view of the bias divider: 15 kΩ parallel with 1.5 kΩ gives about 1364 Ω, and the
    // source is 5 V · 1364 / 15000, about 0.45 V.
    const double Rth = 1.0 / (1.0 / biasLowerResistor + 1.0 / biasUpperResistor);
    const auto t = transistor (Vb - Ve, Vb - Vc);

    // At DC the capacitors are open, so the unknowns are only the collector, emitter and base,
    // each set by its resistor.
    R << Rc * t.Ic + Vc - supplyVoltage, Ve - Re * (t.Ic + t.Ib), Vb - supplyVoltage * Rth / biasUpperResistor + Rth * t.Ib;
    J << 1.0 - Rc * t.dIcdVbc, -Rc * t.dIcdVbe, Rc * (t.dIcdVbe + t.dIcdVbc),
         Re * (t.dIcdVbc + t.dIbdVbc), 1.0 + Re * (t.dIcdVbe + t.dIbdVbe), -Re * (t.dIcdVbe + t.dIbdVbe + t.dIcdVbc + t.dIbdVbc),
         -Rth * t.dIbdVbc, -Rth * t.dIbdVbe, 1.0 + Rth * (t.dIbdVbe + t.dIbdVbc);
}

void TransistorClassAFilter::solveOperatingPoint() noexcept
{
    const Vector3 x = corvane::solveOperatingPoint (Vector3 (0.0, 0.0, 0.0), 10, report, [this] (const Vector3& v, Vector3& R, Matrix3& J) {
        evaluateOperatingPoint (v, R, J);
    });

    const double Vc = x[0], Ve = x[1], Vb = x[2];
    // Port layout {output, Ve, Vco, Vc, Vb}. Vco = -Vc puts the output Vc + Vco at 0 V at rest.
    defaults = { 0.0, Ve, -Vc, Vc, Vb };
}

void TransistorClassAFilter::setup() noexcept
{
    const double fs = (double) sampleRate;
    state.Is = saturationCurrent;
    state.Vt = thermalVoltage;
    state.Br = reverseBeta;
    state.Bf = forwardBeta;
    state.gc = 1.0 / collectorResistor;
    state.gb1 = 1.0 / biasUpperResistor;
    state.gb2 = 1.0 / biasLowerResistor;
    state.go = 1.0 / loadResistor;
    state.ge = 1.0 / emitterResistor;
    state.Vs = supplyVoltage;
    // For example, at fs = 48000 the 3.3 µF input capacitor becomes Gin = 0.3168 S.
    state.Gin = 2.0 * fs * inputCapacitor;
    state.Gout = 2.0 * fs * outputCapacitor;
    state.Ge = 2.0 * fs * emitterCapacitor;
    // These starting histories cancel the G·V companion terms at the DC voltages, so no capacitor
    // current flows at rest.
    state.he = state.Ge * defaults[1];
    state.hin = -state.Gin * defaults[4];
    state.hout = -state.Gout * defaults[2];
    state.tolerance = newtonTolerance;
    lastInput = 0.0;
}

void TransistorClassAFilter::evaluate (const Vector4& x, double vin, Vector4& F, Matrix4& J) const noexcept
{
    const auto& s = state;
    const double Ve = x[0], Vco = x[1], Vc = x[2], Vb = x[3];
    const double Vout = Vc + Vco;
    const auto t = transistor (Vb - Ve, Vb - Vc);
    const double dIdVbe = t.dIcdVbe + t.dIbdVbe, dIdVbc = t.dIcdVbc + t.dIbdVbc;

    F << t.Ic + t.Ib + s.he - (s.ge + s.Ge) * Ve,
         s.go * Vout + s.hout + s.Gout * Vco,
         s.gc * (Vc - s.Vs) + s.go * Vout + t.Ic,
         t.Ib + s.hin + s.gb2 * Vb + s.gb1 * (Vb - s.Vs) + s.Gin * (Vb - vin);

    J << -dIdVbe - (s.ge + s.Ge), 0.0, -dIdVbc, dIdVbe + dIdVbc,
         0.0, s.go + s.Gout, s.go, 0.0,
         -t.dIcdVbe, s.go, s.gc + s.go - t.dIcdVbc, t.dIcdVbe + t.dIcdVbc,
         -t.dIbdVbe, 0.0, -t.dIbdVbc, t.dIbdVbe + t.dIbdVbc + s.gb2 + s.gb1 + s.Gin;
}

void TransistorClassAFilter::process (const double* input, double* output, int n) noexcept
{
    constexpr int maxIterations = 10;
    constexpr double largestResidual = 1.0; // amperes; true solutions leave about 1e-8
    Vector4 F;
    Matrix4 J;

    for (int i = 0; i < n; ++i)
    {
        // A non-finite sample is replaced by the last input used.
        const double vin = std::isfinite (input[i]) ? input[i] : lastInput;
        const Vector4 previous (ports[1], ports[2], ports[3], ports[4]);

        evaluate (previous, vin, F, J);
        // The first step is taken without a convergence test and only then enters the checked
        // loop.
        Vector4 x = previous - inverse4 (J) * F;
        bool done = false;

        for (int iteration = 0; iteration < maxIterations && ! done; ++iteration)
        {
            evaluate (x, vin, F, J);
            const Vector4 delta = inverse4 (J) * F;
            // The test is made before applying delta, so the accepted x is one step past the point
            // whose residuals were checked.
            done = converged (delta, state.tolerance) && converged (F, largestResidual);
            x -= delta;
        }

        if (! done)
        {
            // On failure the previous node voltages are kept, and the histories below still
            // advance with them.
            x = previous;
            ++fallbacks;
        }

        const double Ve = x[0], Vco = x[1], Vc = x[2], Vb = x[3];
        // Ports are stored in the same layout as defaults, so the next sample starts from them.
        ports = { Vc + Vco, Ve, Vco, Vc, Vb };
        output[i] = ports[0];
        lastInput = vin;

        // Trapezoidal update h_new = 2 G v - h_old, with each capacitor's voltage signed as its
        // node equation uses it.
        state.he = 2.0 * state.Ge * Ve - state.he;
        state.hin = 2.0 * state.Gin * (vin - Vb) - state.hin;
        state.hout = -2.0 * state.Gout * Vco - state.hout;
    }
}
} // namespace corvane
