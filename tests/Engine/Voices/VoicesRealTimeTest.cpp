/*
 * Sets up a context with a looped sine sound and a looping envelope at key 4, a three-node voice
 * chain and a mixer over eight gain nodes. It then renders fifty 256-sample blocks for each of
 * four notes inside an allocation-counting scope. Every block repeats each setup call before
 * processing, so reset, setup and process all run on the counted path. The test requires zero
 * counted allocations and non-silent output from both the voice and the mixer.
 */
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Processors/VSTHostProcessor.h"
#include "Engine/Voices/MixerVorlanFilter.h"
#include "Engine/Voices/SamplerVorlanFilter.h"
#include "Engine/Voices/VorlanFilterContext.h"
#include "Engine/Voices/VorlanWave.h"

#include "Engine/TestSounds.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace corvane
{
// Pad-style voices (sampler -> gain in dB -> ladder) start, render and are
// reset for reuse, and a mixer of eight gain nodes renders: nothing allocates.
TEST (VoicesRealTime, ChainsRenderWithoutAllocating)
{
    VorlanFilterContext context;
    context.setSampleRate (48000);
    auto sound = new test::ShortTestSound (test::sineSamples (4410, 441.0, 44100.0));
    sound->rootKey = 69;
    sound->loopEnd = 4410;
    context.setSampleBank (0, test::bankOf ({ sound }));
    // Key 4 matters because the sampler's Q of 4 on even notes selects the envelope stored at the
    // rounded Q key. Odd notes pass Q 0 and get the envelope for key 0 instead.
    context.setEnvelope (4, Envelope::makeTriangleLfo (3.0f));

    // The nodes, buffers and the largest block are all built before the counter exists, so their
    // allocations are outside the count.
    VorlanFrame::VoiceRendererPtr voice = new VorlanFrame::VoiceRenderer (69.0f);
    voice->setNode (0, std::make_unique<SamplerVorlanFilter> (&context));
    voice->setNode (1, std::make_unique<VorlanFilter> (&context));
    voice->setNode (2, std::make_unique<VorlanFilter> (&context));
    auto* sampler = static_cast<SamplerVorlanFilter*> (voice->getNode (0));

    MixerVorlanFilter mixer (&context);
    std::array<std::unique_ptr<VorlanFilter>, 8> gains;
    for (int i = 0; i < 8; ++i)
    {
        gains[(size_t) i] = std::make_unique<VorlanFilter> (&context);
        mixer.setInput (i, gains[(size_t) i].get());
    }

    VorlanWave wave (2, 256), mixed (2, 256);
    juce::AudioBuffer<float> largest (2, VSTHostProcessor::maximumBlockSize);
    largest.clear();

    // Only allocations made while this counter is alive are counted, up to the end of the test.
    test::AllocationCounter counter;

    for (int note = 0; note < 4; ++note)
    {
        // Each note reuses the same renderer through reset rather than building a new one.
        voice->reset (60.0f + (float) note);

        for (int position = 0; position < 256 * 50; position += 256)
        {
            // The setups run again on every block, so a setup call on an already running chain
            // must not allocate either.
            sampler->setup (VorlanFilter::sampler, 0, 440.0f + (float) note, (float) (note % 2 == 0 ? 4 : 0), 1.0f);
            voice->getNode (1)->setup (VorlanFilter::gainDecibels, sampler, 0.0f, 0.0f, -6.0f);
            voice->getNode (2)->setup (VorlanFilter::ladder, voice->getNode (1), 2000.0f, 5.0f, 0.0f);
            wave.clear();
            // The second argument is 0 until position passes 40 blocks (10240 samples), and 10240
            // from then on. The chain must keep reporting success after that change.
            ASSERT_TRUE (voice->getNode (2)->process (position, position > 256 * 40 ? 256 * 40 : 0, 60.0f, 100.0f, &wave));

            for (int i = 0; i < 8; ++i)
                gains[(size_t) i]->setup (VorlanFilter::gainLinear, nullptr, 0.0f, 0.0f, 0.1f * (float) i);

            // The mixer works on a copy of the voice output, so wave keeps its own level for the
            // final check.
            mixed.copyFrom (wave);
            ASSERT_TRUE (mixer.process (position, 0, 60.0f, 100.0f, &mixed));

            // The largest block the engine hands out fits the mixer's working blocks.
            ASSERT_TRUE (mixer.processWave (position, 0, 60.0f, 100.0f, largest));
        }
    }

    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_GT (wave.getLevel(), 0.0f);
    EXPECT_GT (mixed.getLevel(), 0.0f);
}
} // namespace corvane
