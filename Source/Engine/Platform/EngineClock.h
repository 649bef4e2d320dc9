#pragma once

#include "Engine/Platform/Platform.h"

namespace corvane
{
/** The engine's millisecond clock.

    Follows the platform's high-resolution counter at an adjustable speed (real time
    unless changed), can be held, and can be pulled towards a position that a media
    source reports. The counter is read on every advance, held or not, so that a held
    clock continues from where it stood when it is released instead of jumping by the
    length of the pause.

    No lock: one thread at a time writes it. advance runs on the message thread (the
    engine's dispatch), synchronise on the audio thread after a block.
*/
class EngineClock
{
public:
    /** Starts at position 0, running, at speed 1. The platform must outlive the clock. */
    explicit EngineClock (const Platform& platform);

    /** Restarts the time base at position 0 and re-reads the counter frequency;
        the speed and the held state stay. */
    void reset();

    /** Milliseconds from referenceTicks to the counter now, which becomes the last reading. */
    double elapsedMsSince (juce::int64 referenceTicks);

    /** Moves the position on by the time since the previous advance (nothing while
        held) and returns it, in ms. */
    double advance();

    void setPaused (bool shouldBePaused) { paused = shouldBePaused; }
    bool isPaused() const { return paused; }

    /** Pulls the clock towards a reported media position (seconds): while held it
        jumps there, otherwise it goes halfway between the report and its own prediction. */
    void synchronise (double mediaPositionSeconds);

    double getPositionMs() const { return positionMs; }
    double getPreviousPositionMs() const { return previousPositionMs; }

    juce::int64 getStartTicks() const { return startTicks; }
    juce::int64 getResetTicks() const { return resetTicks; }
    juce::int64 getReferenceTicks() const { return referenceTicks; }
    juce::int64 getLastTicks() const { return lastTicks; }

private:
    double currentSpeed() const { return speed + speedOffset; }

    const Platform& platform;
    bool paused = false;
    juce::int64 resetTicks = 0;
    juce::int64 startTicks = 0;
    double speed = 1.0;
    double speedOffset = 0.0;
    juce::int64 lastTicks = 0;
    juce::int64 referenceTicks = 0;
    juce::int64 ticksPerSecond = 0;
    double previousPositionMs = 0.0;
    double positionMs = 0.0;
};
} // namespace corvane
