#include "Effects/Convolution/Convolver.h"

#include "Effects/Convolution/ConvolutionSignals.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
constexpr std::size_t head = 16, tail = 64;

std::vector<float> runConvolver (Convolver& convolver, const std::vector<float>& input, std::size_t call)
{
    return test::runInCalls (input, [call] (int) { return call; },
                             [&] (const float* in, float* out, std::size_t n) { convolver.process (in, out, n); });
}


struct WorkerRun
{
    double error; // against the direct convolution, relative to its peak
    int lateWaits;
};

/** Convolves `tailBlocks` tail blocks of noise in calls of `call` samples, the
    worker sleeping delayMs before each tail job. */
WorkerRun convolveWithWorker (std::size_t impulseLength, std::size_t tailBlocks, std::size_t call, int delayMs)
{
    const auto impulse = test::decayingImpulse (impulseLength, (juce::int64) impulseLength);
    const auto input = test::noise (tail * tailBlocks, 12);
    Convolver convolver;
    EXPECT_TRUE (convolver.init (head, tail, impulse.data(), impulse.size()));
    convolver.setTailJobDelayForTesting (delayMs);
    const auto output = runConvolver (convolver, input, call);
    return { test::relativeError (output, test::directConvolution (input, impulse, input.size())), convolver.getLateWaitCount() };
}
} // namespace

// Many tail boundaries in a row with the worker running freely: the thread
// sanitizer build checks the hand-over, this build the result.
TEST (ConvolverWorkerTest, ManyTailBoundariesEqualTheDirectConvolution)
{
    EXPECT_LT (convolveWithWorker (900, 300, 48, 0).error, 1e-5);
}

TEST (ConvolverWorkerTest, ALateWorkerIsAwaitedAndCounted)
{
    const auto run = convolveWithWorker (600, 12, 32, 20);
    EXPECT_LT (run.error, 1e-5);
    // Every boundary after the first finds the delayed job still running.
    EXPECT_EQ (run.lateWaits, 11);
}

TEST (ConvolverWorkerTest, DestroyingWithAJobOutstandingIsClean)
{
    const auto impulse = test::decayingImpulse (4000, 17);
    const auto input = test::noise (tail, 18);
    for (int delay : { 0, 30 })
    {
        auto convolver = std::make_unique<Convolver>();
        ASSERT_TRUE (convolver->init (head, tail, impulse.data(), impulse.size()));
        convolver->setTailJobDelayForTesting (delay);
        std::vector<float> output (tail);
        convolver->process (input.data(), output.data(), tail); // hands the worker its first job
        convolver.reset();
    }
}

TEST (ConvolverWorkerTest, ReinitialisingWaitsForTheOutstandingJob)
{
    const auto impulse = test::decayingImpulse (600, 19);
    const auto input = test::noise (tail, 20);
    Convolver convolver;
    ASSERT_TRUE (convolver.init (head, tail, impulse.data(), impulse.size()));
    convolver.setTailJobDelayForTesting (20);
    std::vector<float> output (tail);
    convolver.process (input.data(), output.data(), tail);
    ASSERT_TRUE (convolver.init (head, tail, impulse.data(), impulse.size()));
    convolver.setTailJobDelayForTesting (0);

    const auto reference = test::directConvolution (input, impulse, input.size());
    EXPECT_LT (test::relativeError (runConvolver (convolver, input, 64), reference), 1e-5);
}
} // namespace corvane
