/*
 * Splits a long impulse over three FFT convolvers so the output has no added latency. process runs
 * the head directly, collects input in a tail-block buffer and adds output that was computed for
 * earlier tail blocks. Each H boundary runs the first tail stage, and each T boundary swaps
 * finished results in and restarts the tail job. init must come before process.
 */
#include "Effects/Convolution/TwoStageFFTConvolver.h"

#include <algorithm>

namespace corvane::Convolve
{
void TwoStageFFTConvolver::reset()
{
    // Waiting first keeps a worker from touching buffers that this method frees.
    waitForBackgroundProcessing();

    headBlockSize = tailBlockSize = 0;
    headConvolver.reset();
    tailConvolver0.reset();
    tailOutput0.resize (0);
    tailPrecalculated0.resize (0);
    tailConvolver.reset();
    tailOutput.resize (0);
    tailPrecalculated.resize (0);
    tailInput.resize (0);
    tailInputFill = 0;
    precalculatedPos = 0;
    backgroundProcessingInput.resize (0);
}

bool TwoStageFFTConvolver::init (std::size_t head, std::size_t tail, const float* impulse, std::size_t length)
{
    reset();
    if (head == 0 || tail == 0)
        return false;

    const std::size_t n = impulse == nullptr ? 0 : trimmedLength (impulse, length);
    if (n == 0)
        return true;

    head = std::max<std::size_t> (1, head);
    headBlockSize = nextPowerOfTwo (std::min (head, tail));
    tailBlockSize = nextPowerOfTwo (std::max (head, tail));
    const std::size_t h = headBlockSize;
    const std::size_t t = tailBlockSize;

    // Example: with H 128, T 4096 and 10000 trimmed samples, the head takes [0, 4096), the first
    // tail stage takes [4096, 8192), and the tail proper takes the 1808 samples from 8192 on.
    headConvolver.init (h, impulse, std::min (t, n));

    if (n > t)
    {
        tailConvolver0.init (h, impulse + t, std::min (t, n - t));
        tailOutput0.resize (t);
        tailPrecalculated0.resize (t);
    }

    if (n > 2 * t)
    {
        tailConvolver.init (t, impulse + 2 * t, n - 2 * t);
        tailOutput.resize (t);
        tailPrecalculated.resize (t);
        backgroundProcessingInput.resize (t);
    }

    // tailInput is also the flag that process checks: with no tail stage it stays empty and only
    // the head runs.
    if (tailPrecalculated0.size() > 0 || tailPrecalculated.size() > 0)
        tailInput.resize (t);
    tailInputFill = 0;
    precalculatedPos = 0;
    return true;
}

void TwoStageFFTConvolver::process (const float* input, float* output, std::size_t length) noexcept
{
    headConvolver.process (input, output, length);

    if (tailInput.size() == 0)
        return;

    const std::size_t h = headBlockSize;
    const std::size_t t = tailBlockSize;
    std::size_t processed = 0;
    while (processed < length)
    {
        // Chunks end on every H boundary, where the first tail stage runs.
        const std::size_t n = std::min (length - processed, h - tailInputFill % h);
        float* out = output + processed;

        if (tailPrecalculated0.size() > 0)
            sum (out, out, tailPrecalculated0.get() + precalculatedPos, n);
        if (tailPrecalculated.size() > 0)
            sum (out, out, tailPrecalculated.get() + precalculatedPos, n);
        precalculatedPos += n;

        std::copy (input + processed, input + processed + n, tailInput.get() + tailInputFill);
        tailInputFill += n;

        if (tailPrecalculated0.size() > 0 && tailInputFill % h == 0)
        {
            const std::size_t blockOffset = tailInputFill - h;
            tailConvolver0.process (tailInput.get() + blockOffset, tailOutput0.get() + blockOffset, h);
            // At a tail block's end, the output computed during that block is played through the
            // next one, which gives impulse [T, 2T) its delay of T.
            if (tailInputFill == t)
                tailOutput0.swap (tailPrecalculated0);
        }

        if (tailPrecalculated.size() > 0 && tailInputFill == t
            && backgroundProcessingInput.size() == t && tailOutput.size() == t)
        {
            // The job started one block ago must finish before its output is swapped in. That
            // output is then added during the next block, two blocks after its input.
            waitForBackgroundProcessing();
            tailOutput.swap (tailPrecalculated);
            std::copy (tailInput.get(), tailInput.get() + t, backgroundProcessingInput.get());
            startBackgroundProcessing();
        }

        if (tailInputFill == t)
        {
            tailInputFill = 0;
            precalculatedPos = 0;
        }
        processed += n;
    }
}

void TwoStageFFTConvolver::doBackgroundProcessing() noexcept
{
    tailConvolver.process (backgroundProcessingInput.get(), tailOutput.get(), tailBlockSize);
}

void TwoStageFFTConvolver::startBackgroundProcessing() noexcept { doBackgroundProcessing(); }

void TwoStageFFTConvolver::waitForBackgroundProcessing() noexcept {}
} // namespace corvane::Convolve
