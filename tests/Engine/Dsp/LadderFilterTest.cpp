#include "Engine/Dsp/LadderFilter.h"

#include "Engine/SineGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <utility>

namespace corvane
{
TEST (LadderFilter, RecomputesTheTangentOnlyForANewCutoff)
{
    LadderFilter filter;
    filter.sampleRate = 44100.0;
    filter.processSample (0.1, 1000.0, 0.3);
    EXPECT_DOUBLE_EQ (filter.tangent, std::tan (std::numbers::pi * 1000.0 / 44100.0));

    // With the rate changed behind its back, a recomputation would show.
    filter.sampleRate = 22050.0;
    const double cached = filter.tangent;

    for (int i = 0; i < 10; ++i)
        filter.processSample (0.1, 1000.0, 0.3);

    EXPECT_EQ (filter.tangent, cached);

    filter.processSample (0.1, 1500.0, 0.3);
    EXPECT_DOUBLE_EQ (filter.tangent, std::tan (std::numbers::pi * 1500.0 / 22050.0));
    EXPECT_EQ (filter.lastCutoff, 1500.0);
}

TEST (LadderFilter, ClearedFilterIsSilentForSilence)
{
    LadderFilter filter;
    filter.processSample (0.9, 800.0, 0.8);
    filter.clear();
    EXPECT_EQ (filter.sampleRate, 44100.0);

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (filter.processSample (0.0, 800.0, 0.8), 0.0);
}

// Quiet signals keep every saturation gain at 1, leaving four trapezoidal
// one-poles G = 1 / (1 + s) in a loop with feedback k = 40/9 * resonance:
// H = G^4 / (1 + k G^4), s = j tan(pi f / fs) / tan(pi fc / fs).
TEST (LadderFilter, QuietSignalsFollowTheLinearFourPoleResponse)
{
    const double fs = 44100.0, cutoff = 1200.0;

    for (double resonance : { 0.0, 0.5, 0.85 })
    {
        const double k = resonance * 40.0 / 9.0;

        for (double f : { 50.0, 600.0, 1200.0, 2400.0, 8000.0 })
        {
            const std::complex<double> s (0.0, std::tan (std::numbers::pi * f / fs) / std::tan (std::numbers::pi * cutoff / fs));
            const auto g4 = std::pow (1.0 / (1.0 + s), 4);
            const double expected = std::abs (g4 / (1.0 + k * g4));

            LadderFilter filter;
            filter.sampleRate = fs;
            const double measured = test::measureSineGain ([&] (double x) { return filter.processSample (x, cutoff, resonance); },
                                                           f, fs, 1e-4);

            EXPECT_NEAR (measured, expected, 2e-3 * expected + 1e-7) << "resonance " << resonance << " at " << f << " Hz";
        }
    }
}

TEST (LadderFilter, LoudSignalsSaturateAndStayBounded)
{
    // The stage gains fall as the states grow, so a loud tone at the resonant
    // peak comes out far weaker, relative to its input, than a quiet one.
    const double fs = 44100.0, cutoff = 1000.0, resonance = 0.9;
    LadderFilter quiet, loud;

    const double quietGain = test::measureSineGain ([&] (double x) { return quiet.processSample (x, cutoff, resonance); }, 1000.0, fs, 1e-3);
    double peak = 0.0;
    const double loudGain = test::measureSineGain ([&] (double x)
                                                   {
                                                       const double y = loud.processSample (x, cutoff, resonance);
                                                       peak = std::max (peak, std::abs (y));
                                                       return y;
                                                   },
                                                   1000.0, fs, 10.0);

    EXPECT_GT (quietGain, 2.0);
    EXPECT_LT (loudGain, 0.5 * quietGain);
    EXPECT_TRUE (std::isfinite (peak));
    EXPECT_LT (peak, 100.0);
}

TEST (LadderFilter, SaturationGainApproximatesTanhOverItsArgument)
{
    EXPECT_EQ (LadderFilter::saturationGain (0.0), 1.0);

    for (double v : { 0.1, 0.5, 1.0, 2.0, -2.0 })
        EXPECT_NEAR (LadderFilter::saturationGain (v), std::tanh (v) / v, 1e-3 * std::tanh (v) / v) << v;

    // Beyond that it falls more slowly than tanh(v)/v, towards 1/15.
    EXPECT_LT (LadderFilter::saturationGain (5.0), 0.3);
    EXPECT_NEAR (LadderFilter::saturationGain (1e4), 1.0 / 15.0, 1e-4);
}

// Loud signals have no closed form; the reference comes from the model in
// golden/ladder_loud_response.py (a loud tone with a step, cutoff moving at 250).
TEST (LadderFilter, LoudResponseMatchesTheReference)
{
    const std::pair<int, double> reference[] {
        { 0, 0.0 },
        { 25, 0.11924338536773425 },
        { 50, 0.5002263396995358 },
        { 75, 0.7771741413827411 },
        { 100, 0.8969520897010475 },
        { 125, 0.10638827159519837 },
        { 150, -0.47297573628438466 },
        { 175, -0.6116783492310994 },
        { 200, -0.74673125133358 },
        { 225, -0.5747992508513019 },
        { 250, 0.33928973144293584 },
        { 275, 0.7547531188119082 },
        { 300, 1.164519064401191 },
        { 325, 1.22291367115111 },
        { 350, 0.8664559841782802 },
        { 375, 0.3819773363524087 },
    };

    const double fs = 44100.0;
    LadderFilter filter;
    filter.sampleRate = fs;
    size_t next = 0;

    for (int i = 0; i < 400 && next < std::size (reference); ++i)
    {
        const double x = 4.0 * std::sin (2.0 * std::numbers::pi * 180.0 * i / fs) + (i >= 200 ? 2.0 : 0.0);
        const double y = filter.processSample (x, i < 250 ? 700.0 : 2500.0, 0.9);

        if (i == reference[next].first)
        {
            EXPECT_NEAR (y, reference[next].second, 1e-12) << "sample " << i;
            ++next;
        }
    }
}
} // namespace corvane
