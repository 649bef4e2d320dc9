/*
 * Checks the two gain stages. SmoothedGain takes a target and a starting value, glides between
 * them with a one-pole coefficient and can cross-fade two buffers. PeakFollower tracks a signal's
 * magnitude with separate rise and fall coefficients. The checks cover the glide's shape,
 * continuity across any block cut, the refusal of non-finite targets, how mix maps mono sources
 * and rejects mismatched lengths, and the absence of allocation.
 */
#include "Engine/ConstantSignal.h"
#include "Engine/Dsp/PeakFollower.h"
#include "Engine/Dsp/SmoothedGain.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvane
{
namespace
{
using test::constantSignal;

/** The one-pole coefficient that reaches 1 % of a step after ms milliseconds. */
double decayCoefficient (double sampleRate, double ms)
{
    // Solves a^n = 0.01 with n = sampleRate * ms / 1000. At 44100 Hz and 5 ms, n = 220.5, which
    // gives a ≈ 0.9793.
    return std::exp (std::log (0.01) / (sampleRate * ms * 0.001));
}
} // namespace

TEST (SmoothedGain, FirstStepIsOneMinusTheTenHertzCoefficient)
{
    // This is the one-pole coefficient for 10 Hz at 44.1 kHz, about 0.998576, so the first step is
    // about 0.00142.
    const double a = std::exp (-2.0 * juce::MathConstants<double>::pi * 10.0 / 44100.0);
    EXPECT_NEAR (SmoothedGain::glideCoefficient(), a, 1.0e-7);

    SmoothedGain gain (1.0f, 0.0f);
    auto buffer = constantSignal (1, 1, 1.0f);
    gain.apply (buffer);
    // Going from 0 toward 1, the first sample moves by (1 - a) of the distance, times the unit
    // input.
    EXPECT_NEAR (buffer.getSample (0, 0), 1.0 - a, 1.0e-6);
    EXPECT_NEAR (buffer.getSample (0, 0), 0.0014, 0.0001);
}

TEST (SmoothedGain, GlidesMonotonicallyThenSnapsToTheTarget)
{
    SmoothedGain gain (0.5f, 0.0f);
    auto buffer = constantSignal (1, 8192, 1.0f);
    gain.apply (buffer);

    int snappedAt = -1;
    for (int s = 1; s < buffer.getNumSamples(); ++s)
    {
        ASSERT_GE (buffer.getSample (0, s), buffer.getSample (0, s - 1)) << s;
        // snappedAt records the first sample that equals the target exactly.
        if (snappedAt < 0 && buffer.getSample (0, s) == 0.5f)
            snappedAt = s;
    }
    // ln(0.001 / 0.5) / ln(a): the glide needs about 4400 samples to come within 0.001.
    const int expected = (int) std::ceil (std::log (0.001 / 0.5) / std::log (SmoothedGain::glideCoefficient()));
    EXPECT_NEAR (snappedAt, expected, 2);
    // Just before the snap, the value is within 0.001 of the target but still below it.
    EXPECT_LT (buffer.getSample (0, snappedAt - 1), 0.5f);
    EXPECT_GT (buffer.getSample (0, snappedAt - 1), 0.499f);
    for (int s = snappedAt; s < buffer.getNumSamples(); ++s)
        ASSERT_EQ (buffer.getSample (0, s), 0.5f);
}

TEST (SmoothedGain, LeftAndRightAreEqualDuringAGlide)
{
    SmoothedGain gain (1.0f, 0.0f);
    auto buffer = constantSignal (2, 512, 1.0f);
    gain.apply (buffer);
    for (int s = 0; s < 512; ++s)
        ASSERT_EQ (buffer.getSample (0, s), buffer.getSample (1, s)) << s;
    // The gain has risen over the block, so equal channels here show a glide in progress rather
    // than two constant values.
    EXPECT_GT (buffer.getSample (0, 511), buffer.getSample (0, 0));

    // mix must also apply the same per-sample gain to both channels.
    SmoothedGain mixer (1.0f, 0.0f);
    const auto a = constantSignal (2, 512, 1.0f);
    const auto b = constantSignal (2, 512, 0.0f);
    juce::AudioBuffer<float> out (2, 512);
    ASSERT_TRUE (mixer.mix (out, a, b));
    for (int s = 0; s < 512; ++s)
        ASSERT_EQ (out.getSample (0, s), out.getSample (1, s)) << s;
}

TEST (SmoothedGain, TheGlideDoesNotDependOnHowTheBlocksAreCut)
{
    SmoothedGain whole (0.8f, 0.1f);
    auto reference = constantSignal (2, 3000, 1.0f);
    whole.apply (reference);

    SmoothedGain pieces (0.8f, 0.1f);
    juce::Random random (42);
    int done = 0;
    while (done < 3000)
    {
        // Block lengths are random from 1 to 300 and clipped to what remains; seed 42 keeps the
        // cut repeatable.
        const int n = std::min (3000 - done, 1 + random.nextInt (300));
        auto part = constantSignal (2, n, 1.0f);
        pieces.apply (part);
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < n; ++s)
                ASSERT_EQ (part.getSample (c, s), reference.getSample (c, done + s)) << done + s;
        done += n;
    }
}

TEST (SmoothedGain, NewTargetsGlideFromWhereTheValueIsAndNonFiniteOnesAreRefused)
{
    // Start and target are both 1, so the gain is steady and the 2.0 input passes through
    // unchanged.
    SmoothedGain gain (1.0f, 1.0f);
    auto steady = constantSignal (1, 16, 2.0f);
    gain.apply (steady);
    EXPECT_EQ (steady.getSample (0, 15), 2.0f);

    EXPECT_FALSE (gain.setTarget (std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE (gain.setTarget (std::numeric_limits<float>::infinity()));
    // A refused target leaves the previous target in place.
    EXPECT_EQ (gain.getTarget(), 1.0f);

    ASSERT_TRUE (gain.setTarget (0.0f));
    auto falling = constantSignal (1, 4, 1.0f);
    gain.apply (falling);
    const float a = SmoothedGain::glideCoefficient();
    // Going from 1 toward 0, each sample multiplies the value by a, so the first output is a and
    // the fourth is a^4.
    EXPECT_NEAR (falling.getSample (0, 0), a, 1.0e-6f);
    EXPECT_NEAR (falling.getSample (0, 3), std::pow (a, 4.0f), 1.0e-6f);
    EXPECT_TRUE (std::isfinite (gain.getCurrentValue()));
}

TEST (SmoothedGain, MixWeighsTheSourcesAndMapsChannels)
{
    // After the glide has settled, the mix is exactly v * A + (1 - v) * B.
    struct Case
    {
        const char* what;
        float v;
        int channelsA, channelsB;
    };
    const std::vector<Case> cases = {
        { "all A", 1.0f, 2, 2 },
        { "all B", 0.0f, 2, 2 },
        { "a quarter of A", 0.25f, 2, 2 },
        { "mono A feeds both outputs", 0.5f, 1, 2 },
        { "mono B feeds both outputs", 0.5f, 2, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Start equals target, so there is no glide and every sample already carries the settled
        // mix.
        SmoothedGain mix (c.v, c.v);
        juce::AudioBuffer<float> a (c.channelsA, 8), b (c.channelsB, 8), out (2, 8);
        for (int ch = 0; ch < c.channelsA; ++ch)
            juce::FloatVectorOperations::fill (a.getWritePointer (ch), 10.0f * (float) (ch + 1), 8);
        for (int ch = 0; ch < c.channelsB; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), 1000.0f * (float) (ch + 1), 8);
        ASSERT_TRUE (mix.mix (out, a, b));
        for (int ch = 0; ch < 2; ++ch)
        {
            // ch % channels sends a mono source's only channel to both outputs. For example, with
            // v = 0.5, mono A and ch = 1, the result is 0.5 * 10 + 0.5 * 2000 = 1005.
            const float x = 10.0f * (float) (ch % c.channelsA + 1);
            const float y = 1000.0f * (float) (ch % c.channelsB + 1);
            EXPECT_FLOAT_EQ (out.getSample (ch, 7), c.v * x + (1.0f - c.v) * y) << ch;
        }
    }

    SmoothedGain mix (0.5f);
    auto a = constantSignal (2, 8, 1.0f);
    auto b = constantSignal (2, 9, 1.0f);
    auto out = constantSignal (2, 8, 3.0f);
    // B has 9 samples against 8, so mix refuses and writes nothing.
    EXPECT_FALSE (mix.mix (out, a, b));
    EXPECT_EQ (out.getSample (0, 0), 3.0f); // untouched
}

TEST (SmoothedGain, DoesNotAllocate)
{
    SmoothedGain gain (1.0f, 0.0f);
    auto buffer = constantSignal (2, 256, 1.0f);
    auto other = constantSignal (2, 256, 1.0f);
    juce::AudioBuffer<float> out (2, 256);
    // The counter starts after every buffer exists, so only allocations inside the loop are
    // counted.
    test::AllocationCounter counter;
    for (int i = 0; i < 50; ++i)
    {
        // The target cycles through 0, 0.5 and 1, so a new glide starts on each pass.
        gain.setTarget ((float) (i % 3) * 0.5f);
        gain.apply (buffer);
        gain.mix (out, buffer, other);
    }
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST (PeakFollower, RisesInAboutFiveAndFallsInAboutTwoHundredMilliseconds)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        PeakFollower follower;
        follower.setCoefficients (decayCoefficient (rate, 5.0), decayCoefficient (rate, 200.0));

        auto samplesTo = [&] (float value, auto reached) {
            int n = 0;
            // Samples go in one at a time, capped at ten seconds' worth, so a follower that never
            // reaches the level still ends the loop.
            while (! reached (follower.process (&value, 1)) && n < 10 * (int) rate)
                ++n;
            // n counts the samples that missed, so n + 1 includes the sample that reached the
            // level.
            return (double) (n + 1) * 1000.0 / rate; // milliseconds
        };

        // A full-scale step of alternating sign: the follower sees its magnitude.
        const double rise = samplesTo (-1.0f, [] (float level) { return level >= 0.99f; });
        EXPECT_NEAR (rise, 5.0, 0.1);
        // The level after the rise is where the fall starts.
        const float top = (float) follower.level;
        EXPECT_LE (top, 1.0f);

        const double fall = samplesTo (0.0f, [] (float level) { return level <= 0.01f; });
        // Falling from about 1 to 0.01 is the 1% decay the 200 ms coefficient was built for.
        EXPECT_NEAR (fall, 200.0, 0.5);
    }
}

TEST (PeakFollower, FollowsBlocksAndKeepsItsLevelBetweenThem)
{
    PeakFollower whole, pieces;
    whole.setCoefficients (0.9, 0.999);
    pieces.setCoefficients (0.9, 0.999);
    std::vector<float> signal (1000);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = std::sin ((float) i * 0.05f) * (i < 500 ? 1.0f : 0.1f);

    const float all = whole.process (signal.data(), 1000);
    float last = 0.0f;
    for (int start = 0; start < 1000; start += 100)
        last = pieces.process (signal.data() + start, 100);
    // The level carries across calls, and process returns the level after its last sample, so ten
    // 100-sample blocks end where one 1000-sample call does.
    EXPECT_EQ (all, last);
    EXPECT_GT (all, 0.1f); // still falling from the loud half
    EXPECT_EQ (pieces.process (signal.data(), 0), last); // no samples: the level stays
}
} // namespace corvane
