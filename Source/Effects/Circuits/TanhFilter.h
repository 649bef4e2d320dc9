#pragma once

namespace corvane
{
/** The "Venno Amp" shaper: y = 0.2 x^3 + 0.18 x^2 + 0.25 x, sample by sample,
    an asymmetric soft curve with no state. `drive` is written by the owner
    before a block and, as designed, does not change the curve. Any thread
    that owns it; nothing allocates. */
struct TanhFilter
{
    float drive = 0.0f;

    static double shape (double x) noexcept { return (0.2 * x * x * x + 0.18 * x * x) + 0.25 * x; }

    /** n samples; the arrays may be the same. */
    void process (const double* input, double* output, int n) const noexcept
    {
        for (int i = 0; i < n; ++i)
            output[i] = shape (input[i]);
    }
};
} // namespace corvane
