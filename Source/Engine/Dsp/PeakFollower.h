#pragma once

namespace corvane
{
/** Envelope follower of the input level (the frame's inputLevel and the meters).

    A one-pole follower with separate attack and release: while a sample's
    magnitude exceeds the level, level = |x| + (level - |x|) * attack, otherwise
    the same with release. Coefficients near 1 are slow; a coefficient c makes
    the level reach 99 % of a step (or fall to 1 %) after ln(0.01) / ln(c)
    samples. computeDecayCoefficients (follower, rate, attackMs, releaseMs)
    sets them from times in ms.

    Threads: set up on whichever thread prepares the owner; process on the audio
    thread.
*/
struct PeakFollower
{
    double attackCoefficient = 0.0;   ///< while rising, 0..1
    double releaseCoefficient = 0.0;  ///< while falling, 0..1
    double level = 0.0;

    void setCoefficients (double attack, double release) noexcept
    {
        attackCoefficient = attack;
        releaseCoefficient = release;
    }

    void reset() noexcept { level = 0.0; }

    /** Runs the follower over count samples and returns the level after the last. */
    float process (const float* samples, int count) noexcept;
};
} // namespace corvane
