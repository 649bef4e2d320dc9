#pragma once

namespace corvane
{
/** Envelope follower of the input level (the frame's inputLevel and the meters).

    A one-pole follower with separate attack and release: while a sample's
    magnitude exceeds the level, level = |x| + (level - |x|) * attack, otherwise
    the same with release. Coefficients near 1 are slow; a coefficient c makes
    the level reach 99 % of a step (or fall to 1 %) after ln(0.01) / ln(c)
    samples. The decay-coefficient rule gives them from times in ms.

    Threads: set up on whichever thread prepares the owner; process on the audio
    thread.
*/
struct PeakFollower
{
    double attack = 0.0;   ///< coefficient while rising, 0..1
    double release = 0.0;  ///< coefficient while falling, 0..1
    double level = 0.0;

    void setCoefficients (double attackCoefficient, double releaseCoefficient) noexcept
    {
        attack = attackCoefficient;
        release = releaseCoefficient;
    }

    void reset() noexcept { level = 0.0; }

    /** Runs the follower over count samples and returns the level after the last. */
    float process (const float* samples, int count) noexcept;
};
} // namespace corvane
