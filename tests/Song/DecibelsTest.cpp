/*
 * Checks that powerToDecibels gives 10 * log10 of the power and returns the given floor for any
 * value under it, including zero, negative numbers and NaN.
 */
#include "Song/Decibels.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane
{
TEST (PowerToDecibels, TenLogTenAboveTheFloor)
{
    constexpr double floorDb = -100.0;
    // For example, 2.0 gives 10 * log10 (2), about 3.0103 dB, and 1e-12 gives -120 dB, which falls
    // under the -100 dB floor.
    const struct
    {
        double power;
        double expected;
    } cases[] = { { 1.0, 0.0 },
                  { 0.001, -30.0 },
                  { 2.0, 3.0103 },
                  { 1.0e-12, floorDb }, // -120 dB lies below the floor
                  { 0.0, floorDb },
                  { -1.0, floorDb },
                  { std::numeric_limits<double>::quiet_NaN(), floorDb } };

    for (const auto& c : cases)
        EXPECT_NEAR (powerToDecibels (c.power, floorDb), c.expected, 1.0e-4) << c.power;
}
} // namespace corvane
