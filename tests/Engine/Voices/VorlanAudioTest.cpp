/*
 * Checks the copy, add and reshape rules of the wave and spectrum blocks. A wave copy takes the
 * smaller channel and sample counts and refuses a spectrum, while add reports false even when it
 * adds. Resizing within the first allocation must not allocate. A spectrum merges only source bins
 * whose value is nonzero, and a failing copy still resets it to one empty channel.
 */
#include "Engine/Voices/VorlanSpectrum.h"
#include "Engine/Voices/VorlanWave.h"

#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
    // Every channel holds the same constant, so any channel and sample index can be checked
    // against it.
    VorlanWave filledWave (int channels, int samples, float value)
    {
        VorlanWave wave (channels, samples);

        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (wave.getBuffer().getWritePointer (c), value, samples);

        return wave;
    }
} // namespace

TEST (VorlanWave, CopyTakesTheSamplesOrZeroesForAClearSource)
{
    auto target = filledWave (2, 8, 0.5f);
    auto source = filledWave (2, 8, -0.25f);
    source.getBuffer().setSample (1, 3, 0.75f);

    EXPECT_TRUE (target.copyFrom (source));
    EXPECT_EQ (target.getBuffer().getSample (0, 0), -0.25f);
    EXPECT_EQ (target.getBuffer().getSample (1, 3), 0.75f);
    // The level is the largest magnitude: 0.75 beats the -0.25 everywhere else.
    EXPECT_FLOAT_EQ (target.getLevel(), 0.75f);

    VorlanWave silent (2, 8);
    // A silent source zeroes the target, which drops its level to 0.
    EXPECT_TRUE (target.copyFrom (silent));
    EXPECT_EQ (target.getLevel(), 0.0f);

    VorlanSpectrum spectrum;
    // A spectrum is a different kind of block, so the wave refuses to copy it.
    EXPECT_FALSE (target.copyFrom (spectrum));
}

TEST (VorlanWave, CopyBetweenDifferentShapesTakesTheSmallerCounts)
{
    // From a 1x8 source into a 2x4 target, only channel 0 and the first four samples are written,
    // so channel 1 keeps its 0.
    auto target = filledWave (2, 4, 0.0f);
    const auto source = filledWave (1, 8, 1.0f);

    EXPECT_TRUE (target.copyFrom (source));
    EXPECT_EQ (target.getBuffer().getSample (0, 3), 1.0f);
    EXPECT_EQ (target.getBuffer().getSample (1, 3), 0.0f);

    auto longer = filledWave (1, 8, 0.5f);
    // Only four samples come from the shorter source, so sample 4 onward keeps the target's 0.5.
    EXPECT_TRUE (longer.copyFrom (filledWave (1, 4, 1.0f)));
    EXPECT_EQ (longer.getBuffer().getSample (0, 3), 1.0f);
    EXPECT_EQ (longer.getBuffer().getSample (0, 4), 0.5f);
}

TEST (VorlanWave, AddAddsOnlyOfTheSameLengthAndAlwaysReportsFalse)
{
    auto target = filledWave (2, 8, 0.5f);
    // Equal shapes add (0.5 + 0.25 = 0.75), yet the call still returns false.
    EXPECT_FALSE (target.addFrom (filledWave (2, 8, 0.25f)));
    EXPECT_EQ (target.getBuffer().getSample (1, 7), 0.75f);

    // A 7-sample source against 8 samples adds nothing, so sample 0 stays 0.75.
    EXPECT_FALSE (target.addFrom (filledWave (2, 7, 1.0f)));
    EXPECT_EQ (target.getBuffer().getSample (0, 0), 0.75f);

    EXPECT_FALSE (target.addFrom (VorlanSpectrum (8)));
    EXPECT_EQ (target.getBuffer().getSample (0, 0), 0.75f);
}

TEST (VorlanWave, ReshapingWithinItsStorageAllocatesNothing)
{
    // 2x512 is the largest shape requested here, so each later shape fits within the first
    // allocation.
    VorlanWave wave (2, 512);
    test::AllocationCounter counter;
    wave.setSize (1, 100);
    wave.setSize (2, 512);
    wave.setSize (2, 37);
    wave.setSize (2, 512);
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (wave.getNumChannels(), 2);
    EXPECT_EQ (wave.getNumSamples(), 512);
}

TEST (VorlanSpectrum, MergesOnlyPresentBinsAndNeverCopies)
{
    VorlanSpectrum target (256), source (256);
    target.blocks[0].levels[10] = 2.0f;
    target.blocks[0].values[10] = 1.0f;
    target.blocks[1].levels[20] = -3.0f;

    // A source without present bins leaves the target alone.
    source.blocks[0].levels[10] = 9.0f;
    // The bin has level 9 but value 0, so it is not merged, yet the call reports true.
    EXPECT_TRUE (target.addFrom (source));
    EXPECT_EQ (target.blocks[0].levels[10], 2.0f);
    // 5 is 2 plus the magnitude of -3, matching a level that sums absolute bin levels. After the
    // merge below, 9 + 3 + 1 gives 13.
    EXPECT_FLOAT_EQ (target.getLevel(), 5.0f);

    source.blocks[0].values[10] = 0.5f;
    source.blocks[1].levels[30] = 1.0f;
    source.blocks[1].values[30] = 4.0f;
    EXPECT_TRUE (target.addFrom (source));
    EXPECT_EQ (target.blocks[0].levels[10], 9.0f);
    EXPECT_EQ (target.blocks[0].values[10], 0.5f);
    EXPECT_EQ (target.blocks[1].values[30], 4.0f);
    EXPECT_FLOAT_EQ (target.getLevel(), 13.0f);

    EXPECT_FALSE (target.addFrom (VorlanWave (1, 4)));

    // A nonzero active index shows that the failing copy below still resets it to 0 along with the
    // levels and shape.
    target.activeIndex = 1;
    EXPECT_FALSE (target.copyFrom (source));
    EXPECT_EQ (target.getLevel(), 0.0f);
    EXPECT_EQ (target.activeIndex, 0);
    EXPECT_EQ (target.getNumChannels(), 1);
    EXPECT_EQ (target.getNumSamples(), 256);
}
} // namespace corvane
