/*
 * Convolves a stream with a fixed impulse by uniformly partitioned FFT convolution. init trims the
 * impulse, cuts it into blocks of blockSize samples and stores each block's spectrum. process
 * collects input in inputBuffer, transforms the partly or fully filled block into the ring slot at
 * current, and inverse-transforms its product with partition 0 plus the cached sum of the older
 * products. The second half of each finished block's result is kept in overlap and added to the
 * next block's output. init must come before process, and reset sets every size to 0 so that
 * process writes silence.
 */
#include "Effects/Convolution/FFTConvolver.h"

#include <algorithm>
#include <cmath>

namespace corvane::Convolve
{
void FFTConvolver::reset()
{
    blockSize = segmentSize = segmentCount = complexSize = 0;
    inputSegments.clear();
    impulseSegments.clear();
    fftBuffer.resize (0);
    fft.init (0);
    preMultiplied.resize (0);
    convolution.resize (0);
    overlap.resize (0);
    current = 0;
    inputBuffer.resize (0);
    inputFill = 0;
}

bool FFTConvolver::init (std::size_t requestedBlockSize, const float* impulse, std::size_t length)
{
    // Resetting first means a failed or empty init leaves segmentCount at 0, and process then
    // outputs zeros.
    reset();
    if (requestedBlockSize == 0)
        return false;

    const std::size_t n = impulse == nullptr ? 0 : trimmedLength (impulse, length);
    if (n == 0)
        return true;

    blockSize = nextPowerOfTwo (requestedBlockSize);
    segmentSize = 2 * blockSize;
    // Partitions round up: with n = 1000 and blockSize 256, 1000 / 256 = 3.9 gives 4 partitions,
    // and the last one holds 232 samples.
    segmentCount = static_cast<std::size_t> (std::ceil (static_cast<float> (n) / static_cast<float> (blockSize)));
    // A real FFT of segmentSize = 2B samples yields B + 1 bins.
    complexSize = blockSize + 1;

    fft.init (static_cast<int> (segmentSize));
    fftBuffer.resize (segmentSize);

    inputSegments.resize (segmentCount);
    impulseSegments.resize (segmentCount);
    for (std::size_t j = 0; j < segmentCount; ++j)
    {
        inputSegments[j].resize (complexSize);
        impulseSegments[j].resize (complexSize);

        const std::size_t start = j * blockSize;
        const std::size_t count = start < n ? std::min (n - start, blockSize) : 0;
        // Each partition is zero-padded to segmentSize, so the product of two B-sample blocks fits
        // without wrapping around.
        fftBuffer.clear();
        std::copy (impulse + start, impulse + start + count, fftBuffer.get());
        fft.fft (fftBuffer.get(), impulseSegments[j].re.get(), impulseSegments[j].im.get());
    }

    preMultiplied.resize (complexSize);
    convolution.resize (complexSize);
    overlap.resize (blockSize);
    inputBuffer.resize (blockSize);
    inputFill = 0;
    current = 0;
    return true;
}

void FFTConvolver::process (const float* input, float* output, std::size_t length) noexcept
{
    if (segmentCount == 0)
    {
        std::fill (output, output + length, 0.0f);
        return;
    }

    std::size_t processed = 0;
    while (processed < length)
    {
        const std::size_t fill = inputFill;
        // n is the part of this call that fits in the current block; with blockSize 256, inputFill
        // 200 and 100 samples left, 56 are taken now and the other 44 start the next block.
        const std::size_t n = std::min (blockSize - fill, length - processed);
        std::copy (input + processed, input + processed + n, inputBuffer.get() + fill);

        float* buffer = fftBuffer.get();
        std::copy (inputBuffer.get(), inputBuffer.get() + blockSize, buffer);
        std::fill (buffer + blockSize, buffer + segmentSize, 0.0f);
        fft.fft (buffer, inputSegments[current].re.get(), inputSegments[current].im.get());

        // The products with older partitions do not depend on the block being filled, so they are
        // summed only when a block starts (fill 0) and reused for its later pieces.
        if (fill == 0)
        {
            preMultiplied.clear();
            for (std::size_t i = 1; i < segmentCount; ++i)
                complexMultiplyAccumulate (preMultiplied, impulseSegments[i], inputSegments[(current + i) % segmentCount]);
        }

        std::copy (preMultiplied.re.get(), preMultiplied.re.get() + complexSize, convolution.re.get());
        std::copy (preMultiplied.im.get(), preMultiplied.im.get() + complexSize, convolution.im.get());
        complexMultiplyAccumulate (convolution, impulseSegments[0], inputSegments[current]);
        fft.ifft (buffer, convolution.re.get(), convolution.im.get());

        // Only the samples received in this call are output, starting at position fill, and each
        // one adds the matching tail sample of the previous block.
        sum (output + processed, buffer + fill, overlap.get() + fill, n);
        inputFill += n;

        if (inputFill == blockSize)
        {
            inputBuffer.clear();
            inputFill = 0;
            // The second half of the completed block's result is the tail that spills into the
            // next block.
            std::copy (buffer + blockSize, buffer + segmentSize, overlap.get());
            // Stepping current backwards makes (current + i) % segmentCount the input spectrum
            // from i blocks ago, which matches partition i.
            current = current > 0 ? current - 1 : segmentCount - 1;
        }
        processed += n;
    }
}
} // namespace corvane::Convolve
