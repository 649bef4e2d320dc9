/*
 * Tests makeWindow, which builds an AlignedFloatBuffer of window samples from a WindowKind or a
 * raw int kind, plus makeKaiserWindow and besselI0. Short tables are compared with values worked
 * out by hand. Longer tables are checked for properties: empty and one-sample sizes, symmetry and
 * bounds, the Tukey and Hann-exponential shapes, the Kaiser ends and centre, and whether the
 * flat-top divisor is applied at single precision.
 */
#include "Engine/Dsp/WindowKind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace corvane
{
namespace
{

// The size is asserted first, so a table of the wrong length stops the check before it indexes
// past the end.
void expectValues (const AlignedFloatBuffer& window, const std::vector<double>& expected, const char* what)
{
    ASSERT_EQ (window.size, expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (window[i], expected[i], 1e-6) << what << " at " << i;
}
} // namespace

TEST (WindowKind, SmallTablesHaveTheirExactValues)
{
    // Triangular of length 4 peaks at index 2 and never reaches 0, while Hann of length 3 does
    // reach 0 at both ends.
    expectValues (makeWindow (WindowKind::Triangular, 4), { 0.2, 0.6, 1.0, 0.6 }, "triangular 4");
    expectValues (makeWindow (WindowKind::Hann, 3), { 0.0, 1.0, 0.0 }, "hann 3");
    expectValues (makeWindow (WindowKind::HannSymmetric, 3), { 0.0, 1.0, 0.0 }, "hann symmetric 3");
    expectValues (makeWindow (WindowKind::HannRiseThenFlat, 4), { 0.0, 0.75, 1.0, 1.0 }, "hann then flat 4");
    expectValues (makeWindow (WindowKind::Welch, 3), { 0.75, 1.0, 0.75 }, "welch 3");
    expectValues (makeWindow (WindowKind::Rectangular, 3), { 1.0, 1.0, 1.0 }, "rectangular 3");
    expectValues (makeWindow (WindowKind::Zero, 3), { 0.0, 0.0, 0.0 }, "zero 3");
    // Kind numbers outside the enum, such as 17 and -1, yield an all-zero table of the requested
    // length.
    expectValues (makeWindow (17, 3), { 0.0, 0.0, 0.0 }, "unknown kind 17");
    expectValues (makeWindow (-1, 2), { 0.0, 0.0 }, "unknown kind -1");
    expectValues (makeWindow (WindowKind::Hamming, 3), { 0.08, 1.0, 0.08 }, "hamming 3");
    // The Gaussian values fit exp(-((i - 2) / 2)^2), and the quartic values below fit 1 - ((i - 2)
    // / 2)^4; both centre on index 2.
    expectValues (makeWindow (WindowKind::Gaussian, 4), { std::exp (-1.0), std::exp (-0.25), 1.0, std::exp (-0.25) }, "gaussian 4");
    expectValues (makeWindow (WindowKind::QuarticPlateau, 4), { 0.0, 1.0 - 16.0 / 256.0, 1.0, 1.0 - 16.0 / 256.0 }, "quartic 4");
    // Welch on an even length: centre M/2 = 1.5, half width (n+1)/2 = 2.5.
    expectValues (makeWindow (WindowKind::Welch, 4), { 1 - 0.36, 1 - 0.04, 1 - 0.04, 1 - 0.36 }, "welch 4");
    // Rising Hann over the first half, Welch over the rest.
    expectValues (makeWindow (WindowKind::HannRiseThenWelch, 4), { 0.0, 0.75, 1 - 0.04, 1 - 0.36 }, "hann then welch 4");
}

TEST (WindowKind, EmptyTableForEveryKind)
{
    // Length 0 must give size 0 for every kind number from 0 to 17, including the unknown 17.
    for (int kind = 0; kind <= 17; ++kind)
        EXPECT_EQ (makeWindow (kind, 0).size, 0u) << kind;
    EXPECT_EQ (makeKaiserWindow (3.0, 0).size, 0u);
}

TEST (WindowKind, OneSampleTablesAreFinite)
{
    for (int kind = 0; kind <= 16; ++kind)
    {
        const auto w = makeWindow (kind, 1);
        ASSERT_EQ (w.size, 1u);
        // Formulas built on M = n - 1, like the flat-top sum below, have M = 0 when n is 1; each
        // kind must still return a finite value.
        EXPECT_TRUE (std::isfinite (w[0])) << kind;
    }
}

TEST (WindowKind, FlatTopDividesByTheSinglePrecisionFourPointSix)
{
    constexpr std::uint32_t n = 101;
    const auto w = makeWindow (WindowKind::FlatTop, n);
    // The test name marks this value as 4.6 in single precision. Every sample must equal sum /
    // divisor rounded to float, and dividing by the exact 4.6 must differ on at least one sample.
    const double divisor = 4.599999904632568;
    const double m = n - 1;
    const double pi = std::numbers::pi;

    int matchesFloatDivisor = 0, matchesExactDivisor = 0;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const double sum = 1.0 - 1.93 * std::cos (2 * pi * i / m) + 1.29 * std::cos (4 * pi * i / m)
                           - 0.388 * std::cos (6 * pi * i / m) + 0.0322 * std::cos (8 * pi * i / m);
        matchesFloatDivisor += w[i] == static_cast<float> (sum / divisor);
        matchesExactDivisor += w[i] == static_cast<float> (sum / 4.6);
    }
    EXPECT_EQ (matchesFloatDivisor, static_cast<int> (n));
    EXPECT_LT (matchesExactDivisor, static_cast<int> (n)); // the two divisors round apart on some samples

    // The centre of an odd length peaks just above 1.
    EXPECT_FLOAT_EQ (w[50], static_cast<float> ((1.0 + 1.93 + 1.29 + 0.388 + 0.0322) / divisor));
    EXPECT_GT (w[50], 1.0f);
}

TEST (WindowKind, KaiserEndsAreReciprocalOfI0AndCentreIsOne)
{
    for (std::uint32_t n : { 5u, 101u, 2049u })
    {
        const auto w = makeWindow (WindowKind::Kaiser, n);
        // The ends 1 / I0(3) and the centre of 1 fit the Kaiser form I0(beta sqrt(1 - x^2)) /
        // I0(beta), with beta 3 and x running from -1 to 1.
        const double end = 1.0 / besselI0 (3.0);
        EXPECT_NEAR (w[0], end, 1e-7) << n;
        EXPECT_NEAR (w[n - 1], end, 1e-7) << n;
        EXPECT_FLOAT_EQ (w[n / 2], 1.0f) << n;
        EXPECT_NEAR (w[1], w[n - 2], 1e-7) << n;
    }
    // A larger beta narrows the window.
    const auto wide = makeKaiserWindow (2.0, 65);
    const auto narrow = makeKaiserWindow (8.0, 65);
    // Index 16 of 65 lies halfway from the edge to the centre, where beta 8 must fall below beta
    // 2.
    EXPECT_GT (wide[16], narrow[16]);
}

TEST (WindowKind, BesselI0MatchesKnownValues)
{
    // I0 is even and exactly 1 at 0. I0(10), near 2816, is checked as a ratio so that its
    // tolerance is relative.
    EXPECT_EQ (besselI0 (0.0), 1.0);
    EXPECT_NEAR (besselI0 (1.0), 1.2660658777520082, 1e-6);
    EXPECT_NEAR (besselI0 (3.0), 4.880792585865024, 5e-6);
    EXPECT_NEAR (besselI0 (-3.0), besselI0 (3.0), 1e-12);
    EXPECT_NEAR (besselI0 (10.0) / 2815.716628466254, 1.0, 1e-6);
}

TEST (WindowKind, ShapesAreBoundedAndSymmetricWhereTheyShouldBe)
{
    constexpr std::uint32_t n = 257;
    // Kinds whose formula is symmetric about (n - 1) / 2.
    for (auto kind : { WindowKind::Hamming, WindowKind::Hann, WindowKind::HannSymmetric, WindowKind::Blackman,
                       WindowKind::BlackmanHarris, WindowKind::Welch, WindowKind::Kaiser, WindowKind::Tukey,
                       WindowKind::FlatTop, WindowKind::HannExponential })
    {
        const auto w = makeWindow (kind, n);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            EXPECT_NEAR (w[i], w[n - 1 - i], 2e-6) << static_cast<int> (kind) << " at " << i;
            // Flat top may rise to about 4.6402 / 4.6 ≈ 1.0087 and dip below zero, so it gets
            // wider bounds; the other kinds must stay within [0, 1] up to rounding.
            EXPECT_LE (w[i], kind == WindowKind::FlatTop ? 1.009f : 1.000001f);
            EXPECT_GE (w[i], kind == WindowKind::FlatTop ? -0.1f : -1e-6f);
        }
        EXPECT_NEAR (w[n / 2], kind == WindowKind::FlatTop ? 4.6402 / 4.6 : 1.0, 1e-3) << static_cast<int> (kind);
    }
}

TEST (WindowKind, TukeyTapersTheOuterQuartersOnly)
{
    constexpr std::uint32_t n = 401; // M = 400
    const auto w = makeWindow (WindowKind::Tukey, n);
    // With M = 400 each end tapers as a raised cosine over 100 samples, so indices 50 and 350 sit
    // halfway at 0.5, and indices 100 through 300 are exactly 1.
    EXPECT_NEAR (w[0], 0.0, 1e-7);
    EXPECT_NEAR (w[50], 0.5, 1e-6);   // middle of the rising quarter
    EXPECT_NEAR (w[99], 0.5 * (1 + std::cos (std::numbers::pi * (99.0 / 100.0 - 1.0))), 1e-6);
    for (std::uint32_t i = 100; i <= 300; ++i)
        EXPECT_EQ (w[i], 1.0f) << i;
    EXPECT_NEAR (w[350], 0.5, 1e-6);
    EXPECT_NEAR (w[400], 0.0, 1e-7);
}

TEST (WindowKind, HannExponentialDecaysAwayFromTheCentre)
{
    constexpr std::uint32_t n = 129; // M = 128
    const auto w = makeWindow (WindowKind::HannExponential, n);
    // With M = 128 the centre is index 64. At indices 32 and 96 the Hann factor is 0.5 and the
    // expected decay factor is e^-1, so the product is 0.5 e^-1.
    EXPECT_FLOAT_EQ (w[64], 1.0f);
    EXPECT_NEAR (w[32], 0.5 * std::exp (-1.0), 1e-6);
    EXPECT_NEAR (w[96], 0.5 * std::exp (-1.0), 1e-6);
}
} // namespace corvane
