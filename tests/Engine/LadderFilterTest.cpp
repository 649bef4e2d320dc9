#include "Engine/LadderFilter.h"

#include "SineGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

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
} // namespace corvane
