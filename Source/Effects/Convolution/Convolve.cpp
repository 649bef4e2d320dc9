/*
 * Arithmetic helpers for the FFT convolution: a bin-wise complex multiply-accumulate over split
 * real and imaginary arrays, element-wise sums, power-of-two sizing and trimming of an impulse's
 * near-silent tail. The two array loops process four elements per step, then finish the remaining
 * zero to three one at a time.
 */
#include "Effects/Convolution/Convolve.h"

#include <cmath>

namespace corvane::Convolve
{
void complexMultiplyAccumulate (SplitComplex& accumulator, const SplitComplex& a, const SplitComplex& b) noexcept
{
    const std::size_t n = accumulator.size();
    float* re = accumulator.re.get();
    float* im = accumulator.im.get();
    const float* aRe = a.re.get();
    const float* aIm = a.im.get();
    const float* bRe = b.re.get();
    const float* bIm = b.im.get();

    // Four bins per step in independent lanes lets the compiler vectorise.
    const std::size_t whole = n - n % 4;
    std::size_t k = 0;
    for (; k < whole; k += 4)
    {
        for (std::size_t j = k; j < k + 4; ++j)
        {
            // Complex product (aRe + i aIm)(bRe + i bIm), added into the bin rather than stored,
            // so successive calls sum several products.
            re[j] += aRe[j] * bRe[j] - aIm[j] * bIm[j];
            im[j] += aRe[j] * bIm[j] + aIm[j] * bRe[j];
        }
    }
    // Leftover bins: n = 10 gives whole = 8, so this loop covers bins 8 and 9.
    for (; k < n; ++k)
    {
        re[k] += aRe[k] * bRe[k] - aIm[k] * bIm[k];
        im[k] += aRe[k] * bIm[k] + aIm[k] * bRe[k];
    }
}

void sum (float* out, const float* a, const float* b, std::size_t n) noexcept
{
    const std::size_t whole = n - n % 4;
    std::size_t i = 0;
    for (; i < whole; i += 4)
    {
        out[i] = a[i] + b[i];
        out[i + 1] = a[i + 1] + b[i + 1];
        out[i + 2] = a[i + 2] + b[i + 2];
        out[i + 3] = a[i + 3] + b[i + 3];
    }
    for (; i < n; ++i)
        out[i] = a[i] + b[i];
}

std::size_t nextPowerOfTwo (std::size_t x) noexcept
{
    // Doubles from 1 until reaching x: x = 300 steps through 256 to 512 and returns 512.
    std::size_t p = 1;
    while (p < x)
        p *= 2;
    return p;
}

std::size_t trimmedLength (const float* impulse, std::size_t length) noexcept
{
    // Walks back from the end; an impulse whose every sample is below the threshold trims to 0.
    while (length > 0 && std::fabs (impulse[length - 1]) < 0.000001f)
        --length;
    return length;
}
} // namespace corvane::Convolve
