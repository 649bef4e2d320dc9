#pragma once

#include <vector>

namespace corvane
{
/** A delay line whose delay (in samples, fractional) is given per sample,
    with first-order allpass-style interpolation:
    y[n] = x[n - k - 1] + (1 - f) (x[n - k] - y[n - 1]), k and f the integer
    and fractional parts of the delay at n.

    Delays are clamped into [0, maximum - 1] (a non-finite delay counts as 0),
    so the line is never read outside its memory. setMaximumDelay allocates
    and belongs off the audio thread (prepare); processing allocates nothing.
*/
class VariableDelayLine
{
public:
    /** Allocates for a maximum delay in samples (at least 1) and clears. */
    void setMaximumDelay (int samples);
    int getMaximumDelay() const noexcept { return maximumDelay; }

    void clear() noexcept;

    /** n samples of signal with the delay of each. */
    void process (const double* input, const double* delays, double* output, int n) noexcept;

private:
    std::vector<double> memory; // x[n - maximum] .. x[n] as a ring
    int maximumDelay = 0;
    int writeIndex = 0;
    double lastOutput = 0.0;
};

/** A fixed delay line with feedback and feed-forward:
    u[n] = x[n] + F u[n - M];  y[n] = B u[n] + G u[n - M].

    A delay of 0 reads one sample back (as M = 1). Setters refuse bad values
    with std::out_of_range and the texts "Delay must be positive", "Delay must
    be less than delay line size" and "Feedback must be between -1 and 1 to
    avoid divergence" (non-finite feedback too), changing nothing; the check*
    functions throw the same without a line. setSize allocates (prepare).
*/
class FixedDelayLine
{
public:
    /** Allocates a line of `samples` (at least 1) and clears it; delay 0, blend 0, feedback 0, feed-forward 1. */
    explicit FixedDelayLine (int samples = 1);
    void setSize (int samples);
    int getSize() const noexcept { return (int) memory.size(); }

    void setDelay (int samples);
    void setFeedback (double value);
    void setBlend (double value) noexcept { blend = value; }
    void setFeedforward (double value) noexcept { feedforward = value; }

    /** For values already checked (no exception). */
    void applyDelay (int samples) noexcept { delay = samples; }
    void applyFeedback (double value) noexcept { feedback = value; }

    static void checkDelay (int samples, int size);
    static void checkFeedback (double value);

    int getDelay() const noexcept { return delay; }
    double getFeedback() const noexcept { return feedback; }
    double getBlend() const noexcept { return blend; }
    double getFeedforward() const noexcept { return feedforward; }

    void clear() noexcept;

    /** n samples; the arrays may be the same. */
    void process (const double* input, double* output, int n) noexcept;

private:
    std::vector<double> memory; // u as a ring
    int writeIndex = 0;
    int delay = 0;
    double blend = 0.0, feedback = 0.0, feedforward = 1.0;
};
} // namespace corvane
