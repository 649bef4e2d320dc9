#include "Engine/Dsp/FloatRing.h"

#include <gtest/gtest.h>

namespace corvane
{
TEST (FloatRing, NewestAtIndexAndOlderEntriesBehindIt)
{
    FloatRing<4> ring;
    for (int i = 1; i <= 6; ++i)
        ring.write ((float) i);

    EXPECT_EQ (ring.index, 6 % 4);
    EXPECT_EQ (ring.newest(), 6.0f);
    EXPECT_EQ (ring.ago (1), 5.0f);
    EXPECT_EQ (ring.ago (3), 3.0f);
    EXPECT_EQ (ring.ago (4), 6.0f); // a whole turn comes back to the newest
}
} // namespace corvane
