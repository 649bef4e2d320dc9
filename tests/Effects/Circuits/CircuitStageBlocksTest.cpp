/*
 * Runs the same typed tests on the triode and class-A transistor stages. They check that output
 * does not depend on how the input is split into blocks, that setSampleRate restores default ports
 * and clears history, and that no heap allocation happens after construction. runInBlocks builds a
 * new stage at 96000 Hz for every run, so each block pattern starts from the same state.
 */
#include "Effects/Circuits/TransistorClassAFilter.h"
#include "Effects/Circuits/Triode2Filter.h"

#include "Effects/Circuits/CircuitTestSignals.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <random>

namespace corvane
{
template <typename Stage>
class CircuitStageBlocks : public ::testing::Test
{
protected:
    // Loud enough to reach the nonlinear region of both stages.
    static std::vector<double> signal() { return test::sineVolts (0.25, 220.0, 96000, 9000); }

    static std::vector<double> runInBlocks (const std::vector<double>& input, const std::vector<int>& sizes)
    {
        Stage stage;
        stage.setSampleRate (96000);
        std::vector<double> out (input.size());
        size_t start = 0;
        for (size_t b = 0; start < input.size(); ++b)
        {
            // Block sizes repeat in a cycle, and the last block is cut down to the samples that
            // remain.
            const size_t n = std::min ((size_t) sizes[b % sizes.size()], input.size() - start);
            stage.process (input.data() + start, out.data() + start, (int) n);
            start += n;
        }
        return out;
    }
};

using Stages = ::testing::Types<Triode2Filter, TransistorClassAFilter>;
TYPED_TEST_SUITE (CircuitStageBlocks, Stages);

TYPED_TEST (CircuitStageBlocks, BlockCuttingDoesNotChangeTheOutput)
{
    const auto input = this->signal();
    const auto whole = this->runInBlocks (input, { (int) input.size() });

    // The fixed seed makes the random block sizes (1 to 300) the same on every run.
    std::mt19937 rng (7);
    std::vector<int> randomSizes;
    for (int i = 0; i < 200; ++i)
        randomSizes.push_back (1 + (int) (rng() % 300));

    for (const auto& sizes : { std::vector<int> { 1 }, std::vector<int> { 64 }, std::vector<int> { 1024 }, randomSizes })
        EXPECT_EQ (this->runInBlocks (input, sizes), whole) << sizes.front();
}

TYPED_TEST (CircuitStageBlocks, FullSetUpAtAnotherRateRestoresTheDefaults)
{
    TypeParam stage;
    stage.setSampleRate (48000);
    // A sine at 48000 Hz first moves the stage away from its defaults before the rate changes.
    test::runStage (stage, test::sineVolts (0.25, 220.0, 48000, 4800));

    stage.setSampleRate (44100);
    EXPECT_EQ (stage.getSampleRate(), 44100);
    for (int port = 0; port < CircuitStage::numPorts; ++port)
        EXPECT_EQ (stage.getPort (port), stage.getDefault (port)) << port;

    // With zero input after the reset, every output must stay below 1e-7, so nothing from the
    // earlier sine may be left over.
    const auto out = test::runStage (stage, std::vector<double> (4410, 0.0));
    for (double v : out)
        ASSERT_LT (std::abs (v), 1e-7);
}

TYPED_TEST (CircuitStageBlocks, NothingAllocatesAfterConstruction)
{
    TypeParam stage;
    const auto input = test::sineVolts (0.25, 110.0, 96000, 512);
    std::vector<double> out (input.size());

    // The counter starts before both setSampleRate calls, so rate changes must not allocate
    // either, and neither may any of the 100 process calls.
    test::AllocationCounter counter;
    stage.setSampleRate (48000);
    stage.setSampleRate (96000);
    for (int block = 0; block < 100; ++block)
        stage.process (input.data(), out.data(), (int) input.size());

    EXPECT_EQ (counter.allocations(), 0u);
}
} // namespace corvane
