/*
 * Tests CubicSpline against curves with known answers: a natural spline solved by hand, a cubic
 * that clamped or second-derivative ends must reproduce exactly, and straight lines. p, dp and d2p
 * give one cubic and its exact derivatives, so end conditions can be fed true values.
 * setBoundaries is called before setPoints. setPoints returns false for bad knots and keeps the
 * previous curve. Outside the knots the spline continues with the end's value, slope and
 * curvature, or with the value and slope alone when the ends are natural or linear extrapolation
 * is forced.
 */
#include "Engine/Dsp/CubicSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace corvane
{
namespace
{
    using Kind = CubicSpline::BoundaryKind;

    // p(x) = x^3 - 2x^2 + 0.5x + 1 and its derivatives.
    double p (double x) { return ((x - 2.0) * x + 0.5) * x + 1.0; }
    double dp (double x) { return (3.0 * x - 4.0) * x + 0.5; }
    double d2p (double x) { return 6.0 * x - 4.0; }
} // namespace

TEST (CubicSpline, NaturalSplineThroughAHumpMatchesItsHandSolution)
{
    CubicSpline spline;
    ASSERT_TRUE (spline.setPoints ({ 0.0, 1.0, 2.0 }, { 0.0, 1.0, 0.0 }));

    struct Case { double x, y; };

    // By hand, natural ends give zero second derivative at 0 and 2, and the middle equation
    // (2/3)M1 = -1 - 1 gives M1 = -3. On [0,1] the curve is then -0.5x³ + 1.5x, which gives 0.6875
    // at 0.5 and slope 1.5 at 0. By symmetry the slope is -1.5 at 2.
    for (const auto& c : { Case { 0.0, 0.0 }, Case { 0.5, 0.6875 }, Case { 1.0, 1.0 }, Case { 1.5, 0.6875 }, Case { 2.0, 0.0 },
                           // Outside, natural ends continue as straight lines with the end slopes +-1.5.
                           Case { -1.0, -1.5 }, Case { -2.0, -3.0 }, Case { 3.0, -1.5 }, Case { 4.0, -3.0 } })
        EXPECT_NEAR (spline.evaluate (c.x), c.y, 1e-12) << "x " << c.x;
}

TEST (CubicSpline, ClampedEndsReproduceACubicAndExtendItsEndCurvature)
{
    const std::vector<double> x { -1.0, 0.0, 0.5, 2.0, 3.0 }; // uneven spacing
    std::vector<double> y;

    for (double v : x)
        y.push_back (p (v));

    CubicSpline spline;
    // The clamped ends get the cubic's exact slopes. p itself meets every knot and both slopes, so
    // the spline must equal p across the unevenly spaced span.
    spline.setBoundaries (Kind::firstDerivative, dp (x.front()), Kind::firstDerivative, dp (x.back()));
    ASSERT_TRUE (spline.setPoints (x, y));

    for (double v = -1.0; v <= 3.0; v += 0.125)
        EXPECT_NEAR (spline.evaluate (v), p (v), 1e-12) << "x " << v;

    // Outside: the quadratic with the end's value, slope and curvature.
    struct Outward { double end, d; };

    // Beyond each end the spline follows p's second-order Taylor expansion. For example, at end
    // -1, p = -2.5, dp = 7.5 and d2p = -10, so at d = -1 it gives -2.5 - 7.5 - 5 = -15. The
    // tolerance is looser because values grow away from the knots.
    for (const auto& o : { Outward { -1.0, -1.0 }, Outward { -1.0, -2.5 }, Outward { 3.0, 1.0 }, Outward { 3.0, 2.5 } })
        EXPECT_NEAR (spline.evaluate (o.end + o.d), p (o.end) + dp (o.end) * o.d + 0.5 * d2p (o.end) * o.d * o.d, 1e-11)
            << "end " << o.end << " d " << o.d;
}

TEST (CubicSpline, GivenSecondDerivativesAreHonoured)
{
    CubicSpline spline;
    // Exact second derivatives at both ends pin the spline to p everywhere inside.
    spline.setBoundaries (Kind::secondDerivative, d2p (-1.0), Kind::secondDerivative, d2p (3.0));
    ASSERT_TRUE (spline.setPoints ({ -1.0, 0.0, 1.0, 2.0, 3.0 }, { p (-1.0), p (0.0), p (1.0), p (2.0), p (3.0) }));

    for (double v = -1.0; v <= 3.0; v += 0.25)
        EXPECT_NEAR (spline.evaluate (v), p (v), 1e-12) << "x " << v;
}

TEST (CubicSpline, ForcedLinearExtrapolationContinuesWithTheEndSlopes)
{
    CubicSpline spline;
    // The trailing true forces linear extrapolation despite the clamped ends. Outside, only the
    // end value and slope count: at -2 this gives p(0) - 2·dp(0) = 1 - 1 = 0.
    spline.setBoundaries (Kind::firstDerivative, dp (0.0), Kind::firstDerivative, dp (2.0), true);
    ASSERT_TRUE (spline.setPoints ({ 0.0, 1.0, 2.0 }, { p (0.0), p (1.0), p (2.0) }));

    EXPECT_NEAR (spline.evaluate (1.5), p (1.5), 1e-12); // the inside is untouched
    EXPECT_NEAR (spline.evaluate (-2.0), p (0.0) - 2.0 * dp (0.0), 1e-12);
    EXPECT_NEAR (spline.evaluate (5.0), p (2.0) + 3.0 * dp (2.0), 1e-12);
}

TEST (CubicSpline, TwoKnotsOrCollinearKnotsGiveTheLine)
{
    CubicSpline two;
    // With the default ends, which behave as natural in the first test, a line has zero curvature
    // everywhere. Two knots or four collinear ones therefore give y = 4 - 2x inside and out.
    ASSERT_TRUE (two.setPoints ({ 1.0, 3.0 }, { 2.0, -2.0 }));

    CubicSpline many;
    ASSERT_TRUE (many.setPoints ({ 1.0, 1.5, 2.5, 3.0 }, { 2.0, 1.0, -1.0, -2.0 }));

    for (double v : { -1.0, 1.0, 2.2, 3.0, 6.0 })
    {
        EXPECT_NEAR (two.evaluate (v), 4.0 - 2.0 * v, 1e-12) << v;
        EXPECT_NEAR (many.evaluate (v), 4.0 - 2.0 * v, 1e-12) << v;
    }
}

TEST (CubicSpline, RefusesBadKnotsAndKeepsThePreviousCurve)
{
    CubicSpline spline;
    EXPECT_EQ (spline.evaluate (1.0), 0.0); // nothing set up yet

    ASSERT_TRUE (spline.setPoints ({ 0.0, 1.0, 2.0 }, { 0.0, 1.0, 0.0 }));
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case { const char* what; std::vector<double> x, y; };

    for (const auto& c : { Case { "one knot", { 0.0 }, { 1.0 } },
                           Case { "lengths differ", { 0.0, 1.0, 2.0 }, { 0.0, 1.0 } },
                           Case { "repeated x", { 0.0, 1.0, 1.0 }, { 0.0, 1.0, 2.0 } },
                           Case { "falling x", { 0.0, 2.0, 1.0 }, { 0.0, 1.0, 2.0 } },
                           Case { "x not a number", { 0.0, nan, 2.0 }, { 0.0, 1.0, 2.0 } } })
    {
        // Each refused call must keep the hump from the earlier setPoints, whose value at 0.5 is
        // 0.6875.
        EXPECT_FALSE (spline.setPoints (c.x, c.y)) << c.what;
        EXPECT_NEAR (spline.evaluate (0.5), 0.6875, 1e-12) << c.what;
    }
}
} // namespace corvane
