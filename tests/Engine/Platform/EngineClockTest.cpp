/*
 * Drives EngineClock with a counter that the test moves by hand. advance turns the ticks since the
 * reference into milliseconds and moves the reference to the current count. While paused the
 * position holds but the reference still follows the counter, so a release resumes without a jump.
 * synchronise blends in a position reported in seconds: halfway while running and in full while
 * paused. reset returns to zero and leaves the pause state alone.
 */
#include "Engine/Platform/EngineClock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane
{
namespace
{
/** A platform whose counter the test moves by hand, one tick per microsecond. */
class ManualCounterPlatform : public Platform
{
public:
    juce::int64 ticks = 5000000; // anything but 0, so a missed read shows
    juce::int64 ticksPerSecond = 1000000;

    // At a million ticks per second, 1 ms is 1000 ticks; llround rounds to the nearest tick
    // instead of truncating.
    void advanceMs (double ms) { ticks += (juce::int64) std::llround (ms * 1000.0); }

    juce::String getName() const override { return "Test"; }
    bool isMessageThread() const override { return true; }
    juce::int64 getHighResolutionTicks() const override { return ticks; }
    juce::int64 getHighResolutionTicksPerSecond() const override { return ticksPerSecond; }
    int getScreenClass() const override { return 3; }
    juce::String getMachineId() const override { return {}; }
    bool setNativeParent (void*, void*) override { return false; }
};
} // namespace

TEST (EngineClock, StartsAtZeroRunningAndFollowsTheCounterInMilliseconds)
{
    ManualCounterPlatform platform;
    EngineClock clock (platform);
    EXPECT_EQ (clock.getPositionMs(), 0.0);
    EXPECT_FALSE (clock.isPaused());
    EXPECT_EQ (clock.getStartTicks(), platform.ticks);
    EXPECT_EQ (clock.getReferenceTicks(), platform.ticks);

    platform.advanceMs (250.0);
    EXPECT_DOUBLE_EQ (clock.advance(), 250.0);
    // The previous position is the one held before the last advance.
    EXPECT_DOUBLE_EQ (clock.getPreviousPositionMs(), 0.0);
    platform.advanceMs (33.0);
    EXPECT_DOUBLE_EQ (clock.advance(), 283.0);
    EXPECT_EQ (clock.getReferenceTicks(), platform.ticks);
}

TEST (EngineClock, ReleasedAfterATenSecondPauseItContinuesFromTheHeldPosition)
{
    ManualCounterPlatform platform;
    EngineClock clock (platform);
    platform.advanceMs (500.0);
    clock.advance();
    clock.setPaused (true);

    // The dispatch keeps advancing every 33 ms through the pause.
    for (double held = 0.0; held < 10000.0; held += 33.0)
    {
        platform.advanceMs (33.0);
        EXPECT_DOUBLE_EQ (clock.advance(), 500.0);
        EXPECT_EQ (clock.getReferenceTicks(), platform.ticks) << "the reference follows the counter while held";
    }

    clock.setPaused (false);
    platform.advanceMs (33.0);
    // The ten seconds held add nothing: 500 + 33 = 533.
    EXPECT_DOUBLE_EQ (clock.advance(), 533.0);
}

TEST (EngineClock, SynchroniseGoesHalfwayWhenRunningAndJumpsWhenHeld)
{
    ManualCounterPlatform platform;
    EngineClock clock (platform);
    platform.advanceMs (1000.0);
    clock.advance();

    // Prediction 1020 ms, report 1.000 s.
    platform.advanceMs (20.0);
    // (1020 + 1000) / 2 = 1010, and the previous position records the 1000 held before.
    clock.synchronise (1.0);
    EXPECT_DOUBLE_EQ (clock.getPositionMs(), 1010.0);
    EXPECT_DOUBLE_EQ (clock.getPreviousPositionMs(), 1000.0);
    EXPECT_EQ (clock.getReferenceTicks(), platform.ticks);

    clock.setPaused (true);
    platform.advanceMs (20.0);
    // While held, the report replaces the position outright, giving exactly 1000.
    clock.synchronise (1.0);
    EXPECT_EQ (clock.getPositionMs(), 1000.0);
}

TEST (EngineClock, ResetRestartsAtZeroAndKeepsTheHeldState)
{
    ManualCounterPlatform platform;
    EngineClock clock (platform);
    platform.advanceMs (700.0);
    clock.advance();
    clock.setPaused (true);

    platform.advanceMs (100.0);
    clock.reset();
    EXPECT_EQ (clock.getPositionMs(), 0.0);
    EXPECT_EQ (clock.getResetTicks(), platform.ticks);
    EXPECT_TRUE (clock.isPaused());
    // The start ticks keep their value from construction; only the reset ticks move to the current
    // count.
    EXPECT_NE (clock.getStartTicks(), clock.getResetTicks());
}

TEST (EngineClock, AnUnreadableCounterFrequencyKeepsThePositionFinite)
{
    ManualCounterPlatform platform;
    platform.ticksPerSecond = 0;
    EngineClock clock (platform);
    platform.advanceMs (40.0);
    // With zero ticks per second, elapsed time counts as 0 ms and the position stays finite.
    EXPECT_EQ (clock.advance(), 0.0);
    clock.synchronise (2.0);
    EXPECT_TRUE (std::isfinite (clock.getPositionMs()));
    // Halfway between 0 and the reported 2000 ms gives 1000.
    EXPECT_DOUBLE_EQ (clock.getPositionMs(), 1000.0);
}
} // namespace corvane
