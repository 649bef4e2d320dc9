#pragma once

#include "Effects/Circuits/CircuitKernels.h"
#include "Effects/Circuits/CircuitStage.h"

namespace corvane
{
/** The solver record of the class-A stage: transistor constants,
    conductances, supply, companion conductances and history currents.
    Rebuilt (in place) at every set-up. */
struct ClassASolverState
{
    double Is = 0.0, Vt = 0.0, Br = 0.0, Bf = 0.0;
    double gc = 0.0, gb1 = 0.0, gb2 = 0.0, go = 0.0, ge = 0.0; // siemens
    double Vs = 0.0;                                           // volts
    double Gin = 0.0, Gout = 0.0, Ge = 0.0;                    // 2 fs C
    double he = 0.0, hin = 0.0, hout = 0.0;                    // amperes
    double tolerance = newtonTolerance;
};

/** One bipolar transistor in common-emitter class A (Ebers-Moll): collector
    resistor, bias divider, input coupling capacitor, emitter resistor with
    bypass capacitor and output coupling capacitor into a load, solved at
    every sample by Newton's method on (Ve, Vco, Vc, Vb), ports 1 to 4; port 0
    is the output Vc + Vco.

    Each sample starts with one unchecked Newton step, then takes at most 10
    more. A step counts as converged only when it is below the tolerance and
    every residual it came from is below 1 A: near deep saturation the
    Jacobian is singular to double precision and can yield a tiny step from
    a state that is no solution at all, which would otherwise stick. A sample
    that does not converge keeps the previous node values. A non-finite input
    sample is read as the previous input, so it neither reaches the ports nor
    poisons the input capacitor's history.

    Conventions and threads as CircuitStage.
*/
class TransistorClassAFilter : public CircuitStage
{
public:
    double collectorResistor = 1000.0;
    double biasUpperResistor = 15000.0;
    double biasLowerResistor = 1500.0;
    double loadResistor = 22000.0;
    double emitterResistor = 100.0;
    double supplyVoltage = 5.0;
    double inputCapacitor = 3.3e-6;
    double outputCapacitor = 1e-6;
    double emitterCapacitor = 1.6e-4;
    double saturationCurrent = 1e-12;
    double thermalVoltage = 0.026;
    double reverseBeta = 1.0;
    double forwardBeta = 100.0;

    /** Full set-up at a sample rate (Hz): operating point, defaults, ports
        reset, fresh solver state. */
    void setSampleRate (int sampleRate) noexcept;

    /** n samples of input voltage to the output voltage (port 0); the arrays may be the same. */
    void process (const double* input, double* output, int n) noexcept;

    /** Residuals of the operating point at x = (Vc, Ve, Vb) and their Jacobian. */
    void evaluateOperatingPoint (const Vector3& x, Vector3& residual, Matrix3& jacobian) const noexcept;

    /** The four node residuals of one sample at x = (Ve, Vco, Vc, Vb) for the
        input vin, with the current histories, and their Jacobian. */
    void evaluate (const Vector4& x, double vin, Vector4& residual, Matrix4& jacobian) const noexcept;

    const ClassASolverState& getSolverState() const noexcept { return state; }
    const OperatingPointReport& getOperatingPointReport() const noexcept { return report; }

private:
    struct Currents
    {
        double Ic, Ib, dIcdVbe, dIcdVbc, dIbdVbe, dIbdVbc;
    };
    Currents transistor (double Vbe, double Vbc) const noexcept;

    void solveOperatingPoint() noexcept;
    void setup() noexcept;

    ClassASolverState state;
    OperatingPointReport report;
    double lastInput = 0.0;
};
} // namespace corvane
