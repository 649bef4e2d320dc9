#pragma once

namespace corvane
{
/** One-pole level-follower coefficients: each makes the follower
        level = input + (level - input) * coefficient
    close to 1 % of a step after the given time. */
struct DecayCoefficients
{
    double attack = 0.0;
    double release = 0.0;
};

/** Coefficients for a sample rate in Hz (0 or below counts as 44100) and
    attack and release times in ms (a time of 0 or below gives 0: follow at once). */
DecayCoefficients computeDecayCoefficients (float sampleRate, float attackMs, float releaseMs) noexcept;

/** Writes the attack and release coefficients of a level-follower record
    (fields attackCoefficient and releaseCoefficient), leaving its level alone. */
template <typename LevelFollower>
void computeDecayCoefficients (LevelFollower& follower, float sampleRate, float attackMs, float releaseMs) noexcept
{
    const auto coefficients = computeDecayCoefficients (sampleRate, attackMs, releaseMs);
    follower.attackCoefficient = coefficients.attack;
    follower.releaseCoefficient = coefficients.release;
}

/** Root mean square of n samples (squares in single precision, summed in
    double); 0 when n < 1. Any thread; no allocation. */
float rootMeanSquare (const float* samples, int n) noexcept;

/** Sum of |values[i]| in single precision, added in index order; 0 when n < 1.
    Any thread; no allocation. */
float sumOfMagnitudes (const float* values, int n) noexcept;

/** Fractional MIDI note of a frequency in Hz (440 Hz gives 69); 0 below 1 Hz. */
float frequencyToMidiNote (float hz) noexcept;

/** Frequency in Hz of a fractional MIDI note (69 gives 440). */
double midiNoteToHz (double note) noexcept;
} // namespace corvane
