/*
 * Checks the context that nodes share: its constructed defaults, sample banks and envelopes stored
 * by key, and how a sampler's Q is rounded to an envelope key. It also checks a bank being
 * replaced on one thread while another thread starts voices. A replaced bank stays referenced
 * until releaseRetired runs, so each test calls it before judging reference or destruction counts.
 * The threaded test counts lookups that saw a partial bank and banks destroyed on the audio
 * thread, and both counts must be zero.
 */
#include "Engine/Voices/SamplerVorlanFilter.h"
#include "Engine/Voices/VorlanFilterContext.h"

#include "Engine/TestSounds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace corvane
{
TEST (VorlanFilterContext, ConstructedState)
{
    VorlanFilterContext context;
    EXPECT_EQ (context.getSampleRate(), 44100);
    EXPECT_EQ (context.getRendererSelection (0), 1);
    EXPECT_EQ (context.getRendererSelection (1), 1);
    EXPECT_EQ (context.getSampleBank (0), nullptr);
    // This default total of 1.115 is reused below to tell a default envelope apart from a stored
    // one.
    EXPECT_FLOAT_EQ (context.getDefaultEnvelope().total, 1.115f);

    // Setting index 3 to 4 is read back at index 1.
    context.setRendererSelection (3, 4);
    EXPECT_EQ (context.getRendererSelection (1), 4);
}

TEST (VorlanFilterContext, BanksAndEnvelopesByKey)
{
    VorlanFilterContext context;
    auto sound = new test::ShortTestSound ({ 0.5f });
    auto bank = test::bankOf ({ sound });
    context.setSampleBank (2, bank);
    EXPECT_EQ (context.getSampleBank (2), bank);
    EXPECT_EQ (context.getSampleBank (0), nullptr);

    Sampler::Sound::Ptr found;
    // Key 0 has no bank, so the lookup fails; key 2 answers with its single sound.
    EXPECT_FALSE (context.findSound (0, 60, 127, found));
    EXPECT_TRUE (context.findSound (2, 60, 127, found));
    EXPECT_EQ (found.get(), sound);

    // Replacing releases the old bank once the retired maps are freed.
    const auto countBefore = bank->getReferenceCount();
    // An empty bank still answers true but with a null sound, unlike a missing bank, which answers
    // false.
    context.setSampleBank (2, test::bankOf ({}));
    context.releaseRetired();
    EXPECT_LT (bank->getReferenceCount(), countBefore);
    EXPECT_TRUE (context.findSound (2, 60, 127, found));
    EXPECT_EQ (found, nullptr);

    context.setSampleBank (2, nullptr);
    EXPECT_FALSE (context.findSound (2, 60, 127, found));

    // Envelopes: a stored copy by key, the default for other keys.
    Envelope envelope;
    envelope.points.reserve (16);
    context.setEnvelope (5, Envelope::makeTriangleLfo (1.0f));
    context.copyEnvelope (5, envelope);
    EXPECT_TRUE (envelope.loop);
    // Key 6 has nothing stored, so the copy receives the non-looping default.
    context.copyEnvelope (6, envelope);
    EXPECT_FALSE (envelope.loop);
    EXPECT_FLOAT_EQ (envelope.total, 1.115f);
}

TEST (VorlanFilterContext, SourceNodesTakeTheEnvelopeOfTheirRoundedQ)
{
    VorlanFilterContext context;
    context.setEnvelope (3, Envelope::makeTriangleLfo (2.0f));

    SamplerVorlanFilter sampler (&context);
    // 2.6 rounds to key 3, which holds the looping LFO. 2.4 rounds to 2, which gives the default.
    // NaN also falls back to the default.
    sampler.setup (VorlanFilter::sampler, 0, 440.0f, 2.6f, 1.0f);
    EXPECT_TRUE (sampler.getEnvelope().loop);

    sampler.setup (VorlanFilter::sampler, 0, 440.0f, 2.4f, 1.0f);
    EXPECT_FALSE (sampler.getEnvelope().loop);

    sampler.setup (VorlanFilter::sampler, 0, 440.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f);
    EXPECT_FLOAT_EQ (sampler.getEnvelope().total, 1.115f);
}

// The message thread keeps replacing bank 0 while the audio thread starts
// sampler voices. Every lookup must see no bank or a whole one, and no bank
// may die on the audio thread. Run under the thread sanitizer too.
TEST (VorlanFilterContext, BanksReplacedWhileVoicesStart)
{
    // These are static because a local class's destructor cannot capture locals, and CountedBank's
    // destructor must reach them.
    static std::atomic<std::thread::id> audioThread;
    static std::atomic<int> destroyedOnAudioThread { 0 }, destroyed { 0 };

    struct CountedBank : SampleBank
    {
        ~CountedBank() override
        {
            destroyed.fetch_add (1);
            if (std::this_thread::get_id() == audioThread.load())
                destroyedOnAudioThread.fetch_add (1);
        }
    };

    // Every bank holds a quiet sound first and a whole-range loud one last, so
    // a whole bank always answers with the loud one.
    auto makeBank = [] (int generation)
    {
        auto* bank = new CountedBank();
        auto quiet = new test::ShortTestSound (std::vector<float> (64, 0.01f));
        auto loud = new test::ShortTestSound (std::vector<float> (64, 0.5f));
        loud->rootKey = quiet->rootKey = 69;
        // The tuning varies by generation so successive banks are distinct objects with different
        // contents.
        loud->tuneCents = generation % 100;
        bank->addSound (quiet);
        bank->addSound (loud);
        return SampleBank::Ptr (bank);
    };

    VorlanFilterContext context;
    std::atomic<bool> done { false };
    std::atomic<int> starts { 0 }, withSound { 0 }, partial { 0 };

    std::thread audio ([&]
    {
        audioThread = std::this_thread::get_id();
        SamplerVorlanFilter node (&context);
        juce::AudioBuffer<float> block (2, 32);

        while (! done.load())
        {
            // Each pass resets the node and sets it up again, so every start performs a fresh bank
            // lookup.
            node.reset();
            node.setup (VorlanFilter::sampler, 0, 440.0f, 0.0f, 1.0f);
            node.processWave (0, 0, 69.0f, 100.0f, block);
            starts.fetch_add (1);

            if (const auto* sound = node.getSound())
            {
                withSound.fetch_add (1);
                // The loud sound's first stored sample is 0.5 scaled to full scale and rounded.
                // Any other value means the node found the quiet sound or a bank that was not
                // whole.
                if (sound->getShortSamples()[0] != (std::int16_t) std::floor (0.5f * Sampler::Sound::shortFullScale + 0.5f))
                    partial.fetch_add (1);
            }
        }
    });

    // The loop runs at least 2000 replacements and keeps going until the audio thread has made
    // 1000 starts.
    for (int generation = 0; generation < 2000 || starts.load() < 1000; ++generation)
    {
        context.setSampleBank (0, makeBank (generation));
        // Releasing only every third generation lets retired banks pile up between releases, while
        // the audio thread may still hold one.
        if (generation % 3 == 0)
            context.releaseRetired();
    }

    done = true;
    audio.join();
    // Clearing and releasing here destroys the last bank before the destruction count is checked.
    context.setSampleBank (0, nullptr);
    context.releaseRetired();

    EXPECT_GT (withSound.load(), 0);
    EXPECT_EQ (partial.load(), 0);
    EXPECT_EQ (destroyedOnAudioThread.load(), 0);
    EXPECT_GT (destroyed.load(), 1000);
}
} // namespace corvane
