#pragma once

#include "Effects/Convolution/Convolve.h"
#include "Effects/Convolution/FFTWrapper.h"

#include <vector>

namespace corvane::Convolve
{
/** Uniformly partitioned FFT convolution with no latency.

    The impulse is cut into S partitions of B samples whose spectra (FFT size
    2B) are kept. Each incoming block of B samples is transformed into a ring of
    the last S input spectra; the output is the inverse transform of the sum of
    partition j times the input spectrum j blocks old, plus the previous block's
    overlap. A block that arrives in pieces is transformed again with every
    piece (the unfilled rest being zero), so each call returns the exact
    convolution of everything received so far; the products with the older
    spectra are summed once per block.

    init allocates (not on the audio thread); process and reset's callers are
    one thread at a time; process allocates nothing.
*/
class FFTConvolver
{
public:
    FFTConvolver() = default;
    virtual ~FFTConvolver() = default;

    FFTConvolver (const FFTConvolver&) = delete;
    FFTConvolver& operator= (const FFTConvolver&) = delete;

    /** Partitions the impulse for blocks of blockSize samples (raised to a power
        of two). False only for a block size of 0; an impulse that is empty or
        trims to nothing succeeds with no partition, and process writes zeros. */
    bool init (std::size_t blockSize, const float* impulse, std::size_t length);

    /** Convolves length samples of input into output (which must not overlap it). */
    void process (const float* input, float* output, std::size_t length) noexcept;

    /** Frees every partition and buffer; sizes become 0. */
    void reset();

    std::size_t getBlockSize() const noexcept { return blockSize; }
    std::size_t getSegmentCount() const noexcept { return segmentCount; }

private:
    std::size_t blockSize = 0;
    std::size_t segmentSize = 0;
    std::size_t segmentCount = 0;
    std::size_t complexSize = 0;
    std::vector<SplitComplex> inputSegments;
    std::vector<SplitComplex> impulseSegments;
    Buffer<float> fftBuffer;
    FFTWrapper::PFFFT fft;
    SplitComplex preMultiplied;
    SplitComplex convolution;
    Buffer<float> overlap;
    std::size_t current = 0;
    Buffer<float> inputBuffer;
    std::size_t inputFill = 0;
};
} // namespace corvane::Convolve
