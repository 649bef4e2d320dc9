#pragma once

#include <Eigen/Dense>

#include <array>
#include <cmath>

namespace corvane
{
/** The numeric pieces the circuit models share: small matrix inverses for the
    Newton steps, the Newton convergence test and fixed-capacity polynomials
    for the bilinear transforms of the tone filters.

    Matrices are filled row by row: entry (r, c) belongs to residual r and
    unknown c. Everything here is free of allocation and of exceptions, so the
    audio thread may use all of it.
*/
using Matrix3 = Eigen::Matrix3d;
using Matrix4 = Eigen::Matrix4d;
using Vector3 = Eigen::Vector3d;
using Vector4 = Eigen::Vector4d;

/** Newton stopping threshold of the circuit solvers, the square root of 2^-52. */
inline constexpr double newtonTolerance = 0x1p-26;

/** Exact inverses without pivoting checks: a singular matrix gives non-finite
    entries (which the Newton loops treat as not converged), never an exception. */
Matrix3 inverse3 (const Matrix3& m) noexcept;
Matrix4 inverse4 (const Matrix4& m) noexcept;

/** True when every |step k| is strictly below the tolerance; NaN is never below. */
template <typename Vector>
bool converged (const Vector& step, double tolerance) noexcept
{
    for (int k = 0; k < (int) step.size(); ++k)
        if (! (std::abs (step[k]) < tolerance))
            return false;

    return true;
}

/** A polynomial in ascending powers of z with single-precision coefficients.

    The capacity is fixed so that the tone filters can redo their bilinear
    transforms on the audio thread; the largest product they form has four
    coefficients. An operation that would exceed the capacity keeps the
    leading coefficients only (and asserts in debug builds).
*/
class Polynomial
{
public:
    static constexpr int capacity = 8;

    Polynomial() noexcept = default;
    Polynomial (std::initializer_list<float> coefficients) noexcept;

    int size() const noexcept { return count; }
    float operator[] (int k) const noexcept { return coefficients[(size_t) k]; }

    /** Adds b coefficient by coefficient; b's further coefficients are appended. */
    Polynomial& operator+= (const Polynomial& b) noexcept;

private:
    friend Polynomial product (const Polynomial&, const Polynomial&) noexcept;
    friend Polynomial scaled (const Polynomial&, float) noexcept;

    std::array<float, capacity> coefficients {};
    int count = 0;
};

/** The product a * b: coefficient k = sum over j of a[k - j] * b[j], in order of j. */
Polynomial product (const Polynomial& a, const Polynomial& b) noexcept;

/** Every coefficient of a times s. */
Polynomial scaled (const Polynomial& a, float s) noexcept;

inline Polynomial operator* (float s, const Polynomial& a) noexcept { return scaled (a, s); }
} // namespace corvane

namespace corvane
{
/** Throws std::out_of_range with the message unless 0 <= value <= 1; a
    non-finite value is refused too. The circuit models' knob checks. */
void requireUnitInterval (double value, const char* message);
} // namespace corvane
