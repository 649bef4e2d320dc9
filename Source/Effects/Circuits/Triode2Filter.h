#pragma once

#include "Effects/Circuits/CircuitKernels.h"
#include "Effects/Circuits/CircuitStage.h"
#include "Effects/Circuits/EnhancedKorenTriodeFunction.h"

namespace corvane
{
/** The solver record of the triode stage: conductances, supply, the
    capacitors' companion conductances and history currents. Rebuilt (in
    place) at every set-up. */
struct TriodeSolverState
{
    double gp = 0.0, gg = 0.0, go = 0.0, gk = 0.0; // siemens
    double Vs = 0.0;                               // volts
    double Go = 0.0, Gk = 0.0, Gpg = 0.0;          // 2 fs C
    double hk = 0.0, ho = 0.0, hpg = 0.0;          // amperes
    double tolerance = newtonTolerance;
};

/** A common-cathode triode stage: plate load from the supply, grid resistor
    from the input, cathode resistor with bypass capacitor, coupling capacitor
    into a load and the grid-to-plate capacitance, solved at every sample by
    Newton's method on the node voltages (Vk, Vco, Vp, Vg), ports 1 to 4;
    port 0 is the output Vp + Vco.

    At most 10 Newton steps per sample; a sample that does not converge keeps
    the previous sample's node values (a non-number never converges, so none
    reaches the ports). The operating point is found from the supply voltage
    with steps limited to 10 V.

    Conventions and threads as CircuitStage; the tube function needs the fast
    exponential's tables filled.
*/
class Triode2Filter : public CircuitStage
{
public:
    double plateResistor = 200000.0;
    double gridResistor = 220000.0;
    double loadResistor = 220000.0;
    double cathodeResistor = 1000.0;
    double supplyVoltage = 300.0;
    double couplingCapacitor = 2.2e-8;
    double cathodeCapacitor = 1e-6;
    EnhancedKorenTriodeFunction tube;

    /** Full set-up at a sample rate (Hz): operating point, defaults, ports
        reset, fresh solver state. */
    void setSampleRate (int sampleRate) noexcept;

    /** n samples of input voltage to the output voltage (port 0); the arrays may be the same. */
    void process (const double* input, double* output, int n) noexcept;

    /** Residuals (Vp - Vs + Rp Ip, Vg + Rg Ig, Vk - Rk (Ip + Ig)) of the
        operating point at x = (Vp, Vg, Vk) and their Jacobian. */
    void evaluateOperatingPoint (const Vector3& x, Vector3& residual, Matrix3& jacobian) noexcept;

    /** The four node residuals of one sample at x = (Vk, Vco, Vp, Vg) for the
        input vin, with the current histories, and their Jacobian. */
    void evaluate (const Vector4& x, double vin, Vector4& residual, Matrix4& jacobian) noexcept;

    const TriodeSolverState& getSolverState() const noexcept { return state; }
    const OperatingPointReport& getOperatingPointReport() const noexcept { return report; }

private:
    void solveOperatingPoint() noexcept;
    void setup() noexcept;

    TriodeSolverState state;
    OperatingPointReport report;
};
} // namespace corvane
