/*
 * Checks FlangerEffect through its parameter texts, the values its derive() reports, its sweep
 * phase and its saved state, feeding it impulses and sines through the shared test helpers. Most
 * expected samples come from derive() at 44100 Hz, so the tests follow that computation rather
 * than repeating its constants, apart from the 125-sample delay and the 16-byte state.
 */
#include "Effects/FlangerEffect.h"

#include "Effects/EffectTestSupport.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
// Builds a stereo buffer with one unit sample at index 0 in each channel and silence after it, so
// every later nonzero sample must be an echo of that one sample.
juce::AudioBuffer<float> impulse (int samples)
{
    juce::AudioBuffer<float> in (2, samples);
    in.clear();
    in.setSample (0, 0, 1.0f);
    in.setSample (1, 0, 1.0f);
    return in;
}
} // namespace

TEST (FlangerEffect, NewFlangerTexts)
{
    FlangerEffect flanger;
    EXPECT_EQ (flanger.getParameterText (0), "12.6 s");
    EXPECT_EQ (flanger.getParameterText (2), "47%");
    EXPECT_EQ (flanger.getParameterText (1), "2.8 ms");
    EXPECT_EQ (flanger.getParameterName (4), "min delay");
    // The delay text reads the same before and after a rate is set, so it does not depend on
    // preparing.
    flanger.prepareForRate (44100, 256);
    EXPECT_EQ (flanger.getParameterText (1), "2.8 ms");
    EXPECT_NEAR (flanger.getParameter (3), 0.5f, 1e-6f);
}

TEST (FlangerEffect, StoppedSweepReturnsTheImpulseInvertedAfterTheWholeDelay)
{
    FlangerEffect flanger;
    // A rate value of 0.01 stops the sweep, and the dash text shows it; with no sweep the delay
    // holds still at its longest.
    flanger.setParameter (0, 0.01f);
    EXPECT_EQ (flanger.getParameterText (0), "-");
    const auto d = flanger.derive (44100);
    // The longest delay is the minimum delay plus the sweep depth, truncated to whole samples;
    // with the default depth at 44100 Hz that is 125.
    const int delay = (int) (d.minimumDelay + d.sweepDepth);
    ASSERT_EQ (delay, 125);

    // With blocks of 128 the first echo at 125 lands in the first block and its recirculation at
    // 251 in the second, so the delay line is read across a block boundary.
    const auto out = test::processInBlocks (flanger, impulse (400), 44100, { 128 });
    EXPECT_FLOAT_EQ (out.getSample (0, 0), d.dry);
    for (int i = 1; i < delay; ++i)
        ASSERT_EQ (out.getSample (0, i), 0.0f) << i;
    // The echo is inverted and scaled by the wet gain, the same on both channels.
    EXPECT_FLOAT_EQ (out.getSample (0, delay), -d.wet);
    EXPECT_FLOAT_EQ (out.getSample (1, delay), -d.wet);
    // The echo comes round again through the (negative) feedback.
    EXPECT_FLOAT_EQ (out.getSample (0, 2 * delay + 1), -d.wet * d.feedback);
}

TEST (FlangerEffect, MixZeroPassesAndMixOneIsOnlyTheWetSignal)
{
    // Mix 0 must give the sine back bit for bit, so the dry path adds no filtering or rounding.
    const auto in = test::stereoOf (test::sine (0.5, 300.0, 44100, 5000));
    FlangerEffect dry;
    dry.setParameter (2, 0.0f);
    EXPECT_TRUE (test::bitIdentical (test::processInBlocks (dry, in, 44100, { 256 }), in));

    FlangerEffect wet;
    // With the sweep stopped and full mix, sample 0 is silent and the echo at 125 is exactly -1,
    // so the wet gain at mix 1 is 1.
    wet.setParameter (0, 0.01f);
    wet.setParameter (2, 1.0f);
    const auto out = test::processInBlocks (wet, impulse (300), 44100, { 256 });
    EXPECT_EQ (out.getSample (0, 0), 0.0f);
    EXPECT_EQ (out.getSample (0, 125), -1.0f);
}

TEST (FlangerEffect, OnlyFeedbackRestartsTheSweep)
{
    FlangerEffect flanger;
    const auto in = test::stereoOf (test::sine (0.1, 200.0, 44100, 4410));
    // A tenth of a second in blocks of 441 moves the phase away from its start, so a restart can
    // be told apart from an ordinary step.
    test::processInBlocks (flanger, in, 44100, { 441 });
    const float running = flanger.getPhase();
    ASSERT_NE (running, 0.0f);

    const auto d = flanger.derive (44100);
    // Writing indices 0, 1, 2 and 4 back with their own values must leave the sweep running: one
    // sample later the phase has moved by exactly one increment.
    for (int index : { 0, 1, 2, 4 })
    {
        const float before = flanger.getPhase();
        flanger.setParameter (index, flanger.getParameter (index));
        test::processInBlocks (flanger, test::stereoOf ({ 0.0f }), 44100, { 1 });
        EXPECT_NEAR (flanger.getPhase(), before + d.increment, 1e-6f) << index;
    }

    // Writing index 3 sends the phase back, so one sample later it equals a single increment; the
    // increment derived before still fits, so index 3 leaves the sweep speed unchanged.
    flanger.setParameter (3, 0.2f);
    test::processInBlocks (flanger, test::stereoOf ({ 0.0f }), 44100, { 1 });
    EXPECT_FLOAT_EQ (flanger.getPhase(), d.increment);
}

TEST (FlangerEffect, StateRestoresRateDepthAndMixOnly)
{
    FlangerEffect flanger;
    // Indices 3 and 4 are set first so the test can show that the restore leaves them as they
    // were.
    flanger.setParameter (3, 0.9f);
    flanger.setParameter (4, 0.3f);
    // Four floats of 4 bytes: a leading 1.0 that the state reader accepts, then values for indices
    // 0, 1 and 2.
    const auto state = test::floatState ({ 1.0f, 0.2f, 0.4f, 0.6f });
    ASSERT_EQ (state.getSize(), 16u);
    flanger.setStateInformation (state.getData(), 16);
    EXPECT_FLOAT_EQ (flanger.getParameter (0), 0.2f);
    EXPECT_FLOAT_EQ (flanger.getParameter (1), 0.4f);
    EXPECT_FLOAT_EQ (flanger.getParameter (2), 0.6f);
    EXPECT_NEAR (flanger.getParameter (3), 0.9f, 1e-6f);
    EXPECT_EQ (flanger.getParameter (4), 0.3f);

    juce::MemoryBlock saved;
    flanger.getStateInformation (saved);
    EXPECT_EQ (saved.getSize(), 16u);
}

TEST (FlangerEffect, DamagedValuesStayFiniteAndInsideTheRings)
{
    // Each pair puts an out-of-range rate, depth or both into the state; the output must stay
    // finite and the phase must stay within (-1, 1].
    const std::pair<float, float> damaged[] = { { 100.0f, 0.5f }, { 0.5f, 5.0f }, { 0.5f, 1e20f }, { 100.0f, 1e20f } };
    for (const auto& [rate, depth] : damaged)
    {
        FlangerEffect flanger;
        const auto state = test::floatState ({ 1.0f, rate, depth, 0.5f });
        flanger.setStateInformation (state.getData(), (int) state.getSize());
        const auto out = test::processInBlocks (flanger, test::stereoOf (test::sine (0.5, 300.0, 44100, 5000)), 44100, { 256 });
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (0, i))) << rate << " " << depth;
        EXPECT_GT (flanger.getPhase(), -1.0f);
        EXPECT_LE (flanger.getPhase(), 1.0f);
    }
}
} // namespace corvane
