/*
 * Checks that the player's audio, meters and recognition do not depend on how the host cuts the
 * input into blocks, and that steady-state blocks allocate nothing. makeChainedEngine fills every
 * audio slot with fixed per-sample modules, so two engines fed the same input should match sample
 * for sample. pluckedTone supplies one shared test signal, and render from the harness drives an
 * engine under a BlockPolicy. Each render gets a freshly built engine, so no filter state or glide
 * carries over from an earlier render into a comparison.
 */
#include "Engine/EngineStubs.h"
#include "Engine/Processors/ModuleSlot.h"
#include "Engine/RenderHarness.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane
{
using namespace corvane::test;

namespace
{
/** A fixed chain of per-sample modules in every audio slot the player runs. */
VorlanEngine::Ptr makeChainedEngine()
{
    // A new engine per call gives the reference render and every policy render identical starting
    // state.
    VorlanEngine::Ptr engine (new VorlanEngine (juce::File(), {}));
    auto& player = *engine->getPlayer (0);
    player.getSlot (stompEffectSlot).setProcessor (PerSampleEffect::onePole (0.3f), 0);
    // A saturating stage: tanh (2x) maps x = 0.5 to tanh (1), about 0.76, so the chain is not
    // purely linear.
    player.getSlot (ampSlot).setProcessor (new PerSampleEffect ([] (int, float x, float&) { return std::tanh (2.0f * x); }), 0);
    player.getSlot (ampCabinetSlot).setProcessor (PerSampleEffect::onePole (-0.2f), 0);
    player.getSlot (instrumentSlot).setProcessor (new StubSynth (1, 0.7f, 0.05f), 0);
    player.getSlot (instrumentEffectSlot).setProcessor (PerSampleEffect::onePole (0.5f), 0);
    player.getSlot (masterEffectSlot).setProcessor (PerSampleEffect::gain (0.9f), 0);
    player.getSlot (reverbSlot).setProcessor (PerSampleEffect::onePole (0.1f), 0);
    player.setMasterSync (3.0f);
    player.setInputGain (0.8f);
    return engine;
}

juce::AudioBuffer<float> pluckedTone (int sampleRate, int samples)
{
    // A decaying 55 Hz tone with a few harmonics, stereo with a different right channel.
    juce::AudioBuffer<float> b (2, samples);
    for (int i = 0; i < samples; ++i)
    {
        // Time in seconds: at 48000 Hz, sample 24000 is t = 0.5.
        const double t = (double) i / sampleRate;
        double x = 0.0;
        // Harmonics 1 to 4 sit at 55, 110, 165 and 220 Hz, each scaled by 1/h.
        for (int h = 1; h <= 4; ++h)
            x += std::sin (juce::MathConstants<double>::twoPi * 55.0 * h * t) / h;
        // The left channel decays with exp (-3t). At t = 0.25 s, the length the first test
        // renders, its envelope is 0.5·e^-0.75, about 0.24. The right channel is 0.25·x with no
        // decay, so the two channels differ.
        b.setSample (0, i, (float) (0.5 * std::exp (-3.0 * t) * x));
        b.setSample (1, i, (float) (0.25 * x));
    }
    return b;
}
} // namespace

TEST (PlayerBlockSizes, AudioDoesNotDependOnHowBlocksAreCut)
{
    for (int rate : { 44100, 48000, 96000 })
    {
        // A quarter second at each rate: 11025, 12000 and 24000 samples.
        const int samples = rate / 4;
        const auto input = pluckedTone (rate, samples);
        auto referenceEngine = makeChainedEngine();
        // Fixed 64-sample blocks give the reference that every other policy must reproduce.
        const auto reference = render (*referenceEngine, input, {}, rate, BlockPolicy::fixed (64)).audio;
        // A silent chain would match under any policy, so the reference must carry signal.
        ASSERT_GT (reference.getMagnitude (0, samples), 0.01f);

        // Single-sample blocks, lengths that are not powers of two, a repeating cycle of mixed
        // lengths and two random policies all cut the same input differently.
        for (const auto& policy : { BlockPolicy::fixed (1), BlockPolicy::fixed (441), BlockPolicy::fixed (2047),
                                    BlockPolicy::cycle ({ 17, 1024, 3, 256, 999 }), BlockPolicy::random (1, 2047, 7),
                                    BlockPolicy::random (100, 300, 123) })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, " << policy.describe());
            auto engine = makeChainedEngine();
            const auto out = render (*engine, input, {}, rate, policy).audio;
            // The largest absolute difference over both channels. worstAt keeps only the sample
            // index, not the channel.
            float worst = 0.0f;
            int worstAt = -1;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < samples; ++i)
                {
                    const float d = std::abs (out.getSample (ch, i) - reference.getSample (ch, i));
                    if (d > worst)
                    {
                        worst = d;
                        worstAt = i;
                    }
                }
            // 1e-6 allows only float rounding between a policy's render and the reference.
            EXPECT_LE (worst, 1e-6f) << "worst difference at sample " << worstAt;
        }
    }
}

TEST (PlayerBlockSizes, MetersAndRecognitionStayPerBlock)
{
    // One recognised frame per block whatever the block length.
    auto engine = makeChainedEngine();
    // One recogniser is returned by every factory call, so its call count spans the whole render.
    juce::ReferenceCountedObjectPtr<StubRecogniser> recogniser (new StubRecogniser());
    recogniser->reportFrames = false;
    engine->getPlayer (0)->setRecogniserFactory ([recogniser] (int, int, const Tuning&, int) { return recogniser; });
    engine->getPlayer (0)->setRecognitionMode (20);
    const auto result = render (*engine, pluckedTone (48000, 10000), {}, 48000, BlockPolicy::cycle ({ 100, 1000, 37 }));
    // result.blockSizes lists the blocks render actually used, so calls must equal their count for
    // a cycle of 100, 1000 and 37 samples.
    EXPECT_EQ (recogniser->calls, (int) result.blockSizes.size());
    EXPECT_GT (engine->getPlayer (0)->getMasterPeak(), 0.0f);
    EXPECT_GT (engine->getPlayer (0)->getInputPeak(), 0.0f);
}

TEST (PlayerBlockSizes, SteadyStateBlocksDoNotAllocate)
{
    auto engine = makeChainedEngine();
    auto& player = *engine->getPlayer (0);
    juce::ReferenceCountedObjectPtr<StubRecogniser> recogniser (new StubRecogniser());
    player.setRecogniserFactory ([recogniser] (int, int, const Tuning&, int) { return recogniser; });
    player.setRecognitionMode (20);
    player.setLegato (200);
    player.setAfterTouch (true);
    player.setPitchBends (1, 2);
    player.toggleCapture(); // its transform runs in the block too

    const int rate = 48000;
    engine->prepareToPlay (rate, 256);
    const auto input = pluckedTone (rate, 256);
    juce::AudioBuffer<float> in (2, 256), out (2, 256);
    juce::MidiBuffer midiIn, midiOut;
    // Both MIDI buffers are reserved up front so adding and writing events inside the counted
    // blocks needs no new storage.
    midiOut.ensureSize (VorlanFrame::midiCapacityBytes);
    midiIn.ensureSize (1024);
    for (int ch = 0; ch < 2; ++ch)
        in.copyFrom (ch, 0, input, ch, 0, 256);

    auto runBlocks = [&] (int count) {
        for (int b = 0; b < count; ++b)
        {
            // Notes come and go from the recogniser and the MIDI input.
            recogniser->notes.clear();
            // In each 6-block cycle, blocks 0 to 2 report a note at pitch 40, 41 or 42 and blocks
            // 3 to 5 report none. The last field is 1 on block 0 of the cycle and 2 otherwise.
            if (b % 6 < 3)
                recogniser->notes.push_back ({ 1, 40 + b % 3, 60.0f, b % 6 == 0 ? 1 : 2 });
            midiIn.clear();
            // A note on arrives on block 0 of every ten and its note off on block 5. Controller 64
            // is sent every seventh block, alternating 127 (b = 0, 14, ...) and 0 (b = 7, 21,
            // ...).
            if (b % 10 == 0)
                midiIn.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 90), 0);
            if (b % 10 == 5)
                midiIn.addEvent (juce::MidiMessage::noteOff (2, 60), 0);
            if (b % 7 == 0)
                midiIn.addEvent (juce::MidiMessage::controllerEvent (2, 64, b % 14 == 0 ? 127 : 0), 0);
            engine->processTop (in, out, midiIn, &midiOut);
        }
    };

    // With room for four notes reserved, the at-most-one push_back per block never reallocates.
    recogniser->notes.reserve (4);
    runBlocks (40); // warm-up: lazy preparation, first glides, queue slots
    // Whatever the warm-up left for observers is delivered before counting starts.
    engine->dispatchToObservers();

    // Allocations are counted from here to the end of the test.
    AllocationCounter counter;
    runBlocks (400);
    EXPECT_EQ (counter.allocations(), 0u);
}
} // namespace corvane
