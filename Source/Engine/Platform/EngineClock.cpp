/*
 * Turns the platform tick counter into a playback position in ms. advance adds each interval
 * scaled by currentSpeed; synchronise blends that prediction with a media position. Each call
 * moves referenceTicks to the latest reading.
 */
#include "Engine/Platform/EngineClock.h"

namespace corvane
{
EngineClock::EngineClock (const Platform& p) : platform (p)
{
    startTicks = platform.getHighResolutionTicks();
    reset();
}

void EngineClock::reset()
{
    resetTicks = platform.getHighResolutionTicks();
    ticksPerSecond = platform.getHighResolutionTicksPerSecond();
    referenceTicks = lastTicks = resetTicks;
    previousPositionMs = positionMs = 0.0;
    speedOffset = 0.0;
}

double EngineClock::elapsedMsSince (juce::int64 reference)
{
    lastTicks = platform.getHighResolutionTicks();
    // A counter whose frequency cannot be read stands still rather than running to infinity.
    if (ticksPerSecond <= 0)
        return 0.0;
    // 1,000,000 ticks at 10,000,000 per second is 100 ms.
    return (double) (lastTicks - reference) * 1000.0 / (double) ticksPerSecond;
}

double EngineClock::advance()
{
    previousPositionMs = positionMs;
    const double elapsed = elapsedMsSince (referenceTicks);
    positionMs = previousPositionMs + (paused ? 0.0 : elapsed * currentSpeed());
    // The reference moves even while paused, so paused time is never added later.
    referenceTicks = lastTicks;
    return positionMs;
}

void EngineClock::synchronise (double mediaPositionSeconds)
{
    previousPositionMs = positionMs;
    if (paused)
    {
        // No new reading is taken here; lastTicks is the previous call's.
        referenceTicks = lastTicks;
        positionMs = mediaPositionSeconds * 1000.0;
        return;
    }

    const double predicted = previousPositionMs + elapsedMsSince (referenceTicks) * currentSpeed();
    referenceTicks = lastTicks;
    // Predicted 1010 ms against 1.000 s gives 1005 ms.
    positionMs = (mediaPositionSeconds * 1000.0 + predicted) / 2.0;
}
} // namespace corvane
