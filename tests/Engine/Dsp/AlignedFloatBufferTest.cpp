/*
 * Tests AlignedFloatBuffer, a float array whose data pointer is 16-byte aligned and lies within a
 * larger storage block that it owns. The array is zero-filled on construction. The helpers fill a
 * buffer with 1..n, so that moves and shifts can be checked by its contents. shiftIn acts as a
 * sliding history: the oldest count samples leave the front, and the new block, times gain, is
 * appended at the end. A count larger than the size leaves the buffer untouched.
 */
#include "Engine/Dsp/AlignedFloatBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace corvane
{
namespace
{
std::vector<float> contents (const AlignedFloatBuffer& b) { return { b.begin(), b.end() }; }

AlignedFloatBuffer countingBuffer (std::uint32_t n)
{
    // Values start at 1 rather than 0, so a slot the buffer zeroed is never mistaken for one this
    // loop filled.
    AlignedFloatBuffer b (n);
    for (std::uint32_t i = 0; i < n; ++i)
        b[i] = static_cast<float> (i + 1);
    return b;
}
} // namespace

TEST (AlignedFloatBuffer, DataIsSixteenByteAlignedAndZeroed)
{
    for (std::uint32_t n : { 0u, 1u, 3u, 17u, 1000u })
    {
        AlignedFloatBuffer b (n);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (b.data) % 16, 0u) << n;
        EXPECT_GE (b.data, b.storage);
        // This bounds how far the aligned start may lie past storage: data sits at most 16
        // elements after storage, for every size including 0.
        EXPECT_LE (b.data + n, b.storage + n + 16);
        EXPECT_TRUE (b.owned);
        for (float v : b)
            EXPECT_EQ (v, 0.0f);
    }
}

TEST (AlignedFloatBuffer, MoveHandsOverTheStorage)
{
    auto a = countingBuffer (4);
    auto* data = a.data;
    AlignedFloatBuffer b (std::move (a));
    EXPECT_EQ (b.data, data);
    // The moved-from buffer is left with no data and no ownership, so the storage now belongs only
    // to b.
    EXPECT_EQ (a.data, nullptr);
    EXPECT_FALSE (a.owned);
    EXPECT_EQ (contents (b), (std::vector<float> { 1, 2, 3, 4 }));

    AlignedFloatBuffer c (2);
    // Move assignment over a buffer of size 2 takes b's size and contents and replaces c's own.
    c = std::move (b);
    EXPECT_EQ (c.size, 4u);
    EXPECT_EQ (contents (c), (std::vector<float> { 1, 2, 3, 4 }));
}

TEST (AlignedFloatBuffer, ShiftInSlidesHistoryAndAppendsScaledSamples)
{
    const float block[] = { 10, 20, 30, 40, 50, 60 };
    struct Case
    {
        std::uint32_t count;
        float gain;
        std::vector<float> expected;
    };
    // With history 1..5, count 2 and gain 0.5, the values 1 and 2 drop off and 3, 4, 5 slide to
    // the front. Then 10 × 0.5 and 20 × 0.5 fill the last two slots.
    const Case cases[] = {
        { 0, 2.0f, { 1, 2, 3, 4, 5 } },        // nothing arrives: unchanged
        { 2, 0.5f, { 3, 4, 5, 5, 10 } },       // oldest two leave, new ones scaled
        { 5, 1.0f, { 10, 20, 30, 40, 50 } },   // count = size replaces everything
        { 6, 1.0f, { 1, 2, 3, 4, 5 } },        // longer than the history: ignored
    };
    for (const auto& c : cases)
    {
        auto b = countingBuffer (5);
        b.shiftIn (block, c.count, c.gain);
        EXPECT_EQ (contents (b), c.expected) << "count " << c.count;
    }
}

TEST (AlignedFloatBuffer, RepeatedShiftsKeepTheNewestSamplesInOrder)
{
    AlignedFloatBuffer history (8);
    float next = 1.0f;
    // The blocks of 3, 1, 4, 2 and 3 make 13 samples numbered 1..13, which is more than the 8
    // slots. Early samples are therefore pushed out across several calls of different lengths.
    for (std::uint32_t block : { 3u, 1u, 4u, 2u, 3u })
    {
        std::vector<float> samples;
        for (std::uint32_t i = 0; i < block; ++i)
            samples.push_back (next++);
        history.shiftIn (samples.data(), block, 1.0f);
    }
    // 13 samples pushed; the last 8 remain, oldest first.
    EXPECT_EQ (contents (history), (std::vector<float> { 6, 7, 8, 9, 10, 11, 12, 13 }));
}
} // namespace corvane
