#pragma once

#include "Effects/Convolution/FFTConvolver.h"

namespace corvane::Convolve
{
/** Zero-latency convolution with a long impulse in three stages.

    The head, impulse samples [0, T), runs with small partitions of H samples in
    the caller's thread. The first tail stage, samples [T, 2T), also runs with
    H partitions, but on the input of the previous tail block of T samples, and
    its output is added one tail block later. The tail proper, samples [2T, end),
    runs with large T partitions on each full tail block, through
    startBackgroundProcessing, and its output is added two tail blocks later;
    this class computes that job at once in the calling thread, Convolver hands
    it to a worker and collects it at the next tail boundary.

    init allocates (never on the audio thread); process allocates nothing.
*/
class TwoStageFFTConvolver
{
public:
    TwoStageFFTConvolver() = default;
    virtual ~TwoStageFFTConvolver() = default;

    TwoStageFFTConvolver (const TwoStageFFTConvolver&) = delete;
    TwoStageFFTConvolver& operator= (const TwoStageFFTConvolver&) = delete;

    /** Head block size H and tail block size T in samples (raised to powers of
        two, swapped when the head is the larger). False only when either is 0;
        an impulse that trims to nothing succeeds with no stage. */
    bool init (std::size_t headBlockSize, std::size_t tailBlockSize, const float* impulse, std::size_t length);

    /** Convolves length samples of input into output (which must not overlap it). */
    void process (const float* input, float* output, std::size_t length) noexcept;

    /** Frees every stage and buffer, after any outstanding tail job has ended. */
    void reset();

    std::size_t getHeadBlockSize() const noexcept { return headBlockSize; }
    std::size_t getTailBlockSize() const noexcept { return tailBlockSize; }
    const FFTConvolver& getHeadConvolver() const noexcept { return headConvolver; }
    const FFTConvolver& getFirstTailConvolver() const noexcept { return tailConvolver0; }
    const FFTConvolver& getTailConvolver() const noexcept { return tailConvolver; }

protected:
    /** Convolves the background input into the tail output. The worker's job:
        it touches only the tail convolver, the background input and the tail
        output. */
    void doBackgroundProcessing() noexcept;

    /** Starts the tail job on the background input; here it runs at once. */
    virtual void startBackgroundProcessing() noexcept;
    /** Returns once no tail job is outstanding; here at once. */
    virtual void waitForBackgroundProcessing() noexcept;

private:
    std::size_t headBlockSize = 0;
    std::size_t tailBlockSize = 0;
    FFTConvolver headConvolver;
    FFTConvolver tailConvolver0;
    Buffer<float> tailOutput0;
    Buffer<float> tailPrecalculated0;
    FFTConvolver tailConvolver;
    Buffer<float> tailOutput;
    Buffer<float> tailPrecalculated;
    Buffer<float> tailInput;
    std::size_t tailInputFill = 0;
    std::size_t precalculatedPos = 0;
    Buffer<float> backgroundProcessingInput;
};
} // namespace corvane::Convolve
