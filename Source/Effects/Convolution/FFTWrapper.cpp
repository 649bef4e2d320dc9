/*
 * Implements the split-spectrum real FFT on FFTW single precision. init allocates one time buffer
 * and one interleaved spectrum buffer and makes a forward and an inverse plan on them. fft and
 * ifft copy data into those buffers, run the plan and copy the result out. destroy frees
 * everything under the planner lock; both init and the destructor call it, so init can be
 * repeated.
 */
#include "Effects/Convolution/FFTWrapper.h"

#include "Engine/Dsp/PFFFT.h"

#include <fftw3.h>

#include <algorithm>
#include <mutex>
#include <new>

namespace corvane::FFTWrapper
{
namespace
{
fftwf_plan asPlan (void* plan) noexcept { return static_cast<fftwf_plan> (plan); }
} // namespace

PFFFT::~PFFFT() { destroy(); }

void PFFFT::destroy() noexcept
{
    // Returning early when nothing was created avoids taking the planner lock for an object that
    // was never initialised.
    if (forwardPlan == nullptr && inversePlan == nullptr && timeBuffer == nullptr && complexBuffer == nullptr)
        return;

    std::lock_guard<std::mutex> guard (fftwPlannerLock());
    if (forwardPlan != nullptr)
        fftwf_destroy_plan (asPlan (forwardPlan));
    if (inversePlan != nullptr)
        fftwf_destroy_plan (asPlan (inversePlan));
    fftwf_free (timeBuffer);
    fftwf_free (complexBuffer);
    forwardPlan = inversePlan = nullptr;
    timeBuffer = complexBuffer = nullptr;
}

void PFFFT::init (int n)
{
    destroy();
    size = n;
    if (n <= 0)
        return;

    std::lock_guard<std::mutex> guard (fftwPlannerLock());
    // A real transform of n samples has n/2 + 1 complex bins; for example, n = 512 gives 257.
    const auto bins = static_cast<std::size_t> (n / 2 + 1);
    timeBuffer = fftwf_alloc_real (static_cast<std::size_t> (n));
    complexBuffer = reinterpret_cast<float*> (fftwf_alloc_complex (bins));
    if (timeBuffer == nullptr || complexBuffer == nullptr)
        throw std::bad_alloc();

    auto* spectrum = reinterpret_cast<fftwf_complex*> (complexBuffer);
    forwardPlan = fftwf_plan_dft_r2c_1d (n, timeBuffer, spectrum, FFTW_ESTIMATE);
    inversePlan = fftwf_plan_dft_c2r_1d (n, spectrum, timeBuffer, FFTW_ESTIMATE);
    // A failed plan is reported as bad_alloc; anything already allocated stays in the members and
    // is freed by destroy.
    if (forwardPlan == nullptr || inversePlan == nullptr)
        throw std::bad_alloc();
    std::fill (timeBuffer, timeBuffer + n, 0.0f);
    std::fill (complexBuffer, complexBuffer + 2 * bins, 0.0f);
}

void PFFFT::fft (const float* input, float* re, float* im)
{
    if (forwardPlan == nullptr)
        return;

    std::copy (input, input + size, timeBuffer);
    fftwf_execute (asPlan (forwardPlan));

    const int half = size / 2;
    for (int k = 0; k <= half; ++k)
    {
        re[k] = complexBuffer[2 * k];
        im[k] = complexBuffer[2 * k + 1];
    }
    // The DC and Nyquist bins of a real signal are real, so their imaginary parts are set to
    // exactly 0.
    im[0] = 0.0f;
    im[half] = 0.0f;
}

void PFFFT::ifft (float* output, const float* re, const float* im)
{
    if (inversePlan == nullptr)
        return;

    const int half = size / 2;
    for (int k = 0; k <= half; ++k)
    {
        complexBuffer[2 * k] = re[k];
        complexBuffer[2 * k + 1] = im[k];
    }
    // Zeroing these imaginary parts is how the inverse ignores im[0] and im[n/2], as the interface
    // promises.
    complexBuffer[1] = 0.0f;
    complexBuffer[2 * half + 1] = 0.0f;
    // The inverse plan may overwrite its input; the bins were copied already.
    fftwf_execute (asPlan (inversePlan));

    // FFTW's inverse is unscaled, so dividing by size makes forward followed by inverse return the
    // input.
    const float scale = 1.0f / static_cast<float> (size);
    for (int i = 0; i < size; ++i)
        output[i] = timeBuffer[i] * scale;
}
} // namespace corvane::FFTWrapper
