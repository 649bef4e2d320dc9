#pragma once

#include <vector>

namespace corvane
{
/** A square tridiagonal matrix and its solver, for the cubic spline.

    Stored as bands rather than n x n: the upper list holds the diagonal (row 0)
    and the band above it (row 1), the lower list the band below. Element (i, j)
    exists for |i - j| <= 1; reaching outside the band is a programming error,
    asserted in debug builds and answered with a scratch cell (reads 0, writes
    are dropped) in release builds, so it never corrupts the matrix.

    luSolve factorises in place without pivoting, which is safe for the
    diagonally dominant systems a spline produces. The factors stay in the
    matrix, so further right-hand sides reuse them; resize starts a new matrix.

    Not real-time: resize and luSolve allocate. Any single thread.
*/
class BandMatrix
{
public:
    BandMatrix() = default;
    explicit BandMatrix (int size) { resize (size); }

    /** Makes an n x n matrix of zeros (a negative n counts as 0). */
    void resize (int size);

    int size() const noexcept { return (int) diagonal().size(); }

    double& operator() (int row, int column);
    double operator() (int row, int column) const;

    /** Solves A x = rightHandSide. Returns an empty vector when the right-hand
        side has the wrong length or a zero pivot turns up (a singular system
        that would need pivoting). */
    std::vector<double> luSolve (const std::vector<double>& rightHandSide);

private:
    std::vector<double>& diagonal() noexcept { return upperBands[0]; }
    const std::vector<double>& diagonal() const noexcept { return upperBands[0]; }

    bool isInBand (int row, int column) const noexcept;
    bool decompose();

    std::vector<std::vector<double>> upperBands { {}, {} };
    std::vector<std::vector<double>> lowerBands { {} };
    bool decomposed = false;
    double outsideBand = 0.0;
};
} // namespace corvane
