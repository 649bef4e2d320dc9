#pragma once

#include <vector>

namespace corvane
{
/** An interpolating cubic spline through a set of knots.

    Between knots i and i + 1 the curve is ((a d + b) d + c) d + y_i with
    d = x - x_i; b is half the second derivative, found from a tridiagonal
    system (BandMatrix) whose first and last rows carry the boundary conditions.
    Outside the knots the curve continues as a quadratic with the end's slope
    and curvature, or as a straight line when linear extrapolation is forced.

    Defaults give a natural spline (second derivative 0 at both ends). Set up
    once, then evaluated many times; setPoints allocates, evaluate does not.
    Any single thread.
*/
class CubicSpline
{
public:
    enum class BoundaryKind : int
    {
        firstDerivative = 1,
        secondDerivative = 2
    };

    /** Chooses the end conditions used by the next setPoints. */
    void setBoundaries (BoundaryKind leftKind, double leftValue,
                        BoundaryKind rightKind, double rightValue,
                        bool forceLinearExtrapolation = false);

    /** Fits the spline through (x[i], y[i]). Needs two vectors of equal length
        n >= 2 with x strictly increasing (and finite); otherwise returns false
        and leaves the spline as it was. */
    bool setPoints (const std::vector<double>& x, const std::vector<double>& y);

    /** The curve's value at x; 0 before any successful setPoints. */
    double evaluate (double x) const noexcept;

private:
    std::vector<double> knotX, knotY;
    std::vector<double> a, b, c;
    double leftB = 0.0, leftC = 0.0; // left extrapolation: (leftB d + leftC) d + y_0
    BoundaryKind leftKind = BoundaryKind::secondDerivative;
    BoundaryKind rightKind = BoundaryKind::secondDerivative;
    double leftValue = 0.0, rightValue = 0.0;
    bool forceLinearExtrapolation = false;
};
} // namespace corvane
