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
} // namespace

// Many tail boundaries in a row with the worker running freely: the thread
// sanitizer build checks the hand-over, this build the result.
TEST (ConvolverWorkerTest, ManyTailBoundariesEqualTheDirectConvolution)
{
    const auto impulse = test::decayingImpulse (900, 11);
    const auto input = test::noise (64 * 300, 12);
    const auto reference = test::directConvolution (input, impulse, input.size());

    Convolver convolver;
    ASSERT_TRUE (convolver.init (head, tail, impulse.data(), impulse.size()));
    EXPECT_LT (test::relativeError (runConvolver (convolver, input, 48), reference), 1e-5);
}

TEST (ConvolverWorkerTest, ALateWorkerIsAwaitedAndCounted)
{
    const auto impulse = test::decayingImpulse (600, 13);
    const auto input = test::noise (64 * 12, 14);
    const auto reference = test::directConvolution (input, impulse, input.size());

    Convolver convolver;
    ASSERT_TRUE (convolver.init (head, tail, impulse.data(), impulse.size()));
    convolver.setTailJobDelayForTesting (20);
    EXPECT_LT (test::relativeError (runConvolver (convolver, input, 32), reference), 1e-5);
    // Every boundary after the first finds the delayed job still running.
    EXPECT_EQ (convolver.getLateWaitCount(), 11);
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
