#pragma once

#include <cstddef>

namespace corvane::FFTWrapper
{
/** A real FFT of one power-of-two size n, with the spectrum split into real
    and imaginary arrays of n/2 + 1 bins.

    Forward is unscaled, X_k = sum of x_t e^(-2 pi i k t / n); inverse scales
    by 1/n, so forward then inverse returns the input.

    init plans and allocates (never on the audio thread); fft and ifft do
    neither. One thread at a time per object.
*/
class AudioFFTBase
{
public:
    virtual ~AudioFFTBase() = default;

    /** Prepares transforms of n samples (n a power of two, at least 2); n <= 0
        leaves the object without a transform. */
    virtual void init (int n) = 0;
    /** n input samples in; re and im receive n/2 + 1 bins, im[0] and im[n/2] 0. */
    virtual void fft (const float* input, float* re, float* im) = 0;
    /** n/2 + 1 bins in (im[0] and im[n/2] ignored); n output samples. */
    virtual void ifft (float* output, const float* re, const float* im) = 0;
};

/** AudioFFTBase on the system's single-precision FFT library (the one the
    engine's own FFT uses).

    Plans are made with deterministic estimation on the object's own buffers,
    under the library's process-wide planner lock, since the planner is not
    thread-safe; executing a plan is. The split layout is copied in and out of
    the library's interleaved one in any case, so the callers' arrays need no
    particular alignment.
*/
class PFFFT final : public AudioFFTBase
{
public:
    PFFFT() = default;
    ~PFFFT() override;

    PFFFT (const PFFFT&) = delete;
    PFFFT& operator= (const PFFFT&) = delete;

    void init (int n) override;
    void fft (const float* input, float* re, float* im) override;
    void ifft (float* output, const float* re, const float* im) override;

    int getSize() const noexcept { return size; }

private:
    void destroy() noexcept;

    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;
    float* timeBuffer = nullptr;    // n samples
    float* complexBuffer = nullptr; // n/2 + 1 interleaved bins
    int size = 0;
};
} // namespace corvane::FFTWrapper
