/*
 * Tests the reverb impulse generator on impulses built from a ReverbWord. It checks their length,
 * that regeneration repeats bit for bit, that the two channels differ but carry equal energy, that
 * every sample is finite, the reflection and knot counts, and the T30 decay time. generate builds
 * a full impulse and t30 measures decay from backward-integrated energy. reflectionsOf draws the
 * reflection envelope alone, and onsets finds the samples where that envelope steps up.
 */
#include "Effects/Convolution/ReverbEffect.h"

#include "Effects/Convolution/EffectSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace corvane
{
namespace
{
using namespace reverbWord;

// Fills an empty buffer through the static generator, so the sample and channel counts come from
// the word alone, as the length test checks.
juce::AudioBuffer<float> generate (ReverbWord word)
{
    juce::AudioBuffer<float> impulse;
    ReverbEffect::generateImpulse (word, impulse);
    return impulse;
}

/** T30 in seconds at 44100 Hz: twice the time between the -5 dB and -35 dB
    crossings of the backward-integrated energy. */
double t30 (const juce::AudioBuffer<float>& impulse, int channel)
{
    const int n = impulse.getNumSamples();
    // remaining[i] holds the energy from sample i to the end; the extra zero slot at index n lets
    // the loop read i + 1 at the last sample.
    std::vector<double> remaining ((std::size_t) n + 1, 0.0);
    for (int i = n - 1; i >= 0; --i)
        remaining[(std::size_t) i] = remaining[(std::size_t) i + 1] + std::pow ((double) impulse.getSample (channel, i), 2.0);
    auto crossing = [&] (double db)
    {
        for (int i = 0; i < n; ++i)
            if (10.0 * std::log10 (remaining[(std::size_t) i] / remaining[0]) <= db)
                return i;
        return n;
    };
    // Example: crossings at samples 1000 and 11800 give 2 * 10800 / 44100 ≈ 0.49 s, with the 30 dB
    // span doubled to a 60 dB time.
    return 2.0 * (crossing (-35.0) - crossing (-5.0)) / 44100.0;
}

/** The reflection envelope alone, as the generator draws it after the late part. */
juce::AudioBuffer<float> reflectionsOf (int reflections, int length, std::uint64_t seed)
{
    juce::AudioBuffer<float> buffer (1, length);
    buffer.clear();
    ImpulseNoise noise { seed };
    // The single-reflection test below expects the onset between 0.005 and 0.255 of the buffer
    // length for these two values.
    ReverbEffect::generateReflections (noise, reflections, 0.005f, 0.25f, buffer);
    return buffer;
}

/** Reflection onsets: the samples where the held envelope jumps up. */
std::vector<std::pair<int, float>> onsets (const juce::AudioBuffer<float>& envelope)
{
    std::vector<std::pair<int, float>> found;
    // Starting from zero, the first nonzero sample counts as an onset, while flat or falling
    // stretches add nothing.
    float previous = 0.0f;
    for (int i = 0; i < envelope.getNumSamples(); ++i)
    {
        const float x = envelope.getSample (0, i);
        if (x > previous)
            found.emplace_back (i, x);
        previous = x;
    }
    return found;
}
} // namespace

TEST (ReverbGeneratorTest, LengthFollowsTheRoomSize)
{
    EXPECT_EQ (generate (defaultWord).getNumSamples(), 19456);
    EXPECT_EQ (generate (defaultWord).getNumChannels(), 2);
    // Room bytes 0 and 1 both give 512 samples, so the smallest sizes share one floor.
    EXPECT_EQ (generate (withByte (defaultWord, roomSizeByte, 0)).getNumSamples(), 512);
    EXPECT_EQ (generate (withByte (defaultWord, roomSizeByte, 1)).getNumSamples(), 512);
    EXPECT_EQ (generate (withByte (defaultWord, roomSizeByte, 255)).getNumSamples(), 130560);
}

TEST (ReverbGeneratorTest, RegenerationIsBitIdenticalAndTheChannelsDiffer)
{
    const auto first = generate (defaultWord);
    EXPECT_TRUE (test::bitIdentical (first, generate (defaultWord)));
    // Changing only the reflections byte to 62 must change the output, so that byte reaches the
    // generated samples.
    EXPECT_FALSE (test::bitIdentical (first, generate (withByte (defaultWord, reflectionsByte, 62))));

    int differing = 0;
    for (int i = 0; i < first.getNumSamples(); ++i)
        differing += first.getSample (0, i) != first.getSample (1, i);
    // More than half the samples must differ between left and right, so each channel gets its own
    // noise.
    EXPECT_GT (differing, first.getNumSamples() / 2);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < first.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (first.getSample (ch, i)));
}

TEST (ReverbGeneratorTest, KnotAndReflectionCountsAndTheSingleReflection)
{
    for (auto [byte, count] : { std::pair { 0, 1 }, std::pair { 63, 11 }, std::pair { 100, 26 }, std::pair { 255, 164 } })
        EXPECT_EQ (ReverbEffect::reflectionCount (byte), count) << byte;
    for (auto [room, knots] : { std::pair { 0, 2 }, std::pair { 1, 2 }, std::pair { 38, 12 }, std::pair { 255, 32 } })
        EXPECT_EQ (ReverbEffect::knotCount (room), knots) << room;

    for (std::uint64_t seed : { (std::uint64_t) 1, (std::uint64_t) 2, defaultWord })
    {
        // Reflection byte 0 maps to one reflection in the count table above. Its level must be
        // exactly 1 and its onset between floor(0.005 * 19456) = 97 and ceil(0.255 * 19456) =
        // 4962.
        const auto single = onsets (reflectionsOf (0, 19456, seed));
        ASSERT_EQ (single.size(), 1u);
        EXPECT_EQ (single[0].second, 1.0f);
        EXPECT_GE (single[0].first, (int) std::floor (0.005 * 19456));
        EXPECT_LE (single[0].first, (int) std::ceil (0.255 * 19456));
    }
}

TEST (ReverbGeneratorTest, ChannelsShareTheEnvelope)
{
    // The same envelope over independent noise: equal energy in every stretch.
    const auto impulse = generate (defaultWord);
    // Windows start at 2048, 6144, 10240 and 14336; the next start, 18432, would end at 20480,
    // past the 19456 samples, so it is skipped.
    for (int start = 2048; start + 2048 <= impulse.getNumSamples(); start += 4096)
    {
        const double left = impulse.getRMSLevel (0, start, 2048), right = impulse.getRMSLevel (1, start, 2048);
        EXPECT_NEAR (left / right, 1.0, 0.25) << start;
    }
}

TEST (ReverbGeneratorTest, DecayTimeOfTheDefaultWord)
{
    const auto impulse = generate (defaultWord);
    // The tolerance is 15% of 0.49 s, about ±0.074 s.
    EXPECT_NEAR (t30 (impulse, 0), 0.49, 0.15 * 0.49);
    EXPECT_NEAR (t30 (impulse, 1), 0.49, 0.15 * 0.49);
}

TEST (ReverbGeneratorTest, DecayTimeGrowsWithTheRoomAndFallsWithTheDecayShape)
{
    struct Row
    {
        int byte, value;
        double seconds;
    };
    const std::vector<std::vector<Row>> series {
        { { roomSizeByte, 20, 0.31 }, { roomSizeByte, 38, 0.49 }, { roomSizeByte, 80, 1.2 }, { roomSizeByte, 100, 1.4 } },
        { { decayShapeByte, 100, 0.25 }, { decayShapeByte, 48, 0.49 }, { decayShapeByte, 0, 0.64 } },
    };
    for (const auto& rows : series)
    {
        // The rows are ordered so T30 must rise row by row, which is why the decay-shape values
        // run downward. previous starts at 0, so the first row is checked only against its own
        // target.
        double previous = 0.0;
        for (const auto& row : rows)
        {
            const double measured = t30 (generate (withByte (defaultWord, row.byte, row.value)), 0);
            EXPECT_NEAR (measured, row.seconds, 0.15 * row.seconds) << "byte " << row.byte << " = " << row.value;
            EXPECT_GT (measured, previous) << "byte " << row.byte << " = " << row.value;
            previous = measured;
        }
    }
}
} // namespace corvane
