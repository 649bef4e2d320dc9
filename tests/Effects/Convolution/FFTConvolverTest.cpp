/*
 * Checks the partitioned convolvers against a direct convolution. Convolver runs its tail stage on
 * a worker thread, while TwoStageFFTConvolver runs it inline. The checks cover many impulse
 * lengths around the partition boundaries and several patterns of call lengths. Further tests
 * check zero latency for a shifted unit impulse, that trailing near-silence adds no partitions,
 * all-zero impulses, refused and swapped block sizes, and that steady processing allocates
 * nothing. The last tests cover the aligned Buffer and the complex multiply-accumulate on split
 * real and imaginary arrays.
 */
#include "Effects/Convolution/Convolver.h"
#include "Effects/Convolution/FFTConvolver.h"

#include "Effects/Convolution/ConvolutionSignals.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane
{
namespace
{
struct CallPattern
{
    const char* name;
    // Maps the index of each process call to the number of samples that call receives.
    std::function<std::size_t (int)> lengths; // given H
};

std::vector<CallPattern> callPatterns (std::size_t h)
{
    // The generator sits behind a shared_ptr, so every copy of the std::function advances one
    // sequence. Each call to callPatterns reseeds it with 1234, so every impulse length sees the
    // same random calls.
    auto random = std::make_shared<juce::Random> (1234);
    return {
        { "whole H blocks", [h] (int) { return h; } },
        { "100 at a time", [] (int) { return (std::size_t) 100; } },
        { "alternating 64 and 192", [] (int call) { return (std::size_t) (call % 2 == 0 ? 64 : 192); } },
        { "random 1..700", [random] (int) { return (std::size_t) (1 + random->nextInt (700)); } },
    };
}

struct Sizes
{
    // Head and tail partition lengths passed to init.
    std::size_t head, tail;
};

// Checks the two-stage convolver (with its worker) against the direct
// convolution for every impulse length of interest and every call pattern.
void expectEqualsDirectConvolution (Sizes sizes)
{
    const std::size_t t = sizes.tail;
    // Lengths one below, at and one past T and 2T land on the borders between the head, first tail
    // and later tail stages. The values 1, 485 and 40000 add a trivial case, an odd length and a
    // long impulse.
    for (std::size_t length : { (std::size_t) 1, (std::size_t) 485, t - 1, t, t + 1, 2 * t, 2 * t + 1, (std::size_t) 40000 })
    {
        const auto impulse = test::decayingImpulse (length, (juce::int64) length);
        // Input sounds for a while, then silence long enough for the last partition to come out.
        auto input = test::noise (length + 2 * t + 600, 7);
        // Only the first 500 samples carry noise. For length 1 with T 64, the input is 729
        // samples, of which 229 are silence.
        std::fill (input.begin() + 500, input.end(), 0.0f);
        // The reference is cut to the input length, the same length runInCalls produces.
        const auto reference = test::directConvolution (input, impulse, input.size());

        // A fresh convolver is made for every pattern, so no state carries over between patterns.
        for (const auto& pattern : callPatterns (sizes.head))
        {
            SCOPED_TRACE (::testing::Message() << "H " << sizes.head << ", T " << t << ", impulse " << length << ", " << pattern.name);
            Convolver convolver;
            ASSERT_TRUE (convolver.init (sizes.head, sizes.tail, impulse.data(), impulse.size()));
            const auto output = test::runInCalls (input, pattern.lengths,
                                                  [&] (const float* in, float* out, std::size_t n) { convolver.process (in, out, n); });
            EXPECT_LT (test::relativeError (output, reference), 1e-5);
        }
    }
}
} // namespace

TEST (TwoStageConvolutionTest, EqualsTheDirectConvolutionWithSmallPartitions) { expectEqualsDirectConvolution ({ 16, 64 }); }

TEST (TwoStageConvolutionTest, EqualsTheDirectConvolutionWithTheProcessorsPartitions)
{
    // The second run uses a head of 2048, so calls of up to 700 samples stay below one head block.
    expectEqualsDirectConvolution ({ 256, 8192 });
    expectEqualsDirectConvolution ({ 2048, 8192 });
}

// A lone 1 at sample k must give the impulse starting exactly at k. The values of k sit on both
// sides of T and 2T, and the 37-sample calls straddle partition borders.
TEST (TwoStageConvolutionTest, UnitImpulseAtSampleKGivesTheResponseFromSampleK)
{
    const std::size_t h = 16, t = 64;
    const auto impulse = test::decayingImpulse (3 * t, 3);
    for (std::size_t k : { (std::size_t) 0, (std::size_t) 5, t - 1, t, t + 3, 2 * t - 1, 2 * t, 2 * t + 7 })
    {
        SCOPED_TRACE (k);
        Convolve::TwoStageFFTConvolver convolver;
        ASSERT_TRUE (convolver.init (h, t, impulse.data(), impulse.size()));
        // The extra 10 samples check that the output returns to zero after the response ends.
        std::vector<float> input (k + impulse.size() + 10, 0.0f);
        input[k] = 1.0f;
        const auto output = test::runInCalls (input, [] (int) { return (std::size_t) 37; },
                                              [&] (const float* in, float* out, std::size_t n) { convolver.process (in, out, n); });
        for (std::size_t i = 0; i < output.size(); ++i)
        {
            const float expected = i >= k && i - k < impulse.size() ? impulse[i - k] : 0.0f;
            ASSERT_NEAR (output[i], expected, 1e-5f) << "sample " << i;
        }
    }
}

// A one-tap impulse of 1 must give back the input within 1e-6. The calls are 1 and 100 samples,
// both shorter than the 128 head, and 333 samples, longer than it.
TEST (TwoStageConvolutionTest, ImpulseOfOneReproducesTheInput)
{
    const std::vector<float> one { 1.0f };
    const auto input = test::noise (1000, 9);
    for (std::size_t call : { (std::size_t) 1, (std::size_t) 100, (std::size_t) 333 })
    {
        Convolve::TwoStageFFTConvolver convolver;
        ASSERT_TRUE (convolver.init (128, 8192, one.data(), 1));
        const auto output = test::runInCalls (input, [call] (int) { return call; },
                                              [&] (const float* in, float* out, std::size_t n) { convolver.process (in, out, n); });
        for (std::size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (output[i], input[i], 1e-6f) << "call " << call << ", sample " << i;
    }
}

TEST (TwoStageConvolutionTest, TrailingNearSilenceCostsNoPartition)
{
    const std::size_t h = 16, t = 64;
    // 2T + 20 = 148 samples of decaying response.
    auto impulse = test::decayingImpulse (2 * t + 20, 4);
    Convolve::TwoStageFFTConvolver plain;
    ASSERT_TRUE (plain.init (h, t, impulse.data(), impulse.size()));

    impulse.insert (impulse.end(), 5000, 0.0f);
    // 5000 zeros followed by 100 samples of 9e-7 must not change any stage's partition count, so
    // such values count as silence.
    impulse.insert (impulse.end(), 100, 0.0000009f);
    Convolve::TwoStageFFTConvolver padded;
    ASSERT_TRUE (padded.init (h, t, impulse.data(), impulse.size()));

    EXPECT_EQ (padded.getHeadConvolver().getSegmentCount(), plain.getHeadConvolver().getSegmentCount());
    EXPECT_EQ (padded.getFirstTailConvolver().getSegmentCount(), plain.getFirstTailConvolver().getSegmentCount());
    EXPECT_EQ (padded.getTailConvolver().getSegmentCount(), plain.getTailConvolver().getSegmentCount());
    EXPECT_EQ (plain.getTailConvolver().getSegmentCount(), 1u); // 20 samples past 2T, partitions of T
}

TEST (TwoStageConvolutionTest, AllZeroImpulseGivesSilenceAndNoStages)
{
    const std::vector<float> zeros (20000, 0.0f);
    Convolver convolver;
    // init still succeeds with an all-zero impulse; it just builds no partitions.
    ASSERT_TRUE (convolver.init (16, 64, zeros.data(), zeros.size()));
    EXPECT_EQ (convolver.getHeadConvolver().getSegmentCount(), 0u);
    EXPECT_EQ (convolver.getFirstTailConvolver().getSegmentCount(), 0u);
    EXPECT_EQ (convolver.getTailConvolver().getSegmentCount(), 0u);

    const auto input = test::noise (500, 1);
    // The output is pre-filled with 1.0, so the loop proves process writes zeros instead of
    // leaving the buffer untouched.
    std::vector<float> output (input.size(), 1.0f);
    convolver.process (input.data(), output.data(), input.size());
    for (float y : output)
        ASSERT_EQ (y, 0.0f);
}

TEST (TwoStageConvolutionTest, BlockSizeZeroFailsAndALargerHeadIsSwapped)
{
    const auto impulse = test::decayingImpulse (300, 5);
    Convolve::TwoStageFFTConvolver convolver;
    EXPECT_FALSE (convolver.init (0, 64, impulse.data(), impulse.size()));
    EXPECT_FALSE (convolver.init (16, 0, impulse.data(), impulse.size()));

    Convolve::FFTConvolver single;
    EXPECT_FALSE (single.init (0, impulse.data(), impulse.size()));

    // A head larger than the tail is swapped, and both are rounded up to powers of two: 20 → 32
    // for the head and 100 → 128 for the tail.
    ASSERT_TRUE (convolver.init (100, 20, impulse.data(), impulse.size()));
    EXPECT_EQ (convolver.getHeadBlockSize(), 32u);
    EXPECT_EQ (convolver.getTailBlockSize(), 128u);
}

// The base class runs the tail job in the calling thread: the worker's code, counted here.
TEST (TwoStageConvolutionTest, EveryStageIncludingTheTailJobAllocatesNothing)
{
    // 30000 samples span several 8192-sample tail partitions. The 32768-sample input, in
    // 256-sample calls, crosses four tail boundaries.
    const auto impulse = test::decayingImpulse (30000, 23);
    const auto input = test::noise (8192 * 4, 24);
    std::vector<float> output (256);
    Convolve::TwoStageFFTConvolver convolver;
    ASSERT_TRUE (convolver.init (256, 8192, impulse.data(), impulse.size()));

    // The counter is created after init, so only the process calls below are measured.
    test::AllocationCounter counter;
    for (std::size_t start = 0; start < input.size(); start += 256)
        convolver.process (input.data() + start, output.data(), 256);
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST (ConvolveBufferTest, ResizeToTheSameSizeClears)
{
    // Resizing to the current size must keep the same storage and zero it. Storage must be 16-byte
    // aligned, and size 0 must release it to nullptr.
    Convolve::Buffer<float> buffer (8);
    const float* storage = buffer.get();
    buffer[3] = 2.0f;
    buffer.resize (8);
    EXPECT_EQ (buffer.get(), storage);
    EXPECT_EQ (buffer[3], 0.0f);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (buffer.get()) % 16, 0u);

    buffer.resize (0);
    EXPECT_EQ (buffer.size(), 0u);
    EXPECT_EQ (buffer.get(), nullptr);
}

TEST (ConvolveBufferTest, MultiplyAccumulateCoversTheOddBinsPastTheLastFour)
{
    // Seven bins make one group of four plus three leftover bins, and the leftovers must also be
    // accumulated.
    Convolve::SplitComplex acc (7), a (7), b (7);
    for (std::size_t k = 0; k < 7; ++k)
    {
        a.re[k] = (float) k;
        a.im[k] = 1.0f;
        b.re[k] = 2.0f;
        b.im[k] = (float) k;
        acc.re[k] = 1.0f;
    }
    Convolve::complexMultiplyAccumulate (acc, a, b);
    for (std::size_t k = 0; k < 7; ++k)
    {
        const float kf = (float) k;
        // acc += a × b gives re = 1 + k × 2 − 1 × k and im = k × k + 1 × 2. For example, k = 3
        // gives 4 and 11.
        EXPECT_EQ (acc.re[k], 1.0f + 2.0f * kf - kf);
        EXPECT_EQ (acc.im[k], kf * kf + 2.0f);
    }
}
} // namespace corvane
