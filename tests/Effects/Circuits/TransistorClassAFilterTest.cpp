/*
 * Runs a TransistorClassAFilter stage at 88.2 kHz and checks four things: the operating point it
 * solves, its output for silence, for sines and for non-finite input, and the analytic Jacobians
 * of its two residual functions. Most sine cases go through runSine. It feeds one second of sine
 * through test::runStage, measures the output range over the last tenth of a second, and turns the
 * stage's fallback count into a share of all samples. Each case builds a fresh stage and calls
 * setSampleRate before running it or reading its defaults.
 */
#include "Effects/Circuits/TransistorClassAFilter.h"

#include "Effects/Circuits/CircuitTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane
{
namespace
{
// Serves as both the sample rate and, in runSine, the input length, so one run is exactly one
// second.
constexpr int fs = 88200;

struct SineRun
{
    double low, high; // over the last 100 ms
    // The fallback count divided by fs. Since a run is fs samples long, this is the fraction of
    // samples that fell back: 882 fallbacks give 0.01.
    double fallbackShare;
};

SineRun runSine (double amplitude, double frequency)
{
    TransistorClassAFilter stage;
    stage.setSampleRate (fs);
    // The last two arguments are the rate and the length, both fs, so the sine lasts one second.
    const auto out = test::runStage (stage, test::sineVolts (amplitude, frequency, fs, fs));
    // fs / 10 = 8820 samples, so the start-up transient is left out of the range.
    const auto [lo, hi] = test::rangeOfLast (out, fs / 10);
    return { lo, hi, (double) stage.getFallbackCount() / fs };
}
} // namespace

TEST (TransistorClassAFilter, OperatingPoint)
{
    TransistorClassAFilter stage;
    stage.setSampleRate (fs);

    // The defaults are read after setSampleRate, and the operating-point report is checked below.
    // Tolerances of 1e-4 pin the solved values to four decimals.
    EXPECT_NEAR (stage.getDefault (3), 4.9663, 1e-4);
    EXPECT_NEAR (stage.getDefault (1), 0.0034, 1e-4);
    EXPECT_NEAR (stage.getDefault (4), 0.4541, 1e-4);
    // This is exact equality, so port 2 must hold the bitwise negation of port 3.
    EXPECT_EQ (stage.getDefault (2), -stage.getDefault (3));
    EXPECT_EQ (stage.getDefault (0), 0.0);
    EXPECT_TRUE (stage.getOperatingPointReport().converged);
    // The exact iteration count fails whenever the solver's start point, step rule or tolerance
    // changes.
    EXPECT_EQ (stage.getOperatingPointReport().iterations, 5);
}

TEST (TransistorClassAFilter, SilenceStaysAtZeroVolts)
{
    TransistorClassAFilter stage;
    stage.setSampleRate (fs);
    const auto out = test::runStage (stage, std::vector<double> (20000, 0.0));

    // The assert stops at the first offending sample and reports its index.
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_LT (std::abs (out[i]), 1e-11) << i;
}

TEST (TransistorClassAFilter, SmallSinesConvergeAndComeOutAsymmetric)
{
    const auto small = runSine (0.05, 1000.0);
    EXPECT_EQ (small.fallbackShare, 0.0);
    // The negative peak is about 2.3 times the positive one: -0.132 against 0.057.
    EXPECT_NEAR (small.low, -0.132, 0.01);
    EXPECT_NEAR (small.high, 0.057, 0.01);

    EXPECT_EQ (runSine (0.1, 1000.0).fallbackShare, 0.0);
}

TEST (TransistorClassAFilter, SaturatingSineFallsBackRarely)
{
    const auto loud = runSine (0.3, 1000.0);
    EXPECT_GE (loud.low, -4.5);
    EXPECT_LE (loud.low, -4.2);
    EXPECT_GE (loud.high, 0.40);
    EXPECT_LE (loud.high, 0.60);
    // Between 1 % and 3 % means 882 to 2646 of the 88200 samples.
    EXPECT_GE (loud.fallbackShare, 0.01);
    EXPECT_LE (loud.fallbackShare, 0.03);
}

TEST (TransistorClassAFilter, DeepSaturationNeverFreezesTheOutput)
{
    // Without the residual check a spurious tiny step from deep saturation is
    // accepted, and every later sample repeats it: the output sticks.
    for (double amplitude : { 0.2, 0.5, 1.0 })
        for (double frequency : { 110.0, 1000.0, 3000.0 })
        {
            const auto run = runSine (amplitude, frequency);
            // A swing above 0.5 V in the last 100 ms shows the output still moves, for all nine
            // amplitude and frequency pairs.
            EXPECT_GT (run.high - run.low, 0.5) << amplitude << " V at " << frequency << " Hz";
            EXPECT_LT (run.fallbackShare, 0.5) << amplitude << " V at " << frequency << " Hz";
        }
}

TEST (TransistorClassAFilter, NonFiniteInputNeverReachesThePorts)
{
    TransistorClassAFilter stage;
    stage.setSampleRate (fs);
    auto input = test::sineVolts (0.05, 1000.0, fs, 2000);
    // The NaN at sample 500 and the infinity at sample 900 are followed by plain sine samples.
    input[500] = std::numeric_limits<double>::quiet_NaN();
    input[900] = std::numeric_limits<double>::infinity();
    const auto out = test::runStage (stage, input);

    for (double v : out)
        ASSERT_TRUE (std::isfinite (v));
    // Every port is checked, not just the output, so a bad sample must leave no non-finite value
    // in the stage's state.
    for (int port = 0; port < CircuitStage::numPorts; ++port)
        EXPECT_TRUE (std::isfinite (stage.getPort (port)));

    // The tone carries on after the bad samples.
    const auto [lo, hi] = test::rangeOfLast (out, 500);
    // The last 500 samples are 1500 to 1999, well after the infinity.
    EXPECT_GT (hi - lo, 0.05);
}

TEST (TransistorClassAFilter, JacobiansMatchCentralDifferencesOfTheResiduals)
{
    TransistorClassAFilter stage;
    stage.setSampleRate (48000);

    // The three states are all zeros, a point close to the defaults checked in OperatingPoint, and
    // a point farther away.
    const Vector3 operatingStates[] = { { 0.0, 0.0, 0.0 }, { 4.9, 0.003, 0.45 }, { 3.0, 0.1, 0.6 } };
    for (const auto& x : operatingStates)
    {
        Vector3 R;
        Matrix3 J;
        stage.evaluateOperatingPoint (x, R, J);
        // Each Jacobian column comes from evaluating the residual alone at a step of 1e-7.
        const auto numeric = test::numericJacobian<Matrix3> (x, [&] (const Vector3& v) {
            Vector3 r;
            Matrix3 unused;
            stage.evaluateOperatingPoint (v, r, unused);
            return r;
        }, 1e-7);
        EXPECT_TRUE (test::matchesColumns (J, numeric, 1e-5, 1e-12)) << x.transpose() << "\n" << J << "\n" << numeric;
    }

    // The first state is the solved operating point in port order 1, 2, 3, 4.
    const Vector4 sampleStates[] = { { 0.0034, -4.9663, 4.9663, 0.4541 }, { 0.01, -4.0, 3.5, 0.55 }, { 0.05, -4.5, 0.6, 0.65 } };
    for (const auto& x : sampleStates)
        for (double vin : { 0.0, 0.2 })
        {
            Vector4 F;
            Matrix4 J;
            stage.evaluate (x, vin, F, J);
            const auto numeric = test::numericJacobian<Matrix4> (x, [&] (const Vector4& v) {
                Vector4 f;
                Matrix4 unused;
                stage.evaluate (v, vin, f, unused);
                return f;
            }, 1e-7);
            EXPECT_TRUE (test::matchesColumns (J, numeric, 1e-5, 1e-12)) << x.transpose() << "\n" << J << "\n" << numeric;
        }
}
} // namespace corvane
