/*
 * Computes FFTs with the FFTW single-precision real transforms. Construction validates the size,
 * then allocates FFTW-aligned time and spectrum buffers and makes one forward and one backward
 * plan. Planning and plan destruction happen under the shared planner mutex. Every transform
 * copies the caller's buffer into these private buffers and runs a plan. The result is then read
 * from, or the input written into, the interleaved complex array of n/2 + 1 bins.
 */
#include "Engine/Dsp/PFFFT.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace corvane
{
std::mutex& fftwPlannerLock()
{
    // A function-local static is built once, even with concurrent first calls, so every caller
    // locks the same mutex.
    static std::mutex lock;
    return lock;
}

namespace
{
fftwf_plan asPlan (void* plan) noexcept { return static_cast<fftwf_plan> (plan); }

std::uint32_t validSize (int n) noexcept
{
    // Only even sizes of at least 2 pass; for example 7 or 1 give 0, which leaves both plans null.
    return n >= 2 && n % 2 == 0 ? static_cast<std::uint32_t> (n) : 0u;
}
} // namespace

// A size of 0 returns before allocating, so both buffers and plans stay null and isValid() is
// false.
PFFFT::PFFFT (int n) : FFT (validSize (n))
{
    if (size == 0)
        return;

    // Allocation happens under the planner lock as well as planning; the guard releases it if
    // bad_alloc is thrown.
    std::lock_guard<std::mutex> guard (fftwPlannerLock());
    timeBuffer = fftwf_alloc_real (size);
    complexBuffer = reinterpret_cast<float*> (fftwf_alloc_complex (numBins));
    if (timeBuffer == nullptr || complexBuffer == nullptr)
        throw std::bad_alloc();

    auto* spectrum = reinterpret_cast<fftwf_complex*> (complexBuffer);
    const int length = static_cast<int> (size);
    forwardPlan = fftwf_plan_dft_r2c_1d (length, timeBuffer, spectrum, FFTW_ESTIMATE);
    backwardPlan = fftwf_plan_dft_c2r_1d (length, spectrum, timeBuffer, FFTW_ESTIMATE);
    // Both buffers are zeroed after planning, so they hold defined values before the first
    // transform.
    std::fill (timeBuffer, timeBuffer + size, 0.0f);
    std::fill (complexBuffer, complexBuffer + 2 * numBins, 0.0f);
}

PFFFT::~PFFFT()
{
    std::lock_guard<std::mutex> guard (fftwPlannerLock());
    if (forwardPlan != nullptr)
        fftwf_destroy_plan (asPlan (forwardPlan));
    if (backwardPlan != nullptr)
        fftwf_destroy_plan (asPlan (backwardPlan));
    fftwf_free (timeBuffer);
    fftwf_free (complexBuffer);
}

void PFFFT::forwardFrom (const AlignedFloatBuffer& input) noexcept
{
    // The input is truncated or zero-padded to size: a 1024-sample input into a 4096 FFT leaves
    // 3072 zeros. Callers check isValid() before this runs a plan.
    const auto available = std::min (input.size, size);
    std::copy (input.data, input.data + available, timeBuffer);
    std::fill (timeBuffer + available, timeBuffer + size, 0.0f);
    fftwf_execute (asPlan (forwardPlan));
}

void PFFFT::magnitudeSpectrum (const AlignedFloatBuffer& input, float* out, int bins)
{
    // A non-positive bin count returns without touching out.
    if (bins <= 0)
        return;

    const auto requested = static_cast<std::uint32_t> (bins);
    // At most size / 2 bins are computed: with size 4096 and bins 3000, out[0..2047] are
    // magnitudes and out[2048..2999] are zeros. An invalid object zeroes all of them.
    const auto computed = isValid() ? std::min (requested, size / 2) : 0u;

    if (computed > 0)
    {
        forwardFrom (input);
        const float* c = complexBuffer;
        // Bin 0 folds the Nyquist value in, as the packed library layout
        // stores it in bin 0's imaginary slot.
        const float dc = c[0];
        // The real part of bin size / 2 is the Nyquist value, combined with DC into out[0].
        const float nyquist = c[2 * (size / 2)];
        out[0] = 2.0f * std::sqrt (dc * dc + nyquist * nyquist);
        for (std::uint32_t k = 1; k < computed; ++k)
        {
            const float re = c[2 * k];
            const float im = c[2 * k + 1];
            out[k] = 2.0f * std::sqrt (re * re + im * im);
        }
    }

    std::fill (out + computed, out + requested, 0.0f);
}

void PFFFT::performForward (const AlignedFloatBuffer& input, AlignedFloatBuffer& output)
{
    const auto writable = std::min (output.size, size);
    if (! isValid())
    {
        std::fill (output.data, output.data + output.size, 0.0f);
        return;
    }

    forwardFrom (input);
    // Outputs are scaled by 8192 / size: with size 8 the scale is 1024.
    const float scale = static_cast<float> (8192.0 / static_cast<double> (size));
    const auto half = size / 2;
    const float* c = complexBuffer;
    for (std::uint32_t k = 0; k < writable; ++k)
    {
        // Indices up to half take the real part of bin k; the rest take the imaginary part of bin
        // size - k in reverse. With size 8 that is re0..re4, then im3, im2, im1. Output entries
        // past size are not written.
        if (k <= half)
            output.data[k] = scale * c[2 * k];
        else
            output.data[k] = scale * c[2 * (size - k) + 1];
    }
}

void PFFFT::performInverse (const AlignedFloatBuffer& input, AlignedFloatBuffer& output)
{
    if (! isValid())
    {
        std::fill (output.data, output.data + output.size, 0.0f);
        return;
    }

    const auto half = size / 2;
    const auto readable = std::min (input.size, size);
    // Input entries past its length read as 0, so a short input is zero-padded in the spectral
    // layout.
    auto at = [&input, readable] (std::uint32_t k) { return k < readable ? input.data[k] : 0.0f; };

    float* c = complexBuffer;
    c[0] = at (0);
    // DC and Nyquist get zero imaginary parts, as a real signal's spectrum has.
    c[1] = 0.0f;
    for (std::uint32_t k = 1; k < half; ++k)
    {
        c[2 * k] = at (k);
        c[2 * k + 1] = at (size - k);
    }
    c[2 * half] = at (half);
    c[2 * half + 1] = 0.0f;

    // The spectrum array is rebuilt on every call because an FFTW complex-to-real transform may
    // overwrite its input.
    fftwf_execute (asPlan (backwardPlan));

    // Only the 1/size normalisation is applied here; the forward's 8192 / size factor is not
    // undone.
    const float reciprocal = 1.0f / static_cast<float> (size);
    const auto writable = std::min (output.size, size);
    for (std::uint32_t i = 0; i < writable; ++i)
        output.data[i] = timeBuffer[i] * reciprocal;
}
} // namespace corvane
