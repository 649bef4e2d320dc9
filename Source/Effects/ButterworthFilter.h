#pragma once

#include "Effects/Circuits/IIRFilter.h"

namespace corvane
{
/** A Butterworth low- or high-pass of order 2 or 3 in double precision.

    The analogue prototype is mapped by the bilinear transform prewarped at
    the cut, so the response is exactly 3.01 dB down there. Order 3 runs as a
    first-order section followed by a second-order one (Q = 1); order 2 as one
    second-order section (Q = 1/sqrt 2). The design frequency is capped at
    0.45 times the sample rate: above the Nyquist frequency the prewarp would
    turn the filter into one that runs away.

    Owned by one thread; set-up and processing allocate nothing. The state
    survives a new design and is cleared by clear().
*/
class ButterworthFilter
{
public:
    enum class Kind
    {
        lowPass,
        highPass
    };

    /** Cut in Hz, order 2 or 3, sample rate in Hz. */
    void setup (Kind kind, double cutFrequency, int order, int sampleRate) noexcept;

    void clear() noexcept;

    /** n samples in place. */
    void process (double* samples, int n) noexcept;

    /** The design frequency after the cap, Hz. */
    double getDesignFrequency() const noexcept { return designFrequency; }

private:
    IIRFilter<double, 1> firstOrder;
    IIRFilter<double, 2> secondOrder;
    int order = 2;
    double designFrequency = 0.0;
};

/** Zölzer's second-order low shelf in double precision: the prewarped
    bilinear transform of (s^2 + sqrt(2g) s + g) / (s^2 + sqrt(2) s + 1) for a
    boost (g > 1), of the reciprocal form with 1/g for a cut (g <= 1), s
    normalised to the cut. Gain g (linear) at DC, 1 at Nyquist.

    Owned by one thread; nothing allocates. A new gain keeps the state.
*/
class LowShelf
{
public:
    /** Cut in Hz (capped as the Butterworth filter's), linear gain, sample rate in Hz. */
    void setup (double cutFrequency, double gain, int sampleRate) noexcept;
    double getGain() const noexcept { return gain; }

    void clear() noexcept { filter.clearHistory(); }
    void process (double* samples, int n) noexcept { filter.process (samples, samples, n); }

private:
    IIRFilter<double, 2> filter;
    double gain = 1.0;
};

/** The highest design frequency the kit's filters accept at a sample rate. */
double cappedDesignFrequency (double frequency, int sampleRate) noexcept;
} // namespace corvane
