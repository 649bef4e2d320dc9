/*
 * Tests the IIRFilter template with a hand-worked second-order case, checks that splitting the
 * input into blocks does not change the output, and checks in-place processing when taps change in
 * mid-stream. feedForward holds order + 1 taps and feedBack holds order taps, and as the formula
 * below shows, index 0 applies to the oldest sample.
 */
#include "Effects/Circuits/IIRFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvane
{
TEST (IIRFilter, HandWorkedSecondOrderCase)
{
    // y[n] = 0.5 x[n-2] + 0.25 x[n-1] + 1 x[n] + 0.1 y[n-2] - 0.5 y[n-1]
    IIRFilter<double, 2> filter;
    filter.feedForward = { 0.5, 0.25, 1.0 };
    filter.feedBack = { 0.1, -0.5 };

    const std::vector<double> x { 1.0, 2.0, 0.0, -1.0 };
    std::vector<double> y (4);
    // The history starts at zero, which is why y0 equals x0 = 1.
    filter.process (x.data(), y.data(), 4);

    // y0 = 1; y1 = 0.25 + 2 - 0.5 = 1.75; y2 = 0.5 + 0.5 + 0 + 0.1 - 0.875 = 0.225;
    // y3 = 1 + 0 - 1 + 0.175 - 0.1125 = 0.0625
    const double expected[] = { 1.0, 1.75, 0.225, 0.0625 };
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (y[(size_t) i], expected[i], 1e-15) << i;
}

TEST (IIRFilter, BlockCuttingDoesNotChangeTheOutput)
{
    std::vector<float> x (2000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) (std::sin (0.05 * (double) i) + 0.3 * std::sin (1.3 * (double) i));

    // Every run builds a new third-order filter, so the block split is the only thing that
    // differs.
    auto run = [&] (int blockSize) {
        IIRFilter<float, 3> filter;
        filter.feedForward = { 0.1f, -0.2f, 0.3f, 0.5f };
        filter.feedBack = { 0.2f, -0.6f, 0.9f };
        std::vector<float> y (x.size());
        for (size_t start = 0; start < x.size(); start += (size_t) blockSize)
        {
            const int n = (int) std::min<size_t> ((size_t) blockSize, x.size() - start);
            filter.process (x.data() + start, y.data() + start, n);
        }
        return y;
    };

    const auto whole = run ((int) x.size());
    for (int blockSize : { 1, 7, 256 })
        EXPECT_EQ (run (blockSize), whole) << blockSize;
}

TEST (IIRFilter, ProcessesInPlaceAndTapChangesKeepTheHistory)
{
    IIRFilter<float, 1> filter;
    filter.feedForward = { 0.0f, 1.0f };
    filter.feedBack = { 0.5f };

    float buffer[] = { 1.0f, 0.0f };
    // Input and output are the same buffer. With x1 = 0, y1 = 0.5 * y0 = 0.5.
    filter.process (buffer, buffer, 2);
    EXPECT_EQ (buffer[0], 1.0f);
    EXPECT_EQ (buffer[1], 0.5f);

    // New taps read the kept x[n-1] = 0 and y[n-1] = 0.5.
    filter.feedForward = { 2.0f, 1.0f };
    filter.feedBack = { 1.0f };
    float next = 0.0f;
    // 2 * 0 + 1 * 0 + 1 * 0.5 gives 0.5, while a cleared history would give 0.
    filter.process (&next, &next, 1);
    EXPECT_EQ (next, 0.5f);
}
} // namespace corvane
