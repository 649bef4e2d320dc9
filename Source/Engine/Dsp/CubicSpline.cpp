/*
 * Fits the spline in three steps: build the tridiagonal system for b (half the second derivative
 * at each knot), solve it with BandMatrix, then derive a and c for each interval along with the
 * extrapolation terms. evaluate finds the interval by binary search. setBoundaries only stores
 * settings, so it must be called before setPoints to take effect.
 */
#include "Engine/Dsp/CubicSpline.h"

#include "Engine/Dsp/BandMatrix.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
void CubicSpline::setBoundaries (BoundaryKind newLeftKind, double newLeftValue,
                                 BoundaryKind newRightKind, double newRightValue,
                                 bool forceLinear)
{
    leftKind = newLeftKind;
    leftValue = newLeftValue;
    rightKind = newRightKind;
    rightValue = newRightValue;
    forceLinearExtrapolation = forceLinear;
}

bool CubicSpline::setPoints (const std::vector<double>& x, const std::vector<double>& y)
{
    const auto n = (int) x.size();

    if (n < 2 || y.size() != x.size())
        return false;

    for (int i = 0; i < n; ++i)
        if (! std::isfinite (x[(size_t) i]) || (i > 0 && ! (x[(size_t) i] > x[(size_t) i - 1])))
            return false;

    const auto h = [&x] (int i) { return x[(size_t) i + 1] - x[(size_t) i]; };
    const auto slope = [&x, &y, &h] (int i) { return (y[(size_t) i + 1] - y[(size_t) i]) / h (i); };

    BandMatrix matrix (n);
    std::vector<double> rhs ((size_t) n, 0.0);

    // Interior rows tie the change of slope at knot i to the curvature terms; for x = {0,1,2}, y =
    // {0,1,0} with natural ends, b comes out as {0, -1.5, 0}.
    for (int i = 1; i < n - 1; ++i)
    {
        matrix (i, i - 1) = h (i - 1) / 3.0;
        matrix (i, i) = 2.0 * (x[(size_t) i + 1] - x[(size_t) i - 1]) / 3.0;
        matrix (i, i + 1) = h (i) / 3.0;
        rhs[(size_t) i] = slope (i) - slope (i - 1);
    }

    // Setting c_0 = slope_0 - (2 b_0 + b_1) h_0 / 3 equal to leftValue gives this row; the other
    // branch fixes 2 b_0 = leftValue.
    if (leftKind == BoundaryKind::firstDerivative)
    {
        matrix (0, 0) = 2.0 * h (0);
        matrix (0, 1) = h (0);
        rhs[0] = 3.0 * (slope (0) - leftValue);
    }
    else
    {
        matrix (0, 0) = 2.0;
        matrix (0, 1) = 0.0;
        rhs[0] = leftValue;
    }

    const int m = n - 1;

    if (rightKind == BoundaryKind::firstDerivative)
    {
        matrix (m, m) = 2.0 * h (m - 1);
        matrix (m, m - 1) = h (m - 1);
        rhs[(size_t) m] = 3.0 * (rightValue - slope (m - 1));
    }
    else
    {
        matrix (m, m) = 2.0;
        matrix (m, m - 1) = 0.0;
        rhs[(size_t) m] = rightValue;
    }

    auto solved = matrix.luSolve (rhs);

    if (solved.size() != (size_t) n)
        return false;

    // Members change only after a successful solve, so a failed call keeps the previous curve.
    knotX = x;
    knotY = y;
    b = std::move (solved);
    a.assign ((size_t) n, 0.0);
    c.assign ((size_t) n, 0.0);

    for (int i = 0; i < m; ++i)
    {
        const auto k = (size_t) i;
        // In the example a_0 = -0.5 and c_0 = 1.5, and at d = 1 the cubic gives -0.5 + 0 + 1.5 = 1
        // = y_1.
        a[k] = (b[k + 1] - b[k]) / (3.0 * h (i));
        c[k] = slope (i) - (2.0 * b[k] + b[k + 1]) * h (i) / 3.0;
    }

    leftB = forceLinearExtrapolation ? 0.0 : b[0];
    leftC = c[0];

    // Past the last knot: the slope and curvature of the last interval's end.
    const auto last = (size_t) m;
    const double lastH = h (m - 1);
    a[last] = 0.0;
    // This is the derivative 3 a h^2 + 2 b h + c at the end of the last interval; it is -1.5 in
    // the example.
    c[last] = 3.0 * a[last - 1] * lastH * lastH + 2.0 * b[last - 1] * lastH + c[last - 1];

    if (forceLinearExtrapolation)
        b[last] = 0.0;

    return true;
}

double CubicSpline::evaluate (double x) const noexcept
{
    if (knotX.empty())
        return 0.0;

    const auto firstNotBelow = std::lower_bound (knotX.begin(), knotX.end(), x);
    // The interval starts one knot before the first knot not below x. A query exactly on knot j is
    // therefore evaluated at the end of interval j-1, while x below the first knot gives index 0
    // and x past the last knot gives index n-1.
    const auto i = (size_t) std::max<std::ptrdiff_t> (0, (firstNotBelow - knotX.begin()) - 1);
    const double d = x - knotX[i];

    if (x < knotX.front())
        return (leftB * d + leftC) * d + knotY.front();

    if (x > knotX.back())
        return (b[i] * d + c[i]) * d + knotY[i];

    return ((a[i] * d + b[i]) * d + c[i]) * d + knotY[i];
}
} // namespace corvane
