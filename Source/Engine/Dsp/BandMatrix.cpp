/*
 * Tridiagonal storage indexed by row: the diagonal, the band above and the band below each hold n
 * entries at the row's index, so lowerBands[0][0] and upperBands[1][n-1] are never read. luSolve
 * factorises once through decompose, marks the factors as kept, then runs a forward and a back
 * substitution; resize clears that mark.
 */
#include "Engine/Dsp/BandMatrix.h"

#include <juce_core/juce_core.h>

namespace corvane
{
void BandMatrix::resize (int size)
{
    const auto n = (std::size_t) juce::jmax (0, size);

    for (auto& band : upperBands)
        band.assign (n, 0.0);

    for (auto& band : lowerBands)
        band.assign (n, 0.0);

    decomposed = false;
}

bool BandMatrix::isInBand (int row, int column) const noexcept
{
    return row >= 0 && column >= 0 && row < size() && column < size()
           && std::abs (row - column) <= 1;
}

double& BandMatrix::operator() (int row, int column)
{
    if (! isInBand (row, column))
    {
        jassertfalse;
        outsideBand = 0.0;
        return outsideBand;
    }

    // Element (row, row+1) lives at upperBands[1][row], and element (row, row-1) at
    // lowerBands[0][row].
    if (column >= row)
        return upperBands[(std::size_t) (column - row)][(std::size_t) row];

    return lowerBands[0][(std::size_t) row];
}

double BandMatrix::operator() (int row, int column) const
{
    if (! isInBand (row, column))
    {
        jassertfalse;
        return 0.0;
    }

    if (column >= row)
        return upperBands[(std::size_t) (column - row)][(std::size_t) row];

    return lowerBands[0][(std::size_t) row];
}

bool BandMatrix::decompose()
{
    // Doolittle factorisation: L has a unit diagonal and keeps its multipliers
    // in the lower band; U overwrites the diagonal and the band above.
    auto& d = diagonal();
    auto& above = upperBands[1];
    auto& below = lowerBands[0];

    for (std::size_t i = 1; i < d.size(); ++i)
    {
        if (d[i - 1] == 0.0)
            return false;

        // The multiplier l_i = a(i,i-1) / u(i-1) replaces the entry below the diagonal, and u_i =
        // a(i,i) - l_i a(i-1,i) replaces the diagonal; for [[2,1],[1,2]] this gives l_1 = 0.5 and
        // u_1 = 1.5.
        below[i] /= d[i - 1];
        d[i] -= below[i] * above[i - 1];
    }

    return d.empty() || d.back() != 0.0;
}

std::vector<double> BandMatrix::luSolve (const std::vector<double>& rightHandSide)
{
    const auto n = diagonal().size();

    if (rightHandSide.size() != n)
        return {};

    if (! decomposed)
    {
        if (! decompose())
            return {};

        decomposed = true;
    }

    const auto& d = diagonal();
    const auto& above = upperBands[1];
    const auto& below = lowerBands[0];

    std::vector<double> x (rightHandSide);

    // The forward pass solves L y = b and the back pass U x = y; with those factors and b = (3,
    // 3), y = (3, 1.5), then x_1 = 1 and x_0 = (3 - 1) / 2 = 1.
    for (std::size_t i = 1; i < n; ++i)
        x[i] -= below[i] * x[i - 1];

    for (std::size_t i = n; i-- > 0;)
    {
        if (i + 1 < n)
            x[i] -= above[i] * x[i + 1];

        x[i] /= d[i];
    }

    return x;
}
} // namespace corvane
