/*
 * Tests BandMatrix, a tridiagonal matrix read and written by (row, column) and solved with
 * luSolve. exampleMatrix builds an uneven 5×5 diagonally dominant system. multiply forms a
 * right-hand side from a chosen solution using only the three bands, so each solve can be checked
 * against a known answer. The tests cover zeros after resize and two solves in a row on one
 * matrix. They also cover empty results for a wrong-length right-hand side, a zero pivot or an
 * empty matrix, and writes outside the band that leave the solve unaffected in release builds.
 */
#include "Engine/Dsp/BandMatrix.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane
{
namespace
{
    // A diagonally dominant system of the kind a spline builds, with uneven entries.
    BandMatrix exampleMatrix()
    {
        BandMatrix m (5);
        const double diagonal[] = { 4.0, 5.0, 3.5, 6.0, 2.5 };
        const double above[] = { 1.0, -2.0, 0.5, 1.5 };
        const double below[] = { -1.0, 1.0, 2.0, -0.5 };

        for (int i = 0; i < 5; ++i)
            m (i, i) = diagonal[i];

        for (int i = 0; i < 4; ++i)
        {
            m (i, i + 1) = above[i];
            m (i + 1, i) = below[i];
        }

        return m;
    }

    std::vector<double> multiply (const BandMatrix& m, const std::vector<double>& x)
    {
        std::vector<double> result (x.size(), 0.0);

        // Only columns i-1..i+1 are visited, clipped at both edges to match the three bands. Row 0
        // uses columns 0 and 1, and row 4 uses columns 3 and 4.
        for (int i = 0; i < m.size(); ++i)
            for (int j = std::max (0, i - 1); j <= std::min (m.size() - 1, i + 1); ++j)
                result[(size_t) i] += m (i, j) * x[(size_t) j];

        return result;
    }
} // namespace

TEST (BandMatrix, ResizeGivesZerosAndBandElementsKeepTheirValues)
{
    BandMatrix m (3);
    m (0, 0) = 7.0;
    m (2, 1) = -3.0;
    m (1, 2) = 5.0;
    EXPECT_EQ (m (0, 0), 7.0);
    EXPECT_EQ (m (2, 1), -3.0);
    EXPECT_EQ (m (1, 2), 5.0);
    EXPECT_EQ (m (1, 0), 0.0);

    // After resizing to 4, every band element reads zero, including the three set above, as the
    // loop below checks.
    m.resize (4);
    EXPECT_EQ (m.size(), 4);

    for (int i = 0; i < 4; ++i)
        for (int j = std::max (0, i - 1); j <= std::min (3, i + 1); ++j)
            EXPECT_EQ (m (i, j), 0.0) << i << "," << j;
}

TEST (BandMatrix, SolvesAndReusesItsFactorsForAFurtherRightHandSide)
{
    // The right-hand sides come from an untouched copy, so they do not depend on whatever the
    // solves leave in m.
    const auto original = exampleMatrix();
    auto m = exampleMatrix();

    for (const std::vector<double>& expected : { std::vector { 1.0, -2.0, 3.0, 0.5, -1.0 },
                                                 std::vector { 0.0, 4.0, -1.0, 2.0, 7.0 } })
    {
        const auto solution = m.luSolve (multiply (original, expected));
        ASSERT_EQ (solution.size(), expected.size());

        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR (solution[i], expected[i], 1e-12) << i;
    }
}

TEST (BandMatrix, RefusesWhatItCannotSolve)
{
    auto m = exampleMatrix();
    // A right-hand side of length 2 for a size-5 matrix gives an empty vector rather than a
    // partial solution.
    EXPECT_TRUE (m.luSolve ({ 1.0, 2.0 }).empty());

    BandMatrix singular (3); // a zero pivot: unsolvable without pivoting
    singular (0, 1) = 1.0;
    // Entry (0,0) stays zero, so elimination fails at its first pivot, even though this
    // permutation matrix is invertible.
    singular (1, 0) = 1.0;
    singular (2, 2) = 1.0;
    EXPECT_TRUE (singular.luSolve ({ 1.0, 1.0, 1.0 }).empty());

    BandMatrix empty;
    EXPECT_TRUE (empty.luSolve ({}).empty());
}

TEST (BandMatrix, ElementsOutsideTheBandNeverReachTheMatrix)
{
#ifndef NDEBUG
    GTEST_SKIP() << "asserts in debug builds";
#endif
    auto m = exampleMatrix();
    // In release builds these writes, off the band or off the matrix, must land nowhere. Reading
    // (0,2) gives 0, and the solve still returns the all-ones answer of the unchanged system.
    m (0, 2) = 99.0;
    m (4, 0) = 99.0;
    m (-1, 0) = 99.0;
    m (5, 5) = 99.0;
    EXPECT_EQ (m (0, 2), 0.0);

    const std::vector<double> expected { 1.0, 1.0, 1.0, 1.0, 1.0 };
    const auto solution = m.luSolve (multiply (exampleMatrix(), expected));
    ASSERT_EQ (solution.size(), 5u);

    for (double v : solution)
        EXPECT_NEAR (v, 1.0, 1e-12);
}
} // namespace corvane
