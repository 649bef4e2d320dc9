#pragma once

namespace corvane
{
/** A four-stage non-linear low-pass with resonance, one channel.

    Four trapezoidal one-pole stages in series with zero-delay feedback from the
    output; each stage's gain is scaled by a rational tanh(v)/v of its own state,
    which saturates loud or strongly resonant signals. The tangent of the cutoff
    is cached, so a constant cutoff costs no trigonometric call per sample.

    Plain record: zero it (clear) and set the sample rate. Owned by one thread;
    nothing allocates.
*/
struct LadderFilter
{
    double s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0; // stage states, input stage first
    double sampleRate = 44100.0;                   // Hz
    double previousInput = 0.0;
    double lastCutoff = 0.0; // Hz; the tangent below belongs to it
    double tangent = 0.0;

    /** Zeroes the states and the cached cutoff; keeps the sample rate. */
    void clear() noexcept;

    /** One sample; cutoff in Hz, resonance 0 (none) to about 1 (self-oscillation). */
    double processSample (double x, double cutoff, double resonance) noexcept;

    /** The stage gain for a signal v: a rational approximation of tanh(v)/v. */
    static double saturationGain (double v) noexcept;
};
} // namespace corvane
