/*
 * Tests ConvolutionEffect in two ways. First it uses a minimal subclass whose process hands each
 * block to processConvolution, with a fixed mono impulse. Then it places that subclass in a
 * VorlanEngine that is driven block by block as an audio device would drive it. The checks cover
 * when prepare builds or keeps the convolver processor, and that release drops it. They also check
 * that a quiet impulse's output gain is the impulse rate over the device rate, and that with no
 * processor a block passes through unchanged. Steady processing must make no heap allocations once
 * the tail workers are running. The lifecycle case also requires that putting the effect in a slot
 * and restarting the engine prepare it without VSTHostProcessor's fallback prepare.
 */
#include "Effects/Convolution/ConvolutionEffect.h"

#include "Effects/Convolution/ConvolutionSignals.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Engine/Processors/ModuleSlot.h"
#include "Engine/StubModule.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
/** An effect on the shared convolution handling with a given mono impulse. */
class TestConvolution final : public test::StubModule<ConvolutionEffect>
{
public:
    // Only the impulse samples and their rate are stored here. No convolver exists until prepare
    // is called.
    TestConvolution (const std::vector<float>& samples, int rate)
        : test::StubModule<ConvolutionEffect> ("Test", "convolver", genericParameterEditor)
    {
        impulse.setSize (1, (int) samples.size());
        impulse.copyFrom (0, 0, samples.data(), (int) samples.size());
        impulseSampleRate = rate;
    }

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame&) override { processConvolution (buffer); }
};

// Both channels carry the same seeded noise.
juce::AudioBuffer<float> stereoNoise (int length, juce::int64 seed)
{
    const auto signal = test::noise ((std::size_t) length, seed);
    juce::AudioBuffer<float> b (2, length);
    b.copyFrom (0, 0, signal.data(), length);
    b.copyFrom (1, 0, signal.data(), length);
    return b;
}
} // namespace

TEST (ConvolutionEffectTest, PrepareRebuildsOnlyForANewRateOrBlockSize)
{
    // A quiet impulse (norm below 1): the gain is the rate factor alone.
    juce::ReferenceCountedObjectPtr<TestConvolution> effect (new TestConvolution ({ 0.5f, 0.25f, 0.1f }, 44100));
    // A freshly built effect has no processor.
    EXPECT_EQ (effect->getConvolverProcessor(), nullptr);

    effect->prepare (44100, 256);
    auto* first = effect->getConvolverProcessor();
    ASSERT_NE (first, nullptr);
    auto* convolver = first->getConvolver (0);
    // Preparing again with the same rate and block size must keep the same convolver object, which
    // is checked by comparing pointers.
    effect->prepare (44100, 256);
    EXPECT_EQ (effect->getConvolverProcessor()->getConvolver (0), convolver);

    // Changing only the block size rebuilds the processor with a 512-sample head.
    effect->prepare (44100, 512);
    EXPECT_EQ (effect->getConvolverProcessor()->getHeadBlockSize(), 512u);

    // After release the processor is gone and isPrepared is false, so the next prepare builds from
    // scratch.
    effect->release();
    EXPECT_EQ (effect->getConvolverProcessor(), nullptr);
    EXPECT_FALSE (effect->isPrepared());
    effect->prepare (48000, 256);
    ASSERT_NE (effect->getConvolverProcessor(), nullptr);
    EXPECT_EQ (effect->getConvolverProcessor()->getSampleRate(), 48000.0);
    // At a device rate of 48000 the gain is 44100 / 48000 ≈ 0.919.
    EXPECT_FLOAT_EQ (effect->getConvolverProcessor()->getOutputGain(), (float) (44100.0 / 48000.0));
}

TEST (ConvolutionEffectTest, WithoutAProcessorTheBlockPassesUnchanged)
{
    juce::ReferenceCountedObjectPtr<TestConvolution> effect (new TestConvolution ({ 0.5f }, 44100));
    auto block = stereoNoise (64, 2);
    const juce::AudioBuffer<float> original (block);
    VorlanFrame frame;
    effect->process (block, frame);
    // The right channel must equal the original sample for sample, exactly.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (block.getSample (1, i), original.getSample (1, i));
}

TEST (ConvolutionEffectTest, SteadyBlocksAllocateNothingAcrossTailBoundaries)
{
    // Three tail blocks' worth of impulse: the head, the first tail stage and the worker all run.
    juce::ReferenceCountedObjectPtr<TestConvolution> effect (new TestConvolution (test::decayingImpulse (30000, 3), 48000));
    effect->prepare (48000, 256);
    // Preparing for stereo gives two convolvers.
    ASSERT_EQ (effect->getConvolverProcessor()->getNumConvolvers(), 2);

    // Different channels, so that both convolvers and their workers run.
    auto input = stereoNoise (256 * 300, 4);
    // Halving the right channel makes the two channels differ.
    input.applyGain (1, 0, input.getNumSamples(), 0.5f);
    // The work buffers are made before any counting starts, so the loop itself need not allocate.
    juce::AudioBuffer<float> in (2, 256), out (2, 256);
    VorlanFrame frame;
    // Each pass copies one 256-sample slice of the long input: block 70 reads samples 17920 to
    // 18175.
    auto runBlocks = [&] (int from, int to)
    {
        for (int block = from; block < to; ++block)
        {
            in.copyFrom (0, 0, input, 0, block * 256, 256);
            in.copyFrom (1, 0, input, 1, block * 256, 256);
            effect->processBlock (in, out, 48000, frame);
        }
    };
    // Two tail boundaries first: the second awaits the first job, so both
    // workers are running (their start-up is not the audio thread's doing).
    runBlocks (0, 70);
    // The counter only sees blocks 70 to 299, which are 230 blocks after warm-up.
    test::AllocationCounter counter;
    runBlocks (70, 300);
    EXPECT_EQ (counter.allocations(), 0u);
    // A nonzero output shows the convolution path really ran during the counted blocks.
    EXPECT_GT (out.getMagnitude (0, 256), 0.0f);
}
} // namespace corvane

namespace corvane
{
namespace
{
/** An engine driven the way a device drives it, with buffers made once. */
struct DeviceRig
{
    VorlanEngine::Ptr engine { new VorlanEngine (juce::File(), {}) };
    // The buffers are sized once to the 256-sample block that prepareToPlay is given below.
    juce::AudioBuffer<float> in { 2, 256 }, out { 2, 256 };
    juce::MidiBuffer midiIn, midiOut;

    explicit DeviceRig (int sampleRate)
    {
        // Reserving the frame's MIDI capacity up front means processTop never has to grow midiOut.
        midiOut.ensureSize (VorlanFrame::midiCapacityBytes);
        const auto signal = test::noise (256, 21);
        in.copyFrom (0, 0, signal.data(), 256);
        in.copyFrom (1, 0, signal.data(), 256);
        engine->prepareToPlay (sampleRate, 256);
    }

    void blocks (int count)
    {
        // Every block reuses the same input noise and the same output buffers.
        for (int b = 0; b < count; ++b)
            engine->processTop (in, out, midiIn, &midiOut);
    }
};
} // namespace

TEST (ConvolutionEffectLifecycle, PreparedByItsSlotAndRebuiltOffTheAudioThreadAtARestart)
{
    DeviceRig rig (44100);
    rig.blocks (4);
    // The fallback count is recorded before the effect is added, so the final check sees only what
    // this case causes.
    const int fallbacksBefore = VSTHostProcessor::getFallbackPrepareCount();

    // Quiet (norm below 1) and longer than two tail blocks: every stage runs and the gain is 44100 / rate.
    auto samples = test::decayingImpulse (30000, 22);
    // Scaling by 0.01 keeps the impulse quiet, so at 44100 the gain is exactly 1.
    for (auto& x : samples)
        x *= 0.01f;
    juce::ReferenceCountedObjectPtr<TestConvolution> effect (new TestConvolution (samples, 44100));
    EXPECT_EQ (effect->getConvolverProcessor(), nullptr);
    // The effect goes into player 0's stomp slot while the engine is already prepared at 44100 and
    // 256.
    rig.engine->getPlayer (0)->getSlot (stompEffectSlot).setProcessor (effect, 2);
    // A processor exists straight after setProcessor, so the slot prepared the effect itself.
    ASSERT_NE (effect->getConvolverProcessor(), nullptr);
    EXPECT_EQ (effect->getConvolverProcessor()->getSampleRate(), 44100.0);
    EXPECT_FLOAT_EQ (effect->getConvolverProcessor()->getOutputGain(), 1.0f);

    {
        test::AllocationCounter counter;
        rig.blocks (100); // three tail boundaries
        EXPECT_EQ (counter.allocations(), 0u);
    }
    EXPECT_GT (rig.out.getMagnitude (0, 256), 0.0f);

    // Releasing the engine also releases the effect.
    rig.engine->releaseResources();
    EXPECT_EQ (effect->getConvolverProcessor(), nullptr);
    // Restarting at 48000 must rebuild the effect at the new rate, with the gain scaled to 44100 /
    // 48000.
    rig.engine->prepareToPlay (48000, 256);
    ASSERT_NE (effect->getConvolverProcessor(), nullptr);
    EXPECT_EQ (effect->getConvolverProcessor()->getSampleRate(), 48000.0);
    EXPECT_FLOAT_EQ (effect->getConvolverProcessor()->getOutputGain(), (float) (44100.0 / 48000.0));

    {
        test::AllocationCounter counter;
        rig.blocks (100);
        EXPECT_EQ (counter.allocations(), 0u);
    }
    // An unchanged count shows that neither the slot insert nor the restart went through
    // VSTHostProcessor's fallback prepare.
    EXPECT_EQ (VSTHostProcessor::getFallbackPrepareCount(), fallbacksBefore);
}
} // namespace corvane
