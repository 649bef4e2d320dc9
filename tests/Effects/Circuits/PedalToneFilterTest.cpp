/*
 * Tests the SD1 and TS9 tone filters: settled gain at DC and at Nyquist for three tone settings,
 * the TS9 gain at 1 kHz with tone 0, and tone range checks. A refused tone must leave both the
 * stored tone and the taps unchanged. toneOf sets the sample rate before the tone.
 */
#include "Effects/Circuits/PedalToneFilter.h"

#include "Engine/SineGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace corvane
{
namespace
{
std::unique_ptr<PedalToneFilter> toneOf (int model, float tone, int fs = 44100)
{
    std::unique_ptr<PedalToneFilter> f;
    if (model == 0)
        f = std::make_unique<SD1ToneCoefficients>();
    else
        f = std::make_unique<TS9ToneCoefficients>();
    f->setSampleRate (fs);
    f->setTone (tone);
    return f;
}

/** The settled output for a constant (+1) or alternating (+-1) input. */
float settled (PedalToneFilter& f, bool alternating)
{
    // After 20000 samples of constant +1 or of +1/-1 alternating at Nyquist, the magnitude of the
    // last output is the settled gain.
    float y = 0.0f;
    for (int i = 0; i < 20000; ++i)
    {
        y = alternating && i % 2 == 1 ? -1.0f : 1.0f;
        f.process (&y, &y, 1);
    }
    return std::abs (y);
}
} // namespace

TEST (PedalToneFilter, GainsAtDirectCurrentAndNyquist)
{
    for (float tone : { 0.0f, 0.5f, 1.0f })
    {
        EXPECT_NEAR (settled (*toneOf (0, tone), false), 1.0f, 1e-3f) << tone;
        // The SD1's Nyquist gain is 1e-8 * 1e4 / (1.8e-8 * 1e4), about 0.556, at every tone
        // setting.
        EXPECT_NEAR (settled (*toneOf (0, tone), true), 1e-8f * 1e4f / (1.8e-8f * 1e4f), 2e-3f) << tone;
        // The TS9 passes 10000 / 11000, about 0.909, at DC and nothing at Nyquist.
        EXPECT_NEAR (settled (*toneOf (1, tone), false), 10000.0f / 11000.0f, 1e-3f) << tone;
        EXPECT_NEAR (settled (*toneOf (1, tone), true), 0.0f, 1e-3f) << tone;
    }
}

TEST (PedalToneFilter, ScreamerPeaksAtToneZero)
{
    auto f = toneOf (1, 0.0f);
    const double gain = test::measureSineGain ([&] (double x) {
        float v = (float) x;
        f->process (&v, &v, 1);
        return (double) v;
    },
                                               1000.0, 44100.0, 0.5, 0.25);
    // At 1 kHz the gain is about 1.35, well above the 0.909 it has at DC.
    EXPECT_NEAR (gain, 1.35, 0.02);
}

TEST (PedalToneFilter, ToneRangeIsChecked)
{
    auto f = toneOf (0, 0.3f);
    const auto taps = f->feedForward;
    // -0.1, 1.5 and NaN must each throw std::out_of_range with the fixed message.
    for (float bad : { -0.1f, 1.5f, std::numeric_limits<float>::quiet_NaN() })
    {
        try
        {
            f->setTone (bad);
            ADD_FAILURE() << bad << " accepted";
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ (e.what(), "Tone is outside the interval [0,1]");
        }
    }
    EXPECT_EQ (f->getTone(), 0.3f);
    EXPECT_EQ (f->feedForward, taps);
    EXPECT_NO_THROW (f->setTone (0.0f));
    EXPECT_NO_THROW (f->setTone (1.0f));
}
} // namespace corvane
