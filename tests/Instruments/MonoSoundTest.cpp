/*
 * Checks that MonoSound turns float audio into 16-bit samples. setFromFloats scales the loudest
 * finite sample to 32700 and turns NaN and infinity into zero. readFrom takes the first channel of
 * a reader, scales by 32700 and saturates. Also checks half-up rounding, saturation in applyGain,
 * and that getNumSamples never exceeds the samples held.
 */
#include "Instruments/MonoSound.h"

#include "Instruments/InMemoryWav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace corvane
{

TEST (MonoSound, EdgeCases)
{
    MonoSound sound;
    const std::vector<float> quiet { 0.1f, -0.25f, 0.05f };
    sound.setFromFloats (quiet.data(), 3);
    EXPECT_EQ (sound.samples[1], -32700) << "the loudest value, negative, becomes -32700";
    // For example, 0.1 / 0.25 × 32700 = 13080.
    EXPECT_EQ (sound.samples[0], (std::int16_t) std::floor (0.1f / 0.25f * 32700.0f + 0.5f));
    EXPECT_EQ (sound.getNumSamples(), 3);
    EXPECT_EQ (sound.getPeak(), 32700.0f);
    EXPECT_EQ (sound.getNumChannels(), 1);
    // The sound offers its data only as 16-bit samples, not as float channels.
    EXPECT_EQ (sound.getChannelData (0), nullptr);
    EXPECT_EQ (sound.getShortSamples(), sound.samples.data());

    const std::vector<float> zeros (5, 0.0f);
    sound.setFromFloats (zeros.data(), 5);
    // All-zero input stays at zero rather than being scaled by a zero peak.
    EXPECT_EQ (sound.samples, std::vector<std::int16_t> (5, 0));

    const std::vector<float> broken { std::numeric_limits<float>::quiet_NaN(), 0.5f, std::numeric_limits<float>::infinity() };
    sound.setFromFloats (broken.data(), 3);
    // With NaN and infinity zeroed, 0.5 becomes the peak and is scaled to 32700.
    EXPECT_EQ (sound.samples, (std::vector<std::int16_t> { 0, 32700, 0 }));

    // Gains round half up and saturate instead of wrapping.
    sound.samples = { 100, -100, 30000, -30000, 3 };
    sound.numSamples = 5;
    sound.applyGain (1.5f);
    // 30000 × 1.5 = 45000 clips to 32767, -45000 clips to -32768, and 3 × 1.5 = 4.5 rounds up to
    // 5.
    EXPECT_EQ (sound.samples, (std::vector<std::int16_t> { 150, -150, 32767, -32768, 5 }));

    // The sample count never claims more than the samples held.
    sound.numSamples = 1000;
    EXPECT_EQ (sound.getNumSamples(), 5);
}

TEST (MonoSound, ReadsTheFirstChannelOfAReaderAndSaturates)
{
    juce::AudioBuffer<float> audio (2, 6);
    const float left[] = { 0.0f, 0.5f, -0.5f, 1.0f, 1.5f, -1.5f };
    for (int i = 0; i < 6; ++i)
    {
        audio.setSample (0, i, left[i]);
        audio.setSample (1, i, 0.25f);
    }

    juce::MemoryBlock storage;
    auto reader = test::wavReaderOf (audio, storage);
    ASSERT_NE (reader, nullptr);

    MonoSound sound;
    // Reads five samples starting at sample 1. These are multiplied by 32700 without normalising:
    // 1.5 gives 49050, which clips to 32767. The second channel is ignored.
    ASSERT_TRUE (sound.readFrom (*reader, 1, 5));
    EXPECT_EQ (sound.numSamples, 5);
    EXPECT_EQ (sound.samples, (std::vector<std::int16_t> { 16350, -16350, 32700, 32767, -32768 }));

    // A negative start is refused and leaves the earlier samples and count in place.
    EXPECT_FALSE (sound.readFrom (*reader, -1, 2));
    EXPECT_EQ (sound.numSamples, 5);
}
} // namespace corvane
