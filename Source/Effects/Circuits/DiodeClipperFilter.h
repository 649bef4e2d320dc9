#pragma once

namespace corvane
{
/** The solver record of a diode clipper, re-initialised at every set-up. */
struct DiodeClipperState
{
    double R1 = 4700.0;   // ohms, in series with C
    double Rbase = 0.0;   // fixed part of the feedback resistance
    double G = 0.0;       // 2 fs C, C = 47 nF
    double Rpot = 0.0;    // drive potentiometer
    double R = 0.0;       // Rpot * drive + Rbase
    double Is = 1e-12;    // diode saturation current
    double Vt = 0.026;    // diode thermal voltage
    double h = 0.0;       // history current of C
    double i = 0.0;       // current of the R1-C branch at the latest evaluation
    double e = 1.0;       // exp(v / Vt) at the latest evaluation
    double einv = 1.0;    // its reciprocal
    double tolerance = 0x1p-26;
    double maxStep = 0.1; // volts
};

/** An op-amp overdrive stage: the op-amp holds the input x at its inverting
    input, from which R1 in series with a 47 nF capacitor goes to ground; the
    same current flows back through the feedback path from the output, a
    resistance R = Rpot * drive + Rbase in parallel with clipping diodes.

    Each sample is solved for the output by a damped Newton iteration on the
    diode voltage: a start value linearised about the latest evaluation, at
    most 30 evaluations (library exp, exponent clamped to +-600), steps
    limited to 0.1 V, the previous output when nothing converges. Diodes: one
    forward, `reverseDiodes` (1 or 2) reverse in series.

    Doubles throughout. setDrive refuses values outside [0, 1] (and
    non-finite ones) with std::out_of_range "Drive must be a value between 0
    and 1"; checkDrive does the same without a filter. Owned by one thread
    (setters between blocks); nothing allocates.
*/
class DiodeClipperFilter
{
public:
    /** Full set-up at a sample rate (Hz): a fresh solver record and no history. */
    void setSampleRate (int sampleRate) noexcept;
    int getSampleRate() const noexcept { return sampleRate; }

    void setDrive (double value);
    /** For a value already checked; keeps the solver's history. */
    void applyDrive (double value) noexcept;
    double getDrive() const noexcept { return drive; }
    static void checkDrive (double value);

    /** n samples of input voltage to output voltage; the arrays may be the same. */
    void process (const double* input, double* output, int n) noexcept;

    const DiodeClipperState& getState() const noexcept { return state; }
    long getFallbackCount() const noexcept { return fallbacks; }

protected:
    DiodeClipperFilter (double Rbase, double Rpot, int reverseDiodes) noexcept;

private:
    /** Diode current and its slope for the voltage v across the feedback; stores e and einv. */
    void diode (double v, double& current, double& slope) noexcept;

    const double baseResistance, potResistance;
    const double reverse; // number of reverse diodes in series
    double drive = 0.0;
    int sampleRate = 0;
    DiodeClipperState state;
    double lastInput = 0.0, lastOutput = 0.0;
    long fallbacks = 0;
};

/** The VD1 pedal's clipper: 33 kOhm + 1 MOhm drive pot, one diode against two. */
class SD1OverdriveFilter : public DiodeClipperFilter
{
public:
    SD1OverdriveFilter() noexcept : DiodeClipperFilter (33000.0, 1000000.0, 2) {}
};

/** The VS9 pedal's clipper: 51 kOhm + 500 kOhm drive pot, a symmetric diode pair. */
class TS9OverdriveFilter : public DiodeClipperFilter
{
public:
    TS9OverdriveFilter() noexcept : DiodeClipperFilter (51000.0, 500000.0, 1) {}
};
} // namespace corvane
