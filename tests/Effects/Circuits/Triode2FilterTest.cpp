/*
 * Checks the Triode2Filter stage: the operating point it solves from the supply in setSampleRate,
 * its response to silence and to a half-volt sine, and its residual Jacobians against numerical
 * differences. The function object EnhancedKorenTriodeFunction is tested alone. Its evaluate call
 * fills Ig, Ip and their four partial derivatives, which are compared against central differences,
 * and Ip must be zero when Vpk is not positive. A final case pins TanhFilter to a fixed table of
 * input and output values at two drive settings.
 */
#include "Effects/Circuits/TanhFilter.h"
#include "Effects/Circuits/Triode2Filter.h"

#include "Effects/Circuits/CircuitTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane
{
using test::numericJacobian;
using test::matchesColumns;

TEST (Triode2Filter, OperatingPointFromTheSupply)
{
    Triode2Filter triode;
    triode.setSampleRate (88200);

    // Port 3 settles near 120.75 V and port 1 near 0.896, while port 4 stays close to zero.
    EXPECT_NEAR (triode.getDefault (3), 120.75, 0.01);
    EXPECT_NEAR (triode.getDefault (1), 0.896, 0.01);
    EXPECT_NEAR (triode.getDefault (4), 0.0, 0.01);
    EXPECT_EQ (triode.getDefault (0), 0.0);
    EXPECT_EQ (triode.getDefault (2), -triode.getDefault (3));

    // From 300 V the plate walks down at the 10 V limit, so the bound of 20
    // iterations is reached with the last step still about 1.5e-4 V.
    const auto& report = triode.getOperatingPointReport();
    // Of the 20 iterations, 17 were cut to the step limit.
    EXPECT_EQ (report.limitedSteps, 17);
    EXPECT_EQ (report.iterations, 20);
    // The solve is reported as not converged, yet its result is still used as the defaults, as the
    // port check below shows.
    EXPECT_FALSE (report.converged);
    EXPECT_NEAR (report.lastStep, 1.5e-4, 0.5e-4);

    // Right after setSampleRate each port equals its default exactly, so the first sample starts
    // from the operating point.
    for (int port = 0; port < CircuitStage::numPorts; ++port)
        EXPECT_EQ (triode.getPort (port), triode.getDefault (port)) << port;
}

TEST (Triode2Filter, SilenceStaysAtZeroVolts)
{
    Triode2Filter triode;
    triode.setSampleRate (88200);
    const auto out = test::runStage (triode, std::vector<double> (20000, 0.0));

    // The tolerance here is 1e-7, looser than the 1e-11 the transistor stage meets.
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_LT (std::abs (out[i]), 1e-7) << i;
}

TEST (Triode2Filter, HalfVoltSineConvergesEverywhere)
{
    Triode2Filter triode;
    triode.setSampleRate (88200);
    // 8820 samples at 88.2 kHz are 100 ms, which is one hundred cycles of 1 kHz.
    const auto out = test::runStage (triode, test::sineVolts (0.5, 1000.0, 88200, 8820));

    // The first positive peak is the highest; the coupling capacitor then
    // settles the swing a little lower.
    EXPECT_EQ (triode.getFallbackCount(), 0);
    // The range covers the whole output, so the first and highest peak is included.
    const auto [lo, hi] = test::rangeOfLast (out, out.size());
    // A 0.5 V input swings about ±30 V, a gain near 60, with the negative side a little smaller.
    EXPECT_NEAR (lo, -29.7, 0.1);
    EXPECT_NEAR (hi, 30.0, 0.1);
}

TEST (EnhancedKorenTriodeFunction, NoPlateCurrentUnlessThePlateIsAboveTheCathode)
{
    // Vgk stays at 0.5 while Vpk is zero, negative or NaN.
    for (double Vpk : { 0.0, -5.0, std::numeric_limits<double>::quiet_NaN() })
    {
        EnhancedKorenTriodeFunction tube;
        tube.evaluate (0.5, Vpk);
        // Ip and both of its derivatives must be exactly zero in every case, even for NaN, so a
        // NaN Vpk cannot pass into Ip.
        EXPECT_EQ (tube.Ip, 0.0) << Vpk;
        EXPECT_EQ (tube.dIpdVgk, 0.0) << Vpk;
        EXPECT_EQ (tube.dIpdVpk, 0.0) << Vpk;

        // With a NaN Vpk the Ig values are left unchecked, and only the finite cases must give a
        // nonzero Ig and slope.
        if (! std::isnan (Vpk))
        {
            EXPECT_NE (tube.Ig, 0.0) << Vpk;
            EXPECT_NE (tube.dIgdVgk, 0.0) << Vpk;
        }
    }
}

TEST (EnhancedKorenTriodeFunction, DerivativesMatchCentralDifferences)
{
    // The five points span negative and positive Vgk, and Vpk from 3 V up to 250 V.
    const std::pair<double, double> states[] = { { -0.9, 120.0 }, { 0.0, 80.0 }, { -2.5, 250.0 }, { 0.3, 40.0 }, { -0.2, 3.0 } };

    for (const auto& [Vgk, Vpk] : states)
    {
        EnhancedKorenTriodeFunction tube;
        tube.evaluate (Vgk, Vpk);
        const double dIgdVgk = tube.dIgdVgk, dIgdVpk = tube.dIgdVpk, dIpdVgk = tube.dIpdVgk, dIpdVpk = tube.dIpdVpk;

        auto at = [&] (double g, double p) {
            EnhancedKorenTriodeFunction t;
            t.evaluate (g, p);
            return std::pair { t.Ig, t.Ip };
        };
        // The steps are 1e-6 on Vgk and 1e-5 on Vpk. Each difference quotient divides by twice the
        // step.
        const double hg = 1e-6, hp = 1e-5;
        const auto gUp = at (Vgk + hg, Vpk), gDown = at (Vgk - hg, Vpk);
        const auto pUp = at (Vgk, Vpk + hp), pDown = at (Vgk, Vpk - hp);

        // The relative bound of 1e-5 gets an absolute floor of 1e-15, so that a derivative that is
        // exactly zero can still match.
        auto close = [] (double analytic, double numeric) { return std::abs (analytic - numeric) <= 1e-5 * std::abs (numeric) + 1e-15; };
        // The .first member holds Ig and .second holds Ip. The gUp and gDown pair differentiates
        // by Vgk, and pUp and pDown by Vpk.
        EXPECT_TRUE (close (dIgdVgk, (gUp.first - gDown.first) / (2 * hg))) << Vgk << " " << Vpk;
        EXPECT_TRUE (close (dIpdVgk, (gUp.second - gDown.second) / (2 * hg))) << Vgk << " " << Vpk;
        EXPECT_TRUE (close (dIgdVpk, (pUp.first - pDown.first) / (2 * hp))) << Vgk << " " << Vpk;
        EXPECT_TRUE (close (dIpdVpk, (pUp.second - pDown.second) / (2 * hp))) << Vgk << " " << Vpk;
    }
}

TEST (Triode2Filter, JacobiansMatchCentralDifferencesOfTheResiduals)
{
    Triode2Filter triode;
    triode.setSampleRate (96000);

    // The first state is the 300 V starting point that the operating-point walk begins from.
    const Vector3 operatingStates[] = { { 300.0, 0.0, 0.0 }, { 120.0, -0.1, 0.9 }, { 200.0, -1.0, 1.5 } };
    for (const auto& x : operatingStates)
    {
        Vector3 R;
        Matrix3 J;
        triode.evaluateOperatingPoint (x, R, J);
        const auto numeric = numericJacobian<Matrix3> (x, [&] (const Vector3& v) {
            Vector3 r;
            Matrix3 unused;
            triode.evaluateOperatingPoint (v, r, unused);
            return r;
        });
        EXPECT_TRUE (matchesColumns (J, numeric, 1e-5, 1e-12)) << x.transpose() << "\n" << J << "\n" << numeric;
    }

    // The first state is the solved operating point in port order 1 to 4.
    const Vector4 sampleStates[] = { { 0.9, -120.0, 120.75, 0.0 }, { 1.2, -118.0, 100.0, 0.4 }, { 0.5, -121.0, 160.0, -1.5 } };
    for (const auto& x : sampleStates)
    {
        for (double vin : { 0.0, 0.7 })
        {
            Vector4 F;
            Matrix4 J;
            triode.evaluate (x, vin, F, J);
            const auto numeric = numericJacobian<Matrix4> (x, [&] (const Vector4& v) {
                Vector4 f;
                Matrix4 unused;
                triode.evaluate (v, vin, f, unused);
                return f;
            });
            EXPECT_TRUE (matchesColumns (J, numeric, 1e-5, 1e-12)) << x.transpose() << "\n" << J << "\n" << numeric;
        }
    }
}

TEST (TanhFilter, ShapesByItsFixedCurve)
{
    // The curve is not symmetric: +1 gives 0.63 but -1 gives -0.27.
    const std::pair<double, double> table[] = { { 1.0, 0.63 }, { -1.0, -0.27 }, { 0.5, 0.195 }, { 0.0, 0.0 } };
    TanhFilter shaper;

    // The same table must hold at drive 0 and at drive 1 to within 1e-15, so drive does not alter
    // the output.
    for (float drive : { 0.0f, 1.0f })
    {
        shaper.drive = drive;
        for (const auto& [x, y] : table)
        {
            double out = 0.0;
            // Each table entry is processed as a single one-sample call.
            shaper.process (&x, &out, 1);
            EXPECT_NEAR (out, y, 1e-15) << x;
        }
    }
}
} // namespace corvane
