#pragma once

#include <array>

namespace corvane
{
/** Twice the sample rate by Niemitalo's optimal 6-point, 5th-order
    polynomial interpolator for 2x oversampled audio (z-form).

    For every input sample the six newest inputs y-2 .. y3 (y3 the newest)
    give two outputs: the polynomial at y0 (z = -1/2) and half-way from y0 to
    y1 (z = 0). The output therefore lags the input by three input samples;
    the five older inputs are kept across blocks. The interpolator is made
    for content below a quarter of its input rate and dulls the octave above.

    Owned by one thread; nothing allocates.
*/
class Oversampler2x
{
public:
    /** n inputs give 2n outputs; the arrays must not overlap. */
    void process (const double* input, double* output, int n) noexcept;

    void clear() noexcept { history.fill (0.0); }

private:
    std::array<double, 5> history {}; // y-2 .. y2 before the next input
};

/** Keeps the first of every `factor` samples, without filtering; the phase
    carries across blocks. Owned by one thread; nothing allocates. */
class Decimator
{
public:
    void setFactor (int newFactor) noexcept
    {
        factor = newFactor < 1 ? 1 : newFactor;
        phase = 0;
    }
    int getFactor() const noexcept { return factor; }
    void clear() noexcept { phase = 0; }

    /** Returns the number of samples written (input and output may be the same array). */
    int process (const double* input, double* output, int n) noexcept
    {
        int written = 0;
        for (int i = 0; i < n; ++i)
        {
            if (phase == 0)
                output[written++] = input[i];
            phase = (phase + 1) % factor;
        }
        return written;
    }

private:
    int factor = 1;
    int phase = 0;
};
} // namespace corvane
