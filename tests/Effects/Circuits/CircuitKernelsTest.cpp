/*
 * Tests the small numeric kernels behind the circuit stages: closed-form 3x3 and 4x4 inverses, the
 * Newton convergence check, polynomial coefficient arithmetic and the unit-interval argument
 * check. Each test calls a kernel directly with hand-picked inputs. The results are compared with
 * identity products, expected coefficient lists or the expected exception text.
 */
#include "Effects/Circuits/CircuitKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace corvane
{
namespace
{
// Copies every coefficient into a vector in index order so EXPECT_EQ can compare the whole list at
// once.
std::vector<float> coefficientsOf (const Polynomial& p)
{
    std::vector<float> out;
    for (int k = 0; k < p.size(); ++k)
        out.push_back (p[k]);
    return out;
}

// Lets one helper take either matrix size by forwarding to the matrix's own allFinite.
template <typename Matrix>
bool allFinite (const Matrix& m)
{
    return m.allFinite();
}
} // namespace

TEST (CircuitKernels, InverseOfIdentityIsIdentity)
{
    // The identity must come back exactly, not just within a tolerance.
    EXPECT_EQ (inverse3 (Matrix3::Identity()), Matrix3::Identity());
    EXPECT_EQ (inverse4 (Matrix4::Identity()), Matrix4::Identity());
}

TEST (CircuitKernels, InversesOfWellConditionedMatricesAreExact)
{
    Matrix3 a;
    a << 4.0, 1.0, 0.5, -1.0, 3.0, 0.25, 0.3, -0.7, 2.0;
    Matrix3 b;
    b << 1e-3, 2e-4, 0.0, -5e-4, 2e-3, 1e-4, 0.0, 3e-4, 1.5e-3;

    for (const Matrix3& m : { a, b })
        EXPECT_LT ((m * inverse3 (m) - Matrix3::Identity()).cwiseAbs().maxCoeff(), 1e-12);

    // Shaped like the stages' Jacobians: conductances of very different sizes.
    Matrix4 c;
    // Matrix c holds entries from about 1e-2 down to 2e-7 in the same matrix.
    c << -0.0113, 0.0, 2e-4, 1.1e-3, 0.0, 3.9e-3, 4.5e-6, 0.0, -1.2e-3, 4.5e-6, 1.2e-3, 1.1e-3, -2e-7, 0.0, -3e-7, 4.6e-6;
    Matrix4 d;
    d << 5.0, 1.0, 0.0, 2.0, 1.0, 4.0, 1.0, 0.0, 0.0, 1.0, 3.0, 1.0, 2.0, 0.0, 1.0, 6.0;

    for (const Matrix4& m : { c, d })
        EXPECT_LT ((m * inverse4 (m) - Matrix4::Identity()).cwiseAbs().maxCoeff(), 1e-12);
}

TEST (CircuitKernels, ZeroRowGivesNonFiniteEntriesWithoutThrowing)
{
    Matrix3 a;
    a << 1.0, 2.0, 3.0, 0.0, 0.0, 0.0, 4.0, 5.0, 7.0;
    Matrix4 b = Matrix4::Identity();
    b.row (2).setZero();

    // A singular matrix with a zero row must give at least one non-finite entry instead of
    // throwing, so callers have to check finiteness themselves.
    EXPECT_NO_THROW ({
        EXPECT_FALSE (allFinite (inverse3 (a)));
        EXPECT_FALSE (allFinite (inverse4 (b)));
    });
}

TEST (CircuitKernels, ConvergenceIsStrictAndRefusesNaN)
{
    const double t = newtonTolerance;
    struct Case
    {
        Vector4 step;
        bool expected;
    };
    // The check is strict. Every entry must be below t in magnitude, either sign, so an entry
    // equal to t fails, and so do NaN and infinity.
    const Case cases[] = {
        { Vector4 (0.0, 0.0, 0.0, 0.0), true },
        { Vector4 (0.5 * t, -0.5 * t, 0.9 * t, -0.9 * t), true },
        { Vector4 (0.0, t, 0.0, 0.0), false },
        { Vector4 (0.0, 0.0, -t, 0.0), false },
        { Vector4 (0.0, 0.0, 0.0, std::numeric_limits<double>::quiet_NaN()), false },
        { Vector4 (std::numeric_limits<double>::infinity(), 0.0, 0.0, 0.0), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (converged (c.step, t), c.expected) << c.step.transpose();

    // The same rule holds for 3-vectors.
    EXPECT_TRUE (converged (Vector3 (0.0, 0.0, 0.0), t));
    EXPECT_FALSE (converged (Vector3 (std::nan (""), 0.0, 0.0), t));
}

TEST (CircuitKernels, PolynomialArithmetic)
{
    // {1, 1} times itself gives {1, 2, 1}.
    EXPECT_EQ (coefficientsOf (product ({ 1.0f, 1.0f }, { 1.0f, 1.0f })), (std::vector<float> { 1.0f, 2.0f, 1.0f }));

    // Adding a longer polynomial extends the shorter one. Adding a shorter one only changes the
    // leading entries and keeps the tail.
    Polynomial sum { 1.0f };
    sum += Polynomial { 0.0f, 2.0f, 3.0f };
    EXPECT_EQ (coefficientsOf (sum), (std::vector<float> { 1.0f, 2.0f, 3.0f }));

    Polynomial longer { 1.0f, 2.0f, 3.0f };
    longer += Polynomial { 1.0f };
    EXPECT_EQ (coefficientsOf (longer), (std::vector<float> { 2.0f, 2.0f, 3.0f }));

    for (int fs : { 44100, 96000 })
    {
        const float twoFs = (float) (2 * fs);
        const Polynomial p { -twoFs, twoFs };
        // Exact equality requires the float products to match this expression. The middle
        // coefficient is the sum of two equal cross terms, and in float that is exactly -2 * twoFs
        // * twoFs (twoFs = 88200 at 44100 Hz).
        EXPECT_EQ (coefficientsOf (product (p, p)), (std::vector<float> { twoFs * twoFs, -2.0f * twoFs * twoFs, twoFs * twoFs })) << fs;
    }

    EXPECT_EQ (coefficientsOf (2.5f * Polynomial { 1.0f, -2.0f }), (std::vector<float> { 2.5f, -5.0f }));
    // An empty polynomial times anything has size 0.
    EXPECT_EQ (product (Polynomial {}, Polynomial { 1.0f }).size(), 0);
}

TEST (CircuitKernels, UnitIntervalCheck)
{
    // Both ends of the interval are accepted.
    for (double v : { 0.0, 0.5, 1.0 })
        EXPECT_NO_THROW (requireUnitInterval (v, "x"));

    // Values just outside the interval, NaN and infinity must throw std::out_of_range, and what()
    // must return the caller's text unchanged.
    for (double v : { -1e-9, 1.0000001, std::nan (""), std::numeric_limits<double>::infinity() })
    {
        try
        {
            requireUnitInterval (v, "Knob is outside");
            ADD_FAILURE() << v << " accepted";
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ (e.what(), "Knob is outside");
        }
    }
}
} // namespace corvane
