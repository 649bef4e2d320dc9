#include "Engine/Dsp/WdfNonlinearStage.h"

#include "Engine/SineGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace corvane
{
namespace
{
    constexpr double seriesResistor = 80.0;
    constexpr double quietElementResistance = 125.56;

    double capacitorResistance (double fs) { return 0.5 * 3.5e-5 / fs; }
} // namespace

TEST (WdfNonlinearStage, SilenceAfterResetGivesSilence)
{
    WdfNonlinearStage stage;

    for (int i = 0; i < 1000; ++i)
        stage.processSample (std::sin (0.05 * i) * 3.0);

    ASSERT_TRUE (stage.reset (48000.0));

    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (stage.processSample (0.0), 0.0);
}

TEST (WdfNonlinearStage, ResetRefusesRatesThatAreNotPositive)
{
    WdfNonlinearStage stage;
    const double before = stage.reactive.resistance;

    for (double rate : { 0.0, -44100.0, std::nan ("") })
        EXPECT_FALSE (stage.reset (rate));

    EXPECT_EQ (stage.reactive.resistance, before);
}

// Quiet signals see the element as 125.56 ohm. The source's reflection returns
// one sample later through the root, giving a first-order response around the
// resistive divider: H(z) = 160 / (R + R_A) / (1 + b z^-1), b = 1 - 2 / (R + R_A),
// whose DC value is the divider 80 / (80 + 125.56 + R_C).
TEST (WdfNonlinearStage, QuietSignalsFollowTheDividerAndItsSourceLoop)
{
    const double fs = 44100.0;
    const double rootResistance = 1.0 + seriesResistor + capacitorResistance (fs);
    const double total = quietElementResistance + rootResistance;
    const double b = 1.0 - 2.0 / total;

    for (double f : { 30.0, 100.0, 1000.0, 5000.0, 15000.0 })
    {
        const double w = 2.0 * std::numbers::pi * f / fs;
        const double expected = 160.0 / total / std::abs (1.0 + b * std::polar (1.0, -w));

        WdfNonlinearStage stage;
        stage.reset (fs);
        const double measured = test::measureSineGain ([&] (double x) { return stage.processSample (x); }, f, fs, 1e-4);
        EXPECT_NEAR (measured, expected, 1e-3 * expected) << f << " Hz";
    }

    EXPECT_NEAR (160.0 / total / (1.0 + b), seriesResistor / (seriesResistor + quietElementResistance + capacitorResistance (fs)), 1e-12);
}

TEST (WdfNonlinearStage, LoudDirectCurrentSettlesOnTheNonLinearDivider)
{
    // Steady state: the element takes v = -x R / (R + 80 + R_C) with
    // R = 125.56 exp(-0.036 v), and the resistor 80 x / (R + 80 + R_C).
    const double fs = 44100.0;

    for (double x : { 10.0, -10.0 })
    {
        double r = quietElementResistance;

        for (int i = 0; i < 200; ++i)
            r = quietElementResistance * std::exp (-0.036 * (-x * r / (r + seriesResistor + capacitorResistance (fs))));

        WdfNonlinearStage stage;
        stage.reset (fs);
        double y = 0.0;

        for (int i = 0; i < 20000; ++i)
            y = stage.processSample (x);

        EXPECT_NEAR (y, seriesResistor * x / (r + seriesResistor + capacitorResistance (fs)), 1e-6 * std::abs (x)) << "x " << x;
    }
}
} // namespace corvane
