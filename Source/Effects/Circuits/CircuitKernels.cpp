/*
 * Implements the circuit models' shared helpers: Eigen matrix inverses, fixed-capacity polynomial
 * arithmetic that truncates rather than grows, and the unit-interval knob check.
 */
#include "Effects/Circuits/CircuitKernels.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <stdexcept>

namespace corvane
{
Matrix3 inverse3 (const Matrix3& m) noexcept
{
    return m.inverse();
}

Matrix4 inverse4 (const Matrix4& m) noexcept
{
    return m.inverse();
}

Polynomial::Polynomial (std::initializer_list<float> values) noexcept
{
    // Coefficients beyond the capacity are dropped after the debug assertion.
    jassert ((int) values.size() <= capacity);

    for (float v : values)
    {
        if (count == capacity)
            break;

        coefficients[(size_t) count++] = v;
    }
}

Polynomial& Polynomial::operator+= (const Polynomial& b) noexcept
{
    const int common = std::min (count, b.count);

    for (int k = 0; k < common; ++k)
        coefficients[(size_t) k] += b.coefficients[(size_t) k];

    // Example: {1, 2} += {3, 4, 5} gives {4, 6, 5}.
    for (int k = common; k < b.count; ++k)
        coefficients[(size_t) k] = b.coefficients[(size_t) k];

    count = std::max (count, b.count);
    return *this;
}

Polynomial product (const Polynomial& a, const Polynomial& b) noexcept
{
    Polynomial result;

    if (a.count == 0 || b.count == 0)
        return result;

    jassert (a.count + b.count - 1 <= Polynomial::capacity);
    // The result starts with zeroed coefficients, so the sums accumulate from 0, and terms past
    // the capacity are skipped. Example: {1, 1} times {1, -1} gives {1, 0, -1}.
    result.count = std::min (a.count + b.count - 1, Polynomial::capacity);

    for (int j = 0; j < b.count; ++j)
        for (int i = 0; i < a.count && i + j < result.count; ++i)
            result.coefficients[(size_t) (i + j)] += a.coefficients[(size_t) i] * b.coefficients[(size_t) j];

    return result;
}

Polynomial scaled (const Polynomial& a, float s) noexcept
{
    Polynomial result = a;

    for (int k = 0; k < result.count; ++k)
        result.coefficients[(size_t) k] *= s;

    return result;
}
} // namespace corvane

namespace corvane
{
void requireUnitInterval (double value, const char* message)
{
    // The test is negated so that NaN, for which both comparisons fail, is refused too.
    if (! (value >= 0.0 && value <= 1.0))
        throw std::out_of_range (message);
}
} // namespace corvane
