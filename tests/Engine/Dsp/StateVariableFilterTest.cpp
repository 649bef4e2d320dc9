/*
 * Tests StateVariableFilter design and per-sample processing. The tests read its public fields
 * directly: m0 to m2 and a1 to a3 as coefficients, and ic1 and ic2 as integrator states. design
 * must return true for a known kind, keep the integrators so a redesign continues the signal, and
 * refuse unknown kinds without changing anything. The last test compares the measured sine gain of
 * every kind with the analogue prototype mapped by the bilinear transform.
 */
#include "Engine/Dsp/StateVariableFilter.h"

#include "Engine/SineGain.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace corvane
{
namespace
{
    using Kind = StateVariableFilter::Kind;

    // Fails the calling test if design refuses the parameters, then returns the designed filter by
    // value.
    StateVariableFilter designed (double fs, double f, double q, double gainDb, Kind kind)
    {
        StateVariableFilter filter;
        EXPECT_TRUE (filter.design (fs, f, q, gainDb, kind));
        return filter;
    }

    std::vector<double> testSignal (int length)
    {
        // A few unrelated partials and a step: nothing a filter could pass by accident.
        std::vector<double> x ((size_t) length);

        for (int i = 0; i < length; ++i)
            x[(size_t) i] = 0.7 * std::sin (0.031 * i) + 0.2 * std::sin (1.9 * i) + (i > length / 2 ? 0.3 : 0.0);

        return x;
    }
} // namespace

TEST (StateVariableFilter, LowPassAtQuarterRateAnswersAnImpulseWithOneThird)
{
    // At a quarter of the rate, the prewarped tan(pi * 12000 / 48000) is tan(pi / 4) = 1. With Q 1
    // the test expects a1 and the first impulse response sample to both be exactly 1/3.
    auto filter = designed (48000.0, 12000.0, 1.0, 0.0, Kind::lowPass);

    EXPECT_NEAR (filter.a1, 1.0 / 3.0, 1e-15);
    EXPECT_NEAR (filter.processSample (1.0), 1.0 / 3.0, 1e-15);
}

TEST (StateVariableFilter, BothLowPassKindsDesignTheSameFilter)
{
    struct Case { double fs, f, q; };

    // The fields are compared with exact equality, so both low-pass kinds must produce identical
    // coefficients, not merely close ones, across rates, corners and Q from 0.1 to 12.
    for (const auto& c : { Case { 44100.0, 100.0, 0.1 }, Case { 48000.0, 1000.0, 0.707 }, Case { 96000.0, 20000.0, 12.0 } })
    {
        const auto a = designed (c.fs, c.f, c.q, 3.0, Kind::lowPass);
        const auto b = designed (c.fs, c.f, c.q, 3.0, Kind::lowPassAlternative);

        for (auto field : { &StateVariableFilter::m0, &StateVariableFilter::m1, &StateVariableFilter::m2,
                            &StateVariableFilter::a1, &StateVariableFilter::a2, &StateVariableFilter::a3 })
            EXPECT_EQ (a.*field, b.*field) << "fs " << c.fs << " f " << c.f << " Q " << c.q;
    }
}

TEST (StateVariableFilter, NotchPassesDirectCurrentForAnyQ)
{
    // One second of constant 0.8 gives the integrators time to settle for every Q tried. The
    // notch's zero is at 200 Hz, so DC must pass at unity.
    for (double q : { 0.1, 0.707, 1.0, 10.0 })
    {
        auto filter = designed (44100.0, 200.0, q, 0.0, Kind::notch);
        double y = 0.0;

        for (int i = 0; i < 44100; ++i)
            y = filter.processSample (0.8);

        EXPECT_NEAR (y, 0.8, 1e-9) << "Q " << q;
    }
}

TEST (StateVariableFilter, BellAndShelvesAtZeroDecibelsPassTheInputUnchanged)
{
    const auto x = testSignal (2000);

    for (auto kind : { Kind::bell, Kind::lowShelf, Kind::highShelf })
    {
        auto filter = designed (44100.0, 700.0, 0.8, 0.0, kind);
        // At 0 dB the mix reduces to m0 = 1 with m1 and m2 at 0, so the output equals the input
        // and 1e-12 leaves room only for rounding.
        EXPECT_EQ (filter.m0, 1.0);
        EXPECT_EQ (filter.m1, 0.0);
        EXPECT_EQ (filter.m2, 0.0);

        for (double sample : x)
            ASSERT_NEAR (filter.processSample (sample), sample, 1e-12) << "kind " << (int) kind;
    }
}

TEST (StateVariableFilter, RedesignKeepsTheIntegratorsSoTheSignalContinues)
{
    // A new design between samples must not restart the filter: at DC a low-pass
    // that has settled stays settled when its corner moves.
    auto filter = designed (44100.0, 500.0, 0.707, 0.0, Kind::lowPass);

    for (int i = 0; i < 20000; ++i)
        filter.processSample (1.0);

    // The integrators settle after 20000 unit samples. A redesign must leave them unchanged bit
    // for bit, and a low-pass passes DC at unity whatever its corner, so the next output stays at
    // 1.
    const double integrator1 = filter.ic1, integrator2 = filter.ic2;
    ASSERT_TRUE (filter.design (44100.0, 2000.0, 0.707, 0.0, Kind::lowPass));
    EXPECT_EQ (filter.ic1, integrator1);
    EXPECT_EQ (filter.ic2, integrator2);
    EXPECT_NEAR (filter.processSample (1.0), 1.0, 1e-9);
}

TEST (StateVariableFilter, KindsOutsideTheTableAreRefusedAndChangeNothing)
{
    auto filter = designed (44100.0, 500.0, 0.707, 0.0, Kind::highPass);
    const auto before = filter;

    // Each refused kind must leave the earlier high-pass coefficients in place, checked here
    // through m1 and a1.
    for (int kind : { -1, 9, 100 })
    {
        EXPECT_FALSE (filter.design (44100.0, 900.0, 2.0, 6.0, (Kind) kind));
        EXPECT_EQ (filter.m1, before.m1);
        EXPECT_EQ (filter.a1, before.a1);
    }
}

// Each kind against its analogue prototype (n2 s^2 + n1 s + n0) / (s^2 + k s + 1),
// mapped by the bilinear transform with the corner prewarped: s = j tan(pi f / fs) / g.
TEST (StateVariableFilter, MeasuredSineGainsFollowTheDesignedResponse)
{
    struct Prototype
    {
        Kind kind;
        double gainDb;
        std::function<std::array<double, 3> (double k, double A)> numerator;
        // These rules let a prototype move its corner and damping with the gain factor A. The bell
        // divides k by A, the low shelf scales g by 1 / sqrt A, and the high shelf by sqrt A.
        std::function<double (double A)> cornerScale; // g relative to tan(pi f0 / fs)
        std::function<double (double k, double A)> damping;
    };

    const auto unscaled = [] (double) { return 1.0; };
    const auto plainDamping = [] (double k, double) { return k; };

    const std::vector<Prototype> prototypes {
        { Kind::lowPass, 0.0, [] (double, double) { return std::array { 0.0, 0.0, 1.0 }; }, unscaled, plainDamping },
        { Kind::bandPass, 0.0, [] (double, double) { return std::array { 0.0, 1.0, 0.0 }; }, unscaled, plainDamping },
        { Kind::highPass, 0.0, [] (double, double) { return std::array { 1.0, 0.0, 0.0 }; }, unscaled, plainDamping },
        { Kind::notch, 0.0, [] (double, double) { return std::array { 1.0, 0.0, 1.0 }; }, unscaled, plainDamping },
        { Kind::peak, 0.0, [] (double, double) { return std::array { 1.0, 0.0, -1.0 }; }, unscaled, plainDamping },
        { Kind::bell, 9.0, [] (double k, double A) { return std::array { 1.0, k * A * A, 1.0 }; }, unscaled,
          [] (double k, double A) { return k / A; } },
        { Kind::bell, -9.0, [] (double k, double A) { return std::array { 1.0, k * A * A, 1.0 }; }, unscaled,
          [] (double k, double A) { return k / A; } },
        { Kind::lowShelf, 9.0, [] (double k, double A) { return std::array { 1.0, k * A, A * A }; },
          [] (double A) { return 1.0 / std::sqrt (A); }, plainDamping },
        { Kind::highShelf, -9.0, [] (double k, double A) { return std::array { A * A, k * A, 1.0 }; },
          [] (double A) { return std::sqrt (A); }, plainDamping },
    };

    const double fs = 48000.0, f0 = 1000.0, q = 2.0;

    for (const auto& p : prototypes)
    {
        // A is 10^(gainDb / 40). k starts as 1/Q = 0.5 and is then adjusted by the prototype's
        // damping rule, for example to 0.5 / A for the bells.
        const double A = std::pow (10.0, p.gainDb / 40.0);
        const double k = p.damping (1.0 / q, A);
        const auto n = p.numerator (k, A);
        // g is the prewarped analogue corner, so s = j tan(pi f / fs) / g is where the bilinear
        // transform maps f. The prototype's magnitude there is the expected gain.
        const double g = std::tan (std::numbers::pi * f0 / fs) * p.cornerScale (A);

        for (double f : { 40.0, 300.0, 1000.0, 2500.0, 9000.0 })
        {
            // The notch's gain at f0 is near zero, where a relative tolerance means little, so
            // that point is checked after the loop against an absolute bound of 1e-4.
            if (p.kind == Kind::notch && f == f0)
                continue; // its zero: checked below in absolute terms

            const std::complex<double> s (0.0, std::tan (std::numbers::pi * f / fs) / g);
            const double expected = std::abs ((n[0] * s * s + n[1] * s + n[2]) / (s * s + k * s + 1.0));

            // Each frequency gets a fresh filter, so no state from the previous sine carries over.
            // The tolerance is 0.1 % plus 1e-6, to cover deep attenuation.
            auto filter = designed (fs, f0, q, p.gainDb, p.kind);
            const double measured = test::measureSineGain ([&] (double x) { return filter.processSample (x); }, f, fs);

            EXPECT_NEAR (measured, expected, 1e-3 * expected + 1e-6)
                << "kind " << (int) p.kind << " gain " << p.gainDb << " dB at " << f << " Hz";
        }
    }

    auto notch = designed (fs, f0, q, 0.0, Kind::notch);
    EXPECT_LT (test::measureSineGain ([&] (double x) { return notch.processSample (x); }, f0, fs), 1e-4);
}
} // namespace corvane
