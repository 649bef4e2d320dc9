/*
 * Tests the tone stack's coefficient computation and filtering. It checks the taps and sine gains
 * with the knobs centred, zero taps before any sample rate is set, no DC output, unity gain at
 * Nyquist with every knob up, and finite taps when the low-zero case drops the top analogue terms.
 * It also checks that out-of-range knobs are refused without side effects and that a knob change
 * in mid-signal keeps the filter history. stackAt sets the rate first and then the low, middle and
 * high knobs, all 0.5 by default.
 */
#include "Effects/Circuits/ToneStackCoefficients.h"

#include "Engine/SineGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace corvane
{
namespace
{
ToneStackCoefficients stackAt (int fs, float low = 0.5f, float middle = 0.5f, float high = 0.5f)
{
    ToneStackCoefficients stack;
    stack.setSampleRate (fs);
    stack.setLow (low);
    stack.setMiddle (middle);
    stack.setHigh (high);
    return stack;
}

// The stack is taken by value, so measuring changes a copy's history rather than the caller's, and
// the stack's own sample rate is used.
double sineGain (ToneStackCoefficients stack, double frequency)
{
    return test::measureSineGain ([&] (double x) {
        float v = (float) x;
        stack.process (&v, &v, 1);
        return (double) v;
    },
                                  frequency, stack.getSampleRate(), 0.5, 0.25);
}

// Calls the setter through the member pointer and returns the exception text, or "accepted" when
// nothing is thrown, so both outcomes compare as strings.
std::string refusal (void (ToneStackCoefficients::*setter) (float), ToneStackCoefficients& stack, float value)
{
    try
    {
        (stack.*setter) (value);
    }
    catch (const std::out_of_range& e)
    {
        return e.what();
    }
    return "accepted";
}
} // namespace

TEST (ToneStackCoefficients, TapsAtCentredKnobs)
{
    const auto stack = stackAt (44100);
    // Third order means four feed-forward taps and three feedback taps.
    const float ff[] = { -0.473654f, 1.49151f, -1.56722f, 0.549363f };
    const float fb[] = { 0.683421f, -2.36061f, 2.67718f };

    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR (stack.feedForward[(size_t) k], ff[k], 1e-5) << k;
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR (stack.feedBack[(size_t) k], fb[k], 1e-5) << k;
}

TEST (ToneStackCoefficients, NoTapsBeforeTheFirstSetUp)
{
    ToneStackCoefficients stack;
    // setLow before any setSampleRate stores the knob but leaves every tap at zero.
    stack.setLow (0.2f);
    for (float tap : stack.feedForward)
        EXPECT_EQ (tap, 0.0f);
    EXPECT_EQ (stack.getLow(), 0.2f);
}

TEST (ToneStackCoefficients, SineGainsAtCentredKnobs)
{
    const auto stack = stackAt (44100);
    // With centred knobs the 1 kHz gain (0.259) is below both 100 Hz and 5 kHz, and each gain must
    // be within 1%.
    const std::pair<double, double> expected[] = { { 100.0, 0.725 }, { 1000.0, 0.259 }, { 5000.0, 0.549 } };

    for (const auto& [frequency, gain] : expected)
        EXPECT_NEAR (sineGain (stack, frequency), gain, 0.01 * gain) << frequency;
}

TEST (ToneStackCoefficients, PassesNoDirectCurrent)
{
    auto stack = stackAt (44100);
    float last = 1.0f;
    for (int i = 0; i < 44100; ++i)
    {
        last = 1.0f;
        stack.process (&last, &last, 1);
    }
    // After a second of constant 1, the output must be below 1e-4.
    EXPECT_LT (std::abs (last), 1e-4f);
}

TEST (ToneStackCoefficients, AllKnobsUpPassNyquistAtUnityGain)
{
    auto stack = stackAt (44100, 1.0f, 1.0f, 1.0f);
    // With all knobs up, the highest-order analogue numerator and denominator coefficients are
    // equal. An alternating ±1 input then settles to magnitude 1 within 1e-3.
    EXPECT_EQ (stack.getAnalogue().b3, stack.getAnalogue().a3);

    float y = 0.0f;
    for (int i = 0; i < 4000; ++i)
    {
        y = (i % 2 == 0) ? 1.0f : -1.0f;
        stack.process (&y, &y, 1);
    }
    EXPECT_NEAR (std::abs (y), 1.0f, 1e-3f);
}

TEST (ToneStackCoefficients, LowZeroWithMiddleUpStaysThirdOrder)
{
    for (int fs : { 44100, 48000, 96000 })
    {
        // Low at 0 with middle at 1 zeroes b3 and a3 while d3 stays positive, and the taps must
        // still be finite at all three rates.
        const auto stack = stackAt (fs, 0.0f, 1.0f, 0.5f);
        EXPECT_EQ (stack.getAnalogue().b3, 0.0f);
        EXPECT_EQ (stack.getAnalogue().a3, 0.0f);
        EXPECT_GT (stack.getAnalogue().d3, 0.0f);
        for (float tap : stack.feedForward)
            EXPECT_TRUE (std::isfinite (tap));
        for (float tap : stack.feedBack)
            EXPECT_TRUE (std::isfinite (tap));
    }
}

TEST (ToneStackCoefficients, RefusedKnobsChangeNothing)
{
    auto stack = stackAt (44100);
    const auto ff = stack.feedForward;
    const auto fb = stack.feedBack;

    EXPECT_EQ (refusal (&ToneStackCoefficients::setHigh, stack, 1.5f), "high is outside the interval [0,1]");
    EXPECT_EQ (refusal (&ToneStackCoefficients::setLow, stack, -0.1f), "Low is outside the interval [0,1]");
    EXPECT_EQ (refusal (&ToneStackCoefficients::setMiddle, stack, 2.0f), "Middle is outside the interval [0,1]");

    // A damaged patch's NaN would make every tap NaN for good.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (refusal (&ToneStackCoefficients::setLow, stack, nan), "Low is outside the interval [0,1]");
    EXPECT_EQ (refusal (&ToneStackCoefficients::setMiddle, stack, std::numeric_limits<float>::infinity()),
               "Middle is outside the interval [0,1]");
    EXPECT_EQ (refusal (&ToneStackCoefficients::setHigh, stack, nan), "high is outside the interval [0,1]");

    // All six refusals leave the knobs and taps exactly as they were.
    EXPECT_EQ (stack.getHigh(), 0.5f);
    EXPECT_EQ (stack.getLow(), 0.5f);
    EXPECT_EQ (stack.getMiddle(), 0.5f);
    EXPECT_EQ (stack.feedForward, ff);
    EXPECT_EQ (stack.feedBack, fb);

    EXPECT_EQ (refusal (&ToneStackCoefficients::setLow, stack, 0.0f), "accepted");
    EXPECT_EQ (refusal (&ToneStackCoefficients::setLow, stack, 1.0f), "accepted");
    // Setting low to 1.0 is accepted and changes the taps away from the centred ones.
    EXPECT_NE (stack.feedForward, ff);
    // checkHigh is static, so a value can be checked without a stack.
    EXPECT_THROW (ToneStackCoefficients::checkHigh (1.5f), std::out_of_range);
    EXPECT_NO_THROW (ToneStackCoefficients::checkHigh (1.0f));
}

TEST (ToneStackCoefficients, KnobChangeInMidSignalKeepsTheHistory)
{
    // Three stacks run a 200 Hz tone; at the change one keeps its history, one
    // is reset (a restart), one had the new setting all along.
    const int fs = 44100, change = 4410;
    // The reference runs with high at 0.8 from the first sample, so after the change it shows what
    // the settled output should be.
    auto kept = stackAt (fs), restarted = stackAt (fs), reference = stackAt (fs, 0.5f, 0.5f, 0.8f);
    double keptError = 0.0, restartError = 0.0;

    for (int i = 0; i < change + 200; ++i)
    {
        if (i == change)
        {
            kept.setHigh (0.8f);
            restarted.setHigh (0.8f);
            // clearHistory after the new setting is what makes this stack a restart.
            restarted.clearHistory();
        }

        float a = (float) std::sin (2.0 * M_PI * 200.0 * i / fs), b = a, c = a;
        kept.process (&a, &a, 1);
        restarted.process (&b, &b, 1);
        reference.process (&c, &c, 1);

        if (i >= change)
        {
            // Errors are measured only over the 200 samples after the change.
            keptError = std::max (keptError, (double) std::abs (a - c));
            restartError = std::max (restartError, (double) std::abs (b - c));
        }
    }

    EXPECT_LT (keptError, 0.02);
    // The restarted stack must be at least ten times further off than the one that kept its
    // history.
    EXPECT_GT (restartError, 10.0 * keptError);
}
} // namespace corvane
