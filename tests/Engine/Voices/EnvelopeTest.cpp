/*
 * Checks Envelope through its public calls: valueAt at chosen times for the default shape, a
 * triangle LFO and an empty envelope; the total, loop flag and point count the factories set; a
 * looping envelope of zero length; and that copyFrom and resetToDefault reuse point storage
 * already reserved.
 */
#include "Engine/Voices/Envelope.h"

#include <gtest/gtest.h>

namespace corvane
{
TEST (Envelope, ValuesAtTheEdges)
{
    const auto standard = Envelope::makeDefault();
    const auto lfo = Envelope::makeTriangleLfo (1.0f);
    const Envelope empty;

    // The envelope is held by reference, so every row points at one of the three locals above and
    // the array must not outlive them.
    struct Case
    {
        const char* name;
        const Envelope& envelope;
        float t;
        float expected;
    };

    // The LFO rows use a 1 Hz period, so times at quarter periods land on its top, middle and
    // bottom.
    const Case cases[] = {
        { "default at 0", standard, 0.0f, 0.0f },
        { "default halfway up", standard, 0.0025f, 0.5f },
        { "default just before the peak", standard, 0.004999f, 1.0f },
        { "default halfway down", standard, 0.01f, 0.75f },
        { "default from 1.015 s", standard, 1.015f, 0.3f },
        { "default forever", standard, 1.0e6f, 0.3f },
        { "lfo at 0", lfo, 0.0f, 0.0f },
        { "lfo top", lfo, 0.25f, 1.0f },
        { "lfo middle", lfo, 0.5f, 0.0f },
        { "lfo bottom", lfo, 0.75f, -1.0f },
        { "lfo top, next period", lfo, 1.25f, 1.0f },
        { "lfo bottom, next period", lfo, 1.75f, -1.0f },
        { "lfo top after 10000 periods", lfo, 10000.25f, 1.0f },
        { "no points", empty, 0.5f, 0.0f },
        { "no points, late", empty, 100.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (c.envelope.valueAt (c.t), c.expected, 1.0e-3f) << c.name;
}

TEST (Envelope, TotalIsTheSumOfTheDurations)
{
    const auto standard = Envelope::makeDefault();
    EXPECT_FLOAT_EQ (standard.total, 1.115f);
    EXPECT_FALSE (standard.loop);
    EXPECT_FLOAT_EQ (standard.lastDuration(), 0.1f);

    const auto lfo = Envelope::makeTriangleLfo (4.0f);
    EXPECT_TRUE (lfo.loop);
    EXPECT_EQ (lfo.points.size(), 8u);
    // At 4 Hz one period lasts 0.25 s, so the total equals one period.
    EXPECT_FLOAT_EQ (lfo.total, 0.25f);
}

TEST (Envelope, LoopingWithoutLengthIsEvaluatedWithoutWrapping)
{
    Envelope envelope;
    envelope.loop = true;
    // A single point at time 0 gives a length of zero, and the test expects that point's value at
    // any time instead of a wrap.
    envelope.points = { { 0.0f, 0.7f } };
    EXPECT_FLOAT_EQ (envelope.valueAt (5.0f), 0.7f);
}

TEST (Envelope, CopyIntoReservedStorageKeepsIt)
{
    Envelope target;
    target.points.reserve (16);
    // The pointer is kept to check that both calls below write into this buffer; 16 reserved slots
    // are enough for the 8 points of the LFO.
    const auto* storage = target.points.data();

    target.copyFrom (Envelope::makeTriangleLfo (2.0f));
    EXPECT_EQ (target.points.data(), storage);
    EXPECT_TRUE (target.loop);
    // 0.125 s is a quarter period of the 2 Hz LFO, which is its top.
    EXPECT_FLOAT_EQ (target.valueAt (0.125f), 1.0f);

    target.resetToDefault();
    EXPECT_EQ (target.points.data(), storage);
    // 2.0 s is past the 1.015 s at which the default shape holds 0.3, so this shows the reset gave
    // the default shape.
    EXPECT_FLOAT_EQ (target.valueAt (2.0f), 0.3f);
}
} // namespace corvane
