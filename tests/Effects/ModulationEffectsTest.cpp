/*
 * Runs checks shared by the chorus, delay and flanger effects, building a fresh instance from the
 * effects table for every case, plus a pass-through check for DirectEffect. Each modulation effect
 * must turn away malformed state without changing any parameter and give the same output however
 * its input is cut into blocks. It must also process blocks without allocating while parameters
 * change, and keep running while message-thread calls arrive during blocks.
 */
#include "Effects/ChorusEffect.h"
#include "Effects/DelayEffect.h"
#include "Effects/DirectEffect.h"
#include "Effects/FlangerEffect.h"

#include "Effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace corvane
{
namespace
{
using Maker = std::function<VSTHostProcessor::Ptr()>;

// One maker per effect, so a test can build as many new instances as it needs and compare a fresh
// one with a used one.
const std::pair<const char*, Maker> effects[] = {
    { "Chorus", [] { return VSTHostProcessor::Ptr (new ChorusEffect()); } },
    { "Delay", [] { return VSTHostProcessor::Ptr (new DelayEffect()); } },
    { "Flanger", [] { return VSTHostProcessor::Ptr (new FlangerEffect()); } },
};

// The channels differ, a slowly decaying sine on the left and a steady sine at another frequency
// on the right, so a channel mix-up shows in the output.
juce::AudioBuffer<float> stereoSignal (int samples)
{
    juce::AudioBuffer<float> b (2, samples);
    for (int i = 0; i < samples; ++i)
    {
        b.setSample (0, i, 0.5f * std::sin (0.021f * (float) i) * std::exp (-0.0002f * (float) i));
        b.setSample (1, i, 0.3f * std::sin (0.047f * (float) i));
    }
    return b;
}

// Largest absolute sample difference over every channel and sample of a; b must have at least as
// many of each.
double largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double d = 0.0;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            d = std::max (d, (double) std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return d;
}
} // namespace

TEST (DirectEffect, LeavesEveryBlockAsItCame)
{
    DirectEffect direct;
    EXPECT_EQ (direct.getName(), "Direct");
    EXPECT_EQ (direct.getDescriptiveName(), "Direct throughput");
    EXPECT_EQ (direct.getEditorKind(), 1);
    EXPECT_EQ (direct.getProgramName (0), "default");
    EXPECT_EQ (direct.getProgramName (3), "default");
    EXPECT_EQ (direct.getNumParameters(), 0);

    const auto input = stereoSignal (2048);
    // Block sizes of 1, 256, 1025 and the whole buffer must all return the input bit for bit.
    for (int size : { 1, 256, 1025, 2048 })
        EXPECT_TRUE (test::bitIdentical (test::processInBlocks (direct, input, 48000, { size }), input)) << size;

    juce::MemoryBlock state;
    direct.getStateInformation (state);
    // DirectEffect saves nothing, and loading that empty state must not throw.
    EXPECT_EQ (state.getSize(), 0u);
    EXPECT_NO_THROW (direct.setStateInformation (state.getData(), 0));
}

TEST (ModulationEffects, BadStatesChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& [name, make] : effects)
    {
        const auto reference = make();
        const int count = reference->getNumParameters();
        // The bad states: empty, a lone leading float, a leading 2 followed by values, a NaN
        // leading float, a NaN first value, and one float short of a leading 1 plus every
        // parameter.
        std::vector<juce::MemoryBlock> states { juce::MemoryBlock(), test::floatState ({ 1.0f }), test::floatState ({ 2.0f, 0.1f, 0.1f, 0.1f, 0.1f }) };
        // The vectors are sized from the effect's parameter count, so each bad state has the
        // expected length or differs from it by one float.
        std::vector<float> wrongVersion (1 + (size_t) count, 0.1f), withNaN (1 + (size_t) count, 0.1f), shorter ((size_t) count, 0.1f);
        wrongVersion[0] = nan;
        withNaN[0] = 1.0f;
        withNaN[1] = nan;
        shorter[0] = 1.0f;
        for (const auto* values : { &wrongVersion, &withNaN, &shorter })
            states.emplace_back (values->data(), values->size() * sizeof (float));

        for (const auto& state : states)
        {
            // The logger captures whatever the refusals log; its lines are not checked here.
            test::CapturingLogger log;
            const auto effect = make();
            EXPECT_NO_THROW (effect->setStateInformation (state.getData(), (int) state.getSize()));
            for (int i = 0; i < count; ++i)
                EXPECT_EQ (effect->getParameter (i), reference->getParameter (i)) << name << " state of " << state.getSize();
        }
    }
}

TEST (ModulationEffects, BlockCuttingDoesNotChangeTheOutput)
{
    const auto input = stereoSignal (9000);
    for (const auto& [name, make] : effects)
    {
        // Blocks of 256 give the reference; single samples, 64, 1024 and a random mix of sizes
        // must match it.
        const auto reference = test::processInBlocks (*make(), input, 48000, { 256 });
        for (const auto& sizes : { std::vector<int> { 1 }, std::vector<int> { 64 }, std::vector<int> { 1024 }, test::randomBlockSizes (200, 1024, 4) })
        {
            const auto out = test::processInBlocks (*make(), input, 48000, sizes);
            // The flanger flushes its tiny feedback values once per block.
            if (juce::String (name) == "Flanger")
                EXPECT_LT (largestDifference (out, reference), 1e-9) << name << " blocks of " << sizes.front();
            else
                EXPECT_TRUE (test::bitIdentical (out, reference)) << name << " blocks of " << sizes.front();
        }
    }
}

TEST (ModulationEffects, NoAllocationInSteadyBlocksWithParameterChanges)
{
    for (const auto& [name, make] : effects)
    {
        const auto effect = make();
        // Before each block the first five parameters take values in steps of 0.1 that differ from
        // block to block, so every block has changes to pick up.
        const std::function<void (int)> changes = [&] (int block) {
            for (int i = 0; i < 5; ++i)
                effect->setParameter (i, (float) ((block * 7 + i) % 10) / 10.0f);
        };
        EXPECT_EQ (test::allocationsOverBlocks (*effect, changes, false), 0u) << name;
    }
}

TEST (ModulationEffectsConcurrency, MessageThreadChangesWhileBlocksRun)
{
    for (const auto& [name, make] : effects)
    {
        const auto effect = make();
        // A state with a leading 1 and four values, loaded repeatedly from the message thread
        // while blocks run.
        const auto state = test::floatState ({ 1.0f, 0.3f, 0.2f, 0.7f, 0.1f });
        test::runBlocksAgainstChanges (*effect, [&] (juce::Random& random) {
            for (int i = 0; i < 5; ++i)
                effect->setParameter (i, random.nextFloat());
            effect->setStateInformation (state.getData(), 4 * (1 + effect->getNumParameters()));
            juce::MemoryBlock saved;
            effect->getStateInformation (saved);
            (void) effect->getParameterText (1);
        });
    }
}
} // namespace corvane
