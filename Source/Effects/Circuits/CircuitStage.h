#pragma once

#include "Effects/Circuits/CircuitKernels.h"

#include <array>

namespace corvane
{
/** What the nonlinear circuit stages share: one input, an output voltage and
    the four node voltages the solver works on, each with the value it starts
    from after a full set-up.

    Port 0 is the stage's output voltage, ports 1 to 4 its node unknowns. The
    last sample of every port is kept from block to block (the "index -1" the
    next block's first sample starts from); a full set-up at a sample rate
    computes the circuit's operating point, makes it the ports' defaults and
    resets the ports to them, so a silent input leaves the output at 0 V.

    Every capacitor is a trapezoidal companion: conductance G = 2 fs C and a
    history current advanced after each sample by h <- 2 G v - h, starting at
    G v on the operating point. Samples whose Newton iteration does not
    converge repeat the previous sample's node values; they are counted.

    Voltages in volts, currents in amperes, doubles throughout. Owned by one
    thread; nothing allocates, set-up included.
*/
class CircuitStage
{
public:
    static constexpr int numPorts = 5;

    int getSampleRate() const noexcept { return sampleRate; }

    /** The latest value of a port (its default right after a full set-up). */
    double getPort (int port) const noexcept { return ports[(size_t) port]; }
    double getDefault (int port) const noexcept { return defaults[(size_t) port]; }

    /** Samples that fell back to the previous node values since the last set-up. */
    long getFallbackCount() const noexcept { return fallbacks; }

protected:
    CircuitStage() = default;
    ~CircuitStage() = default;

    void resetPortsToDefaults() noexcept
    {
        ports = defaults;
        fallbacks = 0;
    }

    std::array<double, numPorts> defaults {};
    std::array<double, numPorts> ports {};
    int sampleRate = 0;
    long fallbacks = 0;
};

/** Iteration record of an operating-point solve, for inspection. */
struct OperatingPointReport
{
    int iterations = 0;   // Newton steps taken
    int limitedSteps = 0; // steps shortened to the step limit
    double lastStep = 0.0; // largest |delta| of the last step, before limiting
    bool converged = false;
};

/** Newton's method on three node voltages for an operating point: steps
    longer than 10 V are shortened to 10 V in their own direction; stops when
    every |delta| is below the solver tolerance, else after maxIterations
    steps with the last x. evaluate(x, residual, jacobian) fills both. */
template <typename Evaluate>
Vector3 solveOperatingPoint (Vector3 x, int maxIterations, OperatingPointReport& report, Evaluate&& evaluate) noexcept
{
    constexpr double stepLimit = 10.0; // volts
    Vector3 R;
    Matrix3 J;
    report = {};

    for (int iteration = 0; iteration < maxIterations; ++iteration)
    {
        evaluate (x, R, J);
        Vector3 delta = inverse3 (J) * R;
        const double largest = delta.cwiseAbs().maxCoeff();
        report.iterations = iteration + 1;
        report.lastStep = largest;

        if (largest > stepLimit)
        {
            delta *= stepLimit / largest;
            ++report.limitedSteps;
        }

        x -= delta;

        if (converged (delta, newtonTolerance))
        {
            report.converged = true;
            break;
        }
    }

    return x;
}
} // namespace corvane
