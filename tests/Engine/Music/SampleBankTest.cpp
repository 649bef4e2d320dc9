/*
 * Tests Sampler::Sound's field defaults and its key, velocity and channel matching, then
 * SampleBank's search for the sound to play for a note and velocity. Every sound comes from
 * soundFor, which builds a one-sample ShortTestSound and sets only its four range fields, so cases
 * differ in nothing else.
 */
#include "Engine/Music/SampleBank.h"

#include "Engine/TestSounds.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
    Sampler::Sound::Ptr soundFor (int lowKey, int highKey, int lowVelocity, int highVelocity)
    {
        auto sound = new test::ShortTestSound ({ 0.1f });
        sound->lowKey = lowKey;
        sound->highKey = highKey;
        sound->lowVelocity = lowVelocity;
        sound->highVelocity = highVelocity;
        return sound;
    }
} // namespace

TEST (SamplerSound, FieldDefaults)
{
    test::ShortTestSound sound ({});
    EXPECT_EQ (sound.sampleRate, 44100.0);
    EXPECT_EQ (sound.tuneCents, 0);
    EXPECT_EQ (sound.loopEnd, 0);
    EXPECT_FLOAT_EQ (sound.envelope.total, 1.115f);
    // Calling the base-class versions checks Sound's own answers, which are null, rather than
    // whatever the test sound supplies.
    EXPECT_EQ (sound.Sampler::Sound::getChannelData (0), nullptr);
    EXPECT_EQ (sound.Sampler::Sound::getShortSamples(), nullptr);
}

TEST (SamplerSound, AppliesToItsKeyAndVelocityRanges)
{
    struct Case
    {
        const char* name;
        int lowKey, highKey, lowVelocity, highVelocity;
        int note, velocity;
        bool applies;
    };

    // As the cases show, a velocity range of 0 to 0 takes any velocity, a high velocity of 127 or
    // more leaves the top open so 200 and 500 pass, key bounds are inclusive at both ends, and a
    // low key above the high key matches no note.
    const Case cases[] = {
        { "any velocity, 0 included", 40, 50, 0, 0, 45, 0, true },
        { "any velocity, 127", 40, 50, 0, 0, 45, 127, true },
        { "open top takes 200", 40, 50, 1, 127, 45, 200, true },
        { "open top refuses 0", 40, 50, 1, 127, 45, 0, false },
        { "closed range, inside", 40, 50, 30, 90, 45, 90, true },
        { "closed range, above", 40, 50, 30, 90, 45, 91, false },
        { "closed range, below", 40, 50, 30, 90, 45, 29, false },
        { "above 127 leaves the top open", 40, 50, 30, 130, 45, 500, true },
        { "key range, lowest", 40, 50, 0, 0, 40, 64, true },
        { "key range, highest", 40, 50, 0, 0, 50, 64, true },
        { "key range, above", 40, 50, 0, 0, 51, 64, false },
        { "low key above high key", 50, 40, 0, 0, 45, 64, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (soundFor (c.lowKey, c.highKey, c.lowVelocity, c.highVelocity)->appliesTo (c.note, c.velocity), c.applies) << c.name;

    // Channel 0 answers every channel, as channel 9 shows; once channel is set to 3 only channel 3
    // is answered.
    auto sound = soundFor (0, 127, 0, 0);
    EXPECT_TRUE (sound->appliesToChannel (9));
    sound->channel = 3;
    EXPECT_TRUE (sound->appliesToChannel (3));
    EXPECT_FALSE (sound->appliesToChannel (4));
}

TEST (SampleBank, FindsTheLastAddedSoundThatApplies)
{
    const auto first = soundFor (40, 60, 0, 0);
    const auto second = soundFor (40, 60, 0, 0);
    const auto soft = soundFor (40, 60, 1, 50);
    auto bank = test::bankOf ({ first, second, soft });
    // A null sound is not stored, so the bank keeps its three sounds.
    bank->addSound (nullptr);

    EXPECT_EQ (bank->sounds.size(), 3u);
    // findSound takes the note, then the velocity. At velocity 40 the last added sound, soft,
    // applies and wins; at 100 soft refuses, and the result is second rather than first, so the
    // search runs from the newest sound back.
    EXPECT_EQ (bank->findSound (50, 40), soft);
    EXPECT_EQ (bank->findSound (50, 100), second);
    EXPECT_EQ (bank->findSound (61, 100), nullptr);

    // The channel takes no part.
    second->channel = 5;
    EXPECT_EQ (bank->findSound (50, 100), second);

    EXPECT_EQ (bank->level, 1.0f);
    EXPECT_TRUE (bank->encodedAudio.isEmpty());
    EXPECT_TRUE (bank->grooves.empty());
}
} // namespace corvane
