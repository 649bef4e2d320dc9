#pragma once

#include "Engine/Dsp/AlignedFloatBuffer.h"

#include <cstdint>
#include <memory>

namespace corvane
{
/** A real FFT of fixed size n.

    Spectrum order and scaling are fixed by this interface, whatever library
    computes it:
    - magnitudeSpectrum: out[k] = 2 * |X_k| for k >= 1; bin 0 holds
      2 * sqrt(DC^2 + Nyquist^2).
    - performForward: the half-complex order H[k] = Re X_k (k = 0..n/2),
      H[n - k] = Im X_k (k = 1..n/2 - 1), every value scaled by 8192 / n.
    - performInverse: takes that order and scales the result by 1 / n, so that
      an inverse after a forward transform returns (8192 / n) * x.

    Buffers hold n samples; shorter inputs read as zero-padded and shorter
    outputs are filled as far as they go.

    Construction plans the transform: message thread or any non-real-time
    thread. The transforms themselves allocate nothing and may run on the audio
    thread, but one object runs one transform at a time.
*/
class FFT
{
public:
    virtual ~FFT() = default;

    /** Writes bins magnitudes into out; bins past n/2 are written as 0. */
    virtual void magnitudeSpectrum (const AlignedFloatBuffer& input, float* out, int bins) = 0;
    virtual void performForward (const AlignedFloatBuffer& input, AlignedFloatBuffer& output) = 0;
    virtual void performInverse (const AlignedFloatBuffer& input, AlignedFloatBuffer& output) = 0;

    std::uint32_t getSize() const noexcept { return size; }
    std::uint32_t getNumBins() const noexcept { return numBins; }

protected:
    explicit FFT (std::uint32_t n) noexcept : size (n), numBins (n / 2 + 1) {}

    std::uint32_t size;
    std::uint32_t numBins;
};

/** A new FFT of size n (an even size of at least 2). Not real-time safe. */
std::unique_ptr<FFT> createFFT (int n);
} // namespace corvane
