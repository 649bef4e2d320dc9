/*
 * Simulates the common-cathode triode stage sample by sample. setSampleRate solves the DC
 * operating point from the plate at supply voltage and stores it as defaults. It then resets the
 * ports and builds the solver state: conductances, companion conductances 2 fs C for the coupling,
 * cathode and grid-plate capacitances, and history currents matching the DC voltages. process runs
 * Newton's method on four node equations for each sample and advances the three histories. Tube
 * currents come from tube.evaluate, which stores results in the tube's members, so evaluate and
 * evaluateOperatingPoint are not const.
 */
#include "Effects/Circuits/Triode2Filter.h"

namespace corvane
{
void Triode2Filter::setSampleRate (int newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    solveOperatingPoint();
    resetPortsToDefaults();
    setup();
}

void Triode2Filter::evaluateOperatingPoint (const Vector3& x, Vector3& R, Matrix3& J) noexcept
{
    const double Vp = x[0], Vg = x[1], Vk = x[2];
    const double Rp = plateResistor, Rg = gridResistor, Rk = cathodeResistor;
    // The tube is driven by grid-cathode and plate-cathode voltages; its currents and four partial
    // derivatives are read back from its members.
    tube.evaluate (Vg - Vk, Vp - Vk);

    const double Ip = tube.Ip, Ig = tube.Ig;
    const double Igg = tube.dIgdVgk, Igp = tube.dIgdVpk, Ipg = tube.dIpdVgk, Ipp = tube.dIpdVpk;

    // With the DC input at 0, any grid current flows through Rg alone, and the cathode resistor
    // carries plate plus grid current.
    R << Vp - supplyVoltage + Rp * Ip, Vg + Rg * Ig, Vk - Rk * (Ip + Ig);
    J << 1.0 + Rp * Ipp, Rp * Ipg, -Rp * (Ipg + Ipp),
         Rg * Igp, 1.0 + Rg * Igg, -Rg * (Igg + Igp),
         -Rk * (Ipp + Igp), -Rk * (Ipg + Igg), 1.0 + Rk * (Ipp + Ipg + Igg + Igp);
}

void Triode2Filter::solveOperatingPoint() noexcept
{
    // Starting point: plate at the supply voltage, grid and cathode at 0 V, with up to 20
    // iterations.
    const Vector3 x = corvane::solveOperatingPoint (Vector3 (supplyVoltage, 0.0, 0.0), 20, report, [this] (const Vector3& v, Vector3& R, Matrix3& J) {
        evaluateOperatingPoint (v, R, J);
    });

    const double Vp = x[0], Vg = x[1], Vk = x[2];
    // Port layout {output, Vk, Vco, Vp, Vg}. Vco = -Vp gives 0 V output at rest.
    defaults = { 0.0, Vk, -Vp, Vp, Vg };
}

void Triode2Filter::setup() noexcept
{
    const double fs = (double) sampleRate;
    state.gp = 1.0 / plateResistor;
    state.gg = 1.0 / gridResistor;
    state.go = 1.0 / loadResistor;
    state.gk = 1.0 / cathodeResistor;
    state.Vs = supplyVoltage;
    state.Go = 2.0 * fs * couplingCapacitor;
    state.Gk = 2.0 * fs * cathodeCapacitor;
    // The grid-plate capacitance is read from the tube, so changing it takes effect only at the
    // next set-up.
    state.Gpg = 2.0 * fs * tube.gridPlateCapacitance;
    state.hk = state.Gk * defaults[1];
    state.ho = -state.Go * defaults[2];
    // The starting history matches the DC plate-grid voltage, so the Miller capacitor carries no
    // current at rest.
    state.hpg = state.Gpg * (defaults[3] - defaults[4]);
    state.tolerance = newtonTolerance;
}

void Triode2Filter::evaluate (const Vector4& x, double vin, Vector4& F, Matrix4& J) noexcept
{
    const auto& s = state;
    const double Vk = x[0], Vco = x[1], Vp = x[2], Vg = x[3];
    const double Vout = Vp + Vco;
    tube.evaluate (Vg - Vk, Vp - Vk);

    const double Ip = tube.Ip, Ig = tube.Ig;
    const double Igg = tube.dIgdVgk, Igp = tube.dIgdVpk, Ipg = tube.dIpdVgk, Ipp = tube.dIpdVpk;

    // The grid-plate capacitor current enters the plate and grid equations with opposite signs,
    // because the current leaving one node enters the other.
    F << Ip + Ig + s.hk - (s.Gk + s.gk) * Vk,
         s.go * Vout + s.ho + s.Go * Vco,
         s.gp * (Vp - s.Vs) + s.go * Vout + Ip + s.Gpg * (Vp - Vg) - s.hpg,
         s.gg * (Vg - vin) + Ig + s.hpg - s.Gpg * (Vp - Vg);

    J << -(Ipg + Ipp + Igg + Igp) - (s.Gk + s.gk), 0.0, Ipp + Igp, Ipg + Igg,
         0.0, s.go + s.Go, s.go, 0.0,
         -(Ipp + Ipg), s.go, s.go + s.gp + Ipp + s.Gpg, Ipg - s.Gpg,
         -(Igg + Igp), 0.0, Igp - s.Gpg, Igg + s.gg + s.Gpg;
}

void Triode2Filter::process (const double* input, double* output, int n) noexcept
{
    constexpr int maxIterations = 10;
    Vector4 F;
    Matrix4 J;

    for (int i = 0; i < n; ++i)
    {
        // vin enters only the grid equation and no history update, so its effect lasts one sample.
        const double vin = input[i];
        const Vector4 previous (ports[1], ports[2], ports[3], ports[4]);
        // Unlike the transistor stage, there is no unchecked first step and no residual test;
        // convergence is judged by step size alone.
        Vector4 x = previous;
        bool done = false;

        for (int iteration = 0; iteration < maxIterations && ! done; ++iteration)
        {
            evaluate (x, vin, F, J);
            const Vector4 delta = inverse4 (J) * F;
            done = converged (delta, state.tolerance);
            x -= delta;
        }

        if (! done)
        {
            // A failed sample keeps the previous node values, and the histories below still
            // advance from them.
            x = previous;
            ++fallbacks;
        }

        const double Vk = x[0], Vco = x[1], Vp = x[2], Vg = x[3];
        ports = { Vp + Vco, Vk, Vco, Vp, Vg };
        output[i] = ports[0];

        // Trapezoidal update h_new = 2 G v - h_old for the cathode, coupling and grid-plate
        // capacitors.
        state.hk = 2.0 * state.Gk * Vk - state.hk;
        state.ho = -2.0 * state.Go * Vco - state.ho;
        state.hpg = 2.0 * state.Gpg * (Vp - Vg) - state.hpg;
    }
}
} // namespace corvane
