/*
 * Tests DelayEffect: its default texts, the delay lines sized by prepareForRate, FixedDelayLine's
 * range check, parameter layouts and saved state. It also covers impulse responses at full wet,
 * dry pass-through without echoes, the one-sample minimum delay, and how refused values are kept
 * out and logged. impulseResponse puts a unit impulse into both channels at 48 kHz and runs it
 * through processInBlocks.
 */
#include "Effects/DelayEffect.h"

#include "Effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane
{
namespace
{
/** The response of a delay at 48 kHz to an impulse in both channels. */
juce::AudioBuffer<float> impulseResponse (DelayEffect& delay, int samples)
{
    juce::AudioBuffer<float> in (2, samples);
    in.clear();
    in.setSample (0, 0, 1.0f);
    in.setSample (1, 0, 1.0f);
    // With 1000-sample blocks each echo comes out in a later call than the impulse, so the delay
    // must carry its line across blocks.
    return test::processInBlocks (delay, in, 48000, { 1000 });
}
} // namespace

TEST (DelayEffect, NewDelayTextsLinesAndLayout)
{
    DelayEffect delay;
    EXPECT_EQ (delay.getParameterText (0), "500 ms");
    EXPECT_EQ (delay.getParameterText (1), "25%");
    EXPECT_EQ (delay.getParameterText (2), "100%");
    EXPECT_EQ (delay.getParameterText (3), "0%");
    EXPECT_EQ (delay.getParameterName (3), "Slapback");

    delay.prepareForRate (48000, 256);
    ASSERT_NE (delay.getLine (1), nullptr);
    // At 48 kHz the first line holds 48100 samples, and the second line's delay of 24000 samples
    // matches the 500 ms default.
    EXPECT_EQ (delay.getLine (0)->getSize(), 48100);
    EXPECT_EQ (delay.getLine (1)->getDelay(), 24000);
    EXPECT_EQ (delay.getLine (0)->getBlend(), 1.0);

    FixedDelayLine line (48100);
    EXPECT_NO_THROW (line.setDelay (48099));
    // A delay equal to the line size throws std::out_of_range; the largest delay accepted is the
    // size minus one.
    EXPECT_THROW (line.setDelay (48100), std::out_of_range);

    std::vector<int> three, four;
    delay.getParameterLayout (3, three);
    delay.getParameterLayout (4, four);
    // Both layouts list parameter indices 0, 1, 3, 2 in that order with -2 entries between; for 4,
    // one more -2 sits between 1 and 3.
    EXPECT_EQ (three, (std::vector<int> { 0, -2, 1, 3, -2, 2 }));
    EXPECT_EQ (four, (std::vector<int> { 0, -2, 1, -2, 3, -2, 2 }));

    juce::MemoryBlock state;
    delay.getStateInformation (state);
    // Five floats: a leading 1.0, then the four parameter values 0.5, 0.25, 1.0 and 0.0 in index
    // order.
    EXPECT_EQ (state, test::floatState ({ 1.0f, 0.5f, 0.25f, 1.0f, 0.0f }));
}

TEST (DelayEffect, ImpulseResponsesAtFullWet)
{
    struct Case
    {
        float feedback, slapback;
        std::vector<std::pair<int, float>> taps;
    };
    // Feedback 0.25 alone gives echoes of 0.25 and 0.0625 = 0.25²; slapback alone gives one echo
    // at its own level. The 48001-sample buffer ends right after the echo at 48000, so nothing
    // later is checked.
    const Case cases[] = {
        { 0.25f, 0.0f, { { 0, 1.0f }, { 24000, 0.25f }, { 48000, 0.0625f } } },
        { 0.0f, 0.5f, { { 0, 1.0f }, { 24000, 0.5f } } },
        { 0.5f, 0.5f, { { 0, 1.0f }, { 24000, 1.0f }, { 48000, 0.5f } } },
    };
    for (const auto& c : cases)
    {
        DelayEffect delay;
        delay.setParameter (1, c.feedback);
        delay.setParameter (3, c.slapback);
        const auto out = impulseResponse (delay, 48001);
        for (int ch = 0; ch < 2; ++ch)
        {
            int found = 0;
            for (int i = 0; i < out.getNumSamples(); ++i)
                if (out.getSample (ch, i) != 0.0f)
                {
                    // ASSERT ends the case at the first unexpected echo, so the index into taps
                    // never runs past its end.
                    ASSERT_LT ((size_t) found, c.taps.size()) << "extra echo at " << i;
                    EXPECT_EQ (i, c.taps[(size_t) found].first);
                    EXPECT_FLOAT_EQ (out.getSample (ch, i), c.taps[(size_t) found].second);
                    ++found;
                }
            EXPECT_EQ ((size_t) found, c.taps.size()) << c.feedback << " " << c.slapback;
        }
    }
}

TEST (DelayEffect, WithoutEchoesTheDrySignalPasses)
{
    // With feedback and slapback at zero there is no echo, so every mix, even full wet, must
    // return channel 0's input sample for sample.
    for (float mix : { 0.0f, 0.3f, 1.0f })
    {
        DelayEffect delay;
        delay.setParameter (1, 0.0f);
        delay.setParameter (3, 0.0f);
        delay.setParameter (2, mix);
        const auto in = test::stereoOf (test::sine (0.5, 440.0, 48000, 4096));
        const auto out = test::processInBlocks (delay, in, 48000, { 512 });
        for (int i = 0; i < 4096; ++i)
            ASSERT_FLOAT_EQ (out.getSample (0, i), in.getSample (0, i)) << mix;
    }
}

TEST (DelayEffect, DelayTimeZeroEchoesOneSampleLater)
{
    DelayEffect delay;
    delay.setParameter (0, 0.0f);
    delay.setParameter (1, 0.0f);
    // Delay Time 0 still delays by one sample: slapback 1 repeats the impulse at sample 1, and
    // with no feedback sample 2 is silent.
    delay.setParameter (3, 1.0f);
    const auto out = impulseResponse (delay, 8);
    EXPECT_EQ (out.getSample (0, 0), 1.0f);
    EXPECT_EQ (out.getSample (0, 1), 1.0f);
    EXPECT_EQ (out.getSample (0, 2), 0.0f);
}

TEST (DelayEffect, RefusedValuesAreKeptOutAndLogged)
{
    test::CapturingLogger log;
    DelayEffect delay;
    delay.setParameter (1, 1.5f);
    // Feedback 1.5 is refused and logged, so the default 0.25 stays.
    EXPECT_EQ (delay.getParameter (1), 0.25f);
    for (float bad : { 1.5f, -0.1f, std::numeric_limits<float>::quiet_NaN() })
        delay.setParameter (0, bad);
    EXPECT_EQ (delay.getParameter (0), 0.5f);

    // The state stops at the refused feedback: Delay Time applied, the rest not.
    const auto state = test::floatState ({ 1.0f, 0.3f, 2.0f, 0.1f, 0.9f });
    // After the leading 1.0, Delay Time 0.3 is applied, but feedback 2.0 is refused, so mix keeps
    // 1.0 and slapback 0.9 is not applied.
    delay.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (delay.getParameter (0), 0.3f);
    EXPECT_EQ (delay.getParameter (2), 1.0f);
    EXPECT_EQ (log.lines, juce::StringArray ({ "Error: Feedback must be between -1 and 1 to avoid divergence",
                                               "Error: Delay must be less than delay line size", "Error: Delay must be positive",
                                               "Error: Delay Time must be a finite number",
                                               "Error: Feedback must be between -1 and 1 to avoid divergence" }));
}
} // namespace corvane
