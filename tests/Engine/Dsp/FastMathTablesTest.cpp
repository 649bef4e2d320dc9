/*
 * Tests fastExp and the lookup tables behind the fast exponential and logarithm, which
 * initFastMathTables fills once for the suite. fastExp must give 0 at and below lowLimit, infinity
 * at and above highLimit, and NaN for NaN. Between the limits its relative error must stay within
 * a bound that grows with |x|. The table tests check fixed entries, increasing order, rebuilt
 * doubles and the constants repeated across each lane of the float exp and log tables.
 */
#include "Engine/Dsp/FastMathTables.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace corvane
{
namespace
{
    // The test treats these as the saturation edges: fastExp must return exactly 0 at lowLimit and
    // infinity at highLimit.
    constexpr double lowLimit = -708.3964185322641;
    constexpr double highLimit = 709.782712893384;

    class FastMathTablesTest : public ::testing::Test
    {
    protected:
        // This runs once before any test in the suite, so every test reads filled tables.
        static void SetUpTestSuite() { initFastMathTables(); }
    };

    double relativeError (double x)
    {
        const double exact = std::exp (x);
        // The error is relative, because exp spans hundreds of orders of magnitude over the range
        // swept below.
        return std::abs (fastExp (x) - exact) / exact;
    }
} // namespace

TEST_F (FastMathTablesTest, FastExpLimits)
{
    const double inf = std::numeric_limits<double>::infinity();

    EXPECT_EQ (fastExp (0.0), 1.0);
    EXPECT_EQ (fastExp (lowLimit), 0.0);
    EXPECT_EQ (fastExp (-1000.0), 0.0);
    EXPECT_EQ (fastExp (-inf), 0.0);
    EXPECT_EQ (fastExp (highLimit), inf);
    EXPECT_EQ (fastExp (1000.0), inf);
    EXPECT_EQ (fastExp (inf), inf);
    EXPECT_TRUE (std::isnan (fastExp (std::numeric_limits<double>::quiet_NaN())));

    // Just inside, the results are finite and as accurate as anywhere near the ends.
    for (int steps = 1; steps <= 4096; steps *= 4)
    {
        // Each pass moves 1, 4, 16, 64, 256, 1024 and then 4096 representable doubles inward from
        // both limits.
        double low = lowLimit, high = highLimit;

        for (int i = 0; i < steps; ++i)
        {
            low = std::nextafter (low, 0.0);
            high = std::nextafter (high, 0.0);
        }

        EXPECT_GT (fastExp (low), 0.0) << steps;
        EXPECT_TRUE (std::isfinite (fastExp (high))) << steps;
        EXPECT_LT (relativeError (low), 1e-13) << steps;
        EXPECT_LT (relativeError (high), 1e-13) << steps;
    }
}

TEST_F (FastMathTablesTest, FastExpSweepStaysCloseToTheLibraryExponential)
{
    // The reduced argument carries the rounding of x * 2048 / ln 2, so the
    // error bound grows with |x|: a couple of ulps near 0, about 1e-13 at the ends.
    // An irrational step visits every table entry and rounding phase.
    const double step = 0.000731 * std::numbers::sqrt2;
    double worst = 0.0, worstScaled = 0.0, sumUnit = 0.0;
    long countUnit = 0;

    // Starting 1e-9 above lowLimit keeps the first x off the edge where the result is forced to 0.
    for (double x = lowLimit + 1e-9; x < highLimit; x += step)
    {
        const double error = relativeError (x);
        worst = std::max (worst, error);
        // Dividing by max(1, |x|) turns the growing bound into one limit per unit of |x| that
        // holds across the whole range.
        worstScaled = std::max (worstScaled, error / std::max (1.0, std::abs (x)));

        if (std::abs (x) <= 1.0)
        {
            sumUnit += error;
            ++countUnit;
        }
    }

    EXPECT_LT (worst, 1e-13);
    EXPECT_LT (worstScaled, 4e-16);
    // Near zero the mean error must also be small, not just the worst case.
    EXPECT_LT (sumUnit / (double) countUnit, 1e-16);
}

TEST_F (FastMathTablesTest, Exp2TableHoldsTheFractionsOfPowersOfTwo)
{
    // This keeps the 52 stored fraction bits of a double and drops the sign and exponent.
    const auto fractionOf = [] (double v) { return std::bit_cast<std::uint64_t> (v) & ((std::uint64_t (1) << 52) - 1); };

    EXPECT_EQ (fastExp2Table.fractions[0], 0u);
    EXPECT_EQ (fastExp2Table.fractions[1024], 0x6A09E667F3BCDu); // sqrt 2
    // Entry 512 is a quarter of the way through: 2^(512/2048) = 2^0.25, the square root of √2.
    EXPECT_EQ (fastExp2Table.fractions[512], fractionOf (std::sqrt (std::numbers::sqrt2)));

    for (int i = 1; i < 2048; ++i)
    {
        // Strictly rising fractions mean no two entries repeat. ASSERT stops at the first one out
        // of order.
        ASSERT_GT (fastExp2Table.fractions[i], fastExp2Table.fractions[i - 1]) << i;
        // Putting the biased exponent 1023, that of 2^0, above a stored fraction gives a double in
        // [1, 2). That double must equal 2^(i/2048).
        const double rebuilt = std::bit_cast<double> ((std::uint64_t (1023) << 52) | fastExp2Table.fractions[i]);
        ASSERT_NEAR (rebuilt, std::exp2 (i / 2048.0), 2.3e-16) << i;
    }

    EXPECT_DOUBLE_EQ (fastExp2Table.scale, 2048.0 / std::numbers::ln2);
    EXPECT_DOUBLE_EQ (fastExp2Table.inverseScale, std::numbers::ln2 / 2048.0);
}

TEST_F (FastMathTablesTest, SinglePrecisionExpTableEntriesAndConstants)
{
    EXPECT_EQ (fastExpTable.fractions[0], 0u);
    EXPECT_EQ (fastExpTable.fractions[512], 0x3504F3u); // sqrt 2 as a float
    // Entries hold 23-bit float fractions. Entry 512 being √2 means 1024 entries per octave, so
    // entry 256 is 2^0.25.
    EXPECT_EQ (fastExpTable.fractions[256], std::bit_cast<std::uint32_t> ((float) std::pow (2.0, 0.25)) & 0x7fffffu);

    // Each constant is stored eight times, and every lane is checked.
    for (int lane = 0; lane < 8; ++lane)
    {
        EXPECT_EQ (fastExpTable.lowLimit[lane], -88.0f);
        EXPECT_EQ (fastExpTable.highLimit[lane], 88.0f);
        EXPECT_FLOAT_EQ (fastExpTable.scale[lane], 1477.3197f);
        EXPECT_FLOAT_EQ (fastExpTable.inverseScale[lane], 6.7690155e-4f);
        EXPECT_EQ (fastExpTable.one[lane], 1.0f);
        EXPECT_EQ (fastExpTable.exponentBias[lane], 130048);
        EXPECT_EQ (fastExpTable.indexMask[lane], 1023);
        EXPECT_EQ (fastExpTable.absoluteValueMask[lane], 0x7fffffffu);
    }
}

TEST_F (FastMathTablesTest, LogTableEntriesInterpolateTheLogarithm)
{
    // Each entry pairs a value with a slope. Entry 1024 holds ln(1 + 1024/2048) = ln 1.5. The
    // slope of entry 2047 is 1/(1 + 2047/2048) divided by 8388608.
    EXPECT_EQ (fastLogTable.entries[0][0], 0.0f);
    EXPECT_FLOAT_EQ (fastLogTable.entries[1024][0], (float) std::log (1.5));
    EXPECT_FLOAT_EQ (fastLogTable.entries[2047][1], (float) (1.0 / ((1.0 + 2047.0 / 2048.0) * 8388608.0)));

    // Value plus slope times the 4096 fraction steps lands on the next entry.
    for (int i : { 0, 1, 700, 2046 })
        EXPECT_NEAR (fastLogTable.entries[i][0] + 4096.0 * fastLogTable.entries[i][1], std::log (1.0 + (i + 1) / 2048.0), 2e-7) << i;

    // The log table's constants are repeated in four lanes, and each lane is checked.
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ (fastLogTable.exponentMask[lane], 0x7f800000u);
        EXPECT_EQ (fastLogTable.indexMask[lane], 0x7ff000u);
        EXPECT_EQ (fastLogTable.fractionMask[lane], 0xfffu);
        EXPECT_EQ (fastLogTable.one[lane], 1.0f);
        EXPECT_FLOAT_EQ (fastLogTable.ln2Step[lane], (float) (std::numbers::ln2 / 8388608.0));
    }
}
} // namespace corvane
