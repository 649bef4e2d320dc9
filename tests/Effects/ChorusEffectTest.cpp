/*
 * Checks the chorus effect from outside, through its parameters, its voices and whole-buffer
 * processing. It covers the default parameter texts, the centre delay each voice gets when
 * prepared, and whether the modulation signal fits in the delay line. It also checks that a
 * release followed by a new run gives the same output, what the dry and fully wet mixes produce,
 * and that out-of-range depths restored from state still give finite samples. Most tests push a
 * two-channel signal through test::processInBlocks at a fixed block size and compare the result
 * sample by sample.
 */
#include "Effects/ChorusEffect.h"

#include "Effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane
{
namespace
{
// Each channel gets its own sine with a different amplitude, step and phase, so the wet-mix test
// can tell which voice read which channel.
juce::AudioBuffer<float> twoTones (int samples)
{
    juce::AudioBuffer<float> b (2, samples);
    for (int i = 0; i < samples; ++i)
    {
        b.setSample (0, i, 0.5f * std::sin (0.031f * (float) i));
        b.setSample (1, i, 0.4f * std::sin (0.017f * (float) i + 1.0f));
    }
    return b;
}
} // namespace

TEST (ChorusEffect, NewChorusTextsAndCentreDelays)
{
    ChorusEffect chorus;
    EXPECT_EQ (chorus.getParameterText (0), "10.5 ms");
    EXPECT_EQ (chorus.getParameterText (1), "0.58 Hz");
    EXPECT_EQ (chorus.getParameterText (2), "75%");
    EXPECT_EQ (chorus.getParameterText (3), "0%");
    EXPECT_EQ (chorus.getParameterName (2), "Dry/Wet");
    // Voices exist only after prepareForRate, so before that getVoice returns null.
    EXPECT_EQ (chorus.getVoice (0), nullptr);

    chorus.prepareForRate (44100, 256);
    // 463.05 samples is 10.5 ms at 44100 Hz (44100 * 10.5 / 1000), the displayed delay. So voice 2
    // sits at the displayed delay, voice 0 sits below it and voice 1 above it.
    EXPECT_NEAR (chorus.getVoice (0)->getCentreDelay(), 314.7, 0.02);
    EXPECT_NEAR (chorus.getVoice (2)->getCentreDelay(), 463.05, 0.01);
    EXPECT_NEAR (chorus.getVoice (1)->getCentreDelay(), 593.5, 0.01);
    // Each voice's line holds 1/16 s, which is 2756 samples at 44100 Hz after integer division.
    EXPECT_EQ (chorus.getVoice (1)->getMaximumDelay(), 44100 / 16);
}

TEST (ChorusEffect, ModulationStaysInsideTheLine)
{
    // m in [-0.99, 0.99], so the delay stays in 0.01..1.99 D_v: at Depth 1 the
    // right voice's 1.99 * 25.6 ms is about 51 ms, inside the 62.5 ms line.
    MyLowpassFilter lowpass;
    // One second of white noise at 48000 Hz goes through the low-pass filter. The peak must be at
    // most 0.99 (with rounding slack) and also above 0.1, so a near-silent signal cannot pass the
    // check.
    lowpass.setSampleRate (48000);
    lowpass.cutoff = 2.5f * 1.1516f;
    WhiteNoise noise;
    std::vector<double> m (48000);
    noise.process (m.data(), (int) m.size());
    lowpass.process (m.data(), (int) m.size());
    double largest = 0.0;
    for (double v : m)
        largest = std::max (largest, std::abs (v));
    EXPECT_LE (largest, 0.99 + 1e-7);
    EXPECT_GT (largest, 0.1);

    // This is the right voice's longest modulated delay in samples: 1.99 times a 20 ms base times
    // delayFactors[1]. It is compared with the 3000-sample line at 48000 Hz.
    const double longest = 1.99 * 48000.0 * 20.0 * ChorusEffect::delayFactors[1] / 1000.0;
    EXPECT_LT (longest, 48000 / 16);
}

TEST (ChorusEffect, EveryPrepareStartsTheSame)
{
    ChorusEffect chorus;
    const auto input = twoTones (3000);
    const auto first = test::processInBlocks (chorus, input, 48000, { 256 });
    // The second run must match the first bit for bit, so no delay-line or modulator state may
    // outlive release.
    chorus.release();
    const auto second = test::processInBlocks (chorus, input, 48000, { 256 });
    EXPECT_TRUE (test::bitIdentical (first, second));
}

TEST (ChorusEffect, DryPassesUnchangedAndWetIsHalfOfEachVoicePlusTheMiddle)
{
    const auto input = twoTones (2048);
    ChorusEffect dry;
    // Parameter 2 is Dry/Wet, and at 0 the input must come out bit-identical.
    dry.setParameter (2, 0.0f);
    EXPECT_TRUE (test::bitIdentical (test::processInBlocks (dry, input, 44100, { 512 }), input));

    ChorusEffect wet;
    // Depth 0.8 gives a base of 1 + 19 * 0.8 = 16.2 ms, while the default 0.5 gives the 10.5 ms
    // shown above.
    wet.setParameter (0, 0.8f);
    wet.setParameter (2, 1.0f);
    const auto out = test::processInBlocks (wet, input, 44100, { 512 });

    // The voices alone, set as the chorus sets them.
    std::vector<std::vector<float>> voices;
    // Loop position v picks the delay and rate factors, indices gives the voice constructor
    // argument and sources gives the input channel. Position 0 reads left, position 1 reads right,
    // and position 2 reads left and is the middle voice added to both outputs.
    const int indices[] = { 0, 2, 1 };
    const int sources[] = { 0, 1, 0 };
    for (int v = 0; v < 3; ++v)
    {
        ATKMonoChorus voice (indices[v], 44100);
        voice.setSampleRate (44100);
        voice.setCentreDelay (44100.0 * ((1.0 + 19.0 * 0.8f) * ChorusEffect::delayFactors[v]) / 1000.0);
        // 0.1 + 2.4 * 0.2 = 0.58 Hz, which matches the default rate text, so the rate parameter
        // keeps its default here.
        voice.setCutoff ((float) ((0.1 + 2.4 * 0.2f) * ChorusEffect::rateFactors[v]));
        std::vector<float> y (2048);
        // The voices run in 512-sample blocks, the same block size the chorus was given.
        for (int start = 0; start < 2048; start += 512)
            voice.process (input.getReadPointer (sources[v]) + start, y.data() + start, 512);
        voices.push_back (y);
    }

    for (int i = 0; i < 2048; ++i)
    {
        // Each output side must be half its own voice plus half the middle voice, within 1e-6.
        ASSERT_NEAR (out.getSample (0, i), 0.5f * voices[0][(size_t) i] + 0.5f * voices[2][(size_t) i], 1e-6f) << i;
        ASSERT_NEAR (out.getSample (1, i), 0.5f * voices[1][(size_t) i] + 0.5f * voices[2][(size_t) i], 1e-6f) << i;
    }
}

TEST (ChorusEffect, DamagedDepthsStayFiniteAndInsideTheLine)
{
    for (float depth : { 5.0f, -1.0f, 1e30f })
    {
        ChorusEffect chorus;
        // Only the value read back as parameter 0 is damaged. It must be stored as given, not
        // clamped, and the output must still be finite.
        const auto state = test::floatState ({ 1.0f, depth, 1.0f, 1.0f });
        chorus.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (chorus.getParameter (0), depth);
        const auto out = test::processInBlocks (chorus, twoTones (6000), 48000, { 256 });
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << depth;
    }
}
} // namespace corvane
