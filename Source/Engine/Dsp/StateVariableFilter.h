#pragma once

namespace corvane
{
/** A trapezoidal (zero-delay) state-variable filter section, one channel.

    Two integrators give band and low outputs each sample; a kind is a choice of
    output weights m0..m2 for the input, band and low signals. Designing changes
    only the weights and coefficients, never the integrator states, so a design
    may run between any two samples (once per block) without a click.

    Plain record; the owner zeroes ic1 and ic2 once before the first design.
    Owned by one thread (normally the audio thread); nothing allocates.
*/
struct StateVariableFilter
{
    enum Kind : int
    {
        lowPass = 0,
        lowPassAlternative = 1, // same design as lowPass
        bandPass = 2,
        highPass = 3,
        notch = 4,
        peak = 5,
        bell = 6,
        lowShelf = 7,
        highShelf = 8
    };

    double ic1 = 0.0; // first integrator state
    double ic2 = 0.0; // second integrator state
    double bp = 0.0;  // band output of the last sample
    double lp = 0.0;  // low output of the last sample
    double d = 0.0;   // last input minus ic2
    double m0 = 0.0, m1 = 0.0, m2 = 0.0;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;

    /** Sets the coefficients for a sample rate and centre or corner frequency
        (both Hz), a quality Q and a gain in dB (bell and shelves only).
        Returns false and changes nothing for a kind outside 0..8. */
    bool design (double sampleRate, double frequency, double q, double gainDb, Kind kind) noexcept;

    double processSample (double x) noexcept;
};
} // namespace corvane
