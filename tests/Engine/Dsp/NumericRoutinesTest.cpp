/*
 * Checks the scalar helpers in NumericRoutines against values worked out by hand: envelope decay
 * coefficients, the RMS and magnitude sums of float arrays, and conversion between frequency and
 * MIDI note. Each test mixes edge inputs (zero or negative times, rates and counts, and
 * frequencies below 1 Hz) with ordinary ones.
 */
#include "Engine/Dsp/NumericRoutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace corvane
{
TEST (DecayCoefficients, EdgeCasesOfRateAndTime)
{
    struct Case { float rate, attackMs, releaseMs; double attack, release; };
    // 10 ms at 44100 Hz is 441 samples, and c^441 = 0.01 gives c = exp(ln 0.01 / 441), about
    // 0.98961, so a one-pole decay falls to one percent in that time.
    const double tenMsAt44100 = std::exp (std::log (0.01) / 441.0);

    // A zero or negative time must give coefficient 0, and a zero or negative rate must act like
    // 44100 Hz. The last case is 240 and 9600 samples at 48000 Hz.
    for (const auto& c : { Case { 44100.0f, 10.0f, 10.0f, tenMsAt44100, tenMsAt44100 },
                           Case { 44100.0f, 0.0f, 10.0f, 0.0, tenMsAt44100 },
                           Case { 44100.0f, -5.0f, 0.0f, 0.0, 0.0 },
                           Case { 0.0f, 10.0f, 10.0f, tenMsAt44100, tenMsAt44100 },   // rate 0 means 44100
                           Case { -48000.0f, 10.0f, 10.0f, tenMsAt44100, tenMsAt44100 },
                           Case { 48000.0f, 5.0f, 200.0f, std::exp (std::log (0.01) / 240.0), std::exp (std::log (0.01) / 9600.0) } })
    {
        const auto coefficients = computeDecayCoefficients (c.rate, c.attackMs, c.releaseMs);
        EXPECT_NEAR (coefficients.attack, c.attack, 1e-14) << c.rate << " Hz, attack " << c.attackMs << " ms";
        EXPECT_NEAR (coefficients.release, c.release, 1e-14) << c.rate << " Hz, release " << c.releaseMs << " ms";
    }

    EXPECT_NEAR (tenMsAt44100, 0.98961, 1e-5);
}

TEST (DecayCoefficients, FollowerFallsToOnePercentInTheReleaseTime)
{
    const auto coefficients = computeDecayCoefficients (48000.0f, 1.0f, 25.0f);
    double level = 1.0;

    // 25 ms at 48000 Hz is 1200 steps, so a unit level must land on 0.01 after 1200 applications
    // of the release coefficient.
    for (int i = 0; i < 48000 * 25 / 1000; ++i)
        level = 0.0 + (level - 0.0) * coefficients.release;

    EXPECT_NEAR (level, 0.01, 1e-9);
}

TEST (DecayCoefficients, RecordFormWritesOnlyTheTwoCoefficients)
{
    // The fields start at -1 and 0.25, so the test can see which ones the record overload wrote;
    // level must stay untouched.
    struct Follower { double attackCoefficient = -1.0, releaseCoefficient = -1.0, level = 0.25; } follower;
    computeDecayCoefficients (follower, 44100.0f, 0.0f, 10.0f);

    EXPECT_EQ (follower.attackCoefficient, 0.0);
    EXPECT_NEAR (follower.releaseCoefficient, std::exp (std::log (0.01) / 441.0), 1e-14);
    EXPECT_EQ (follower.level, 0.25);
}

TEST (RootMeanSquare, SmallCasesAndASine)
{
    const float pair[] = { 3.0f, 4.0f };
    EXPECT_FLOAT_EQ (rootMeanSquare (pair, 2), (float) std::sqrt (12.5));
    EXPECT_EQ (rootMeanSquare (pair, 0), 0.0f);
    EXPECT_EQ (rootMeanSquare (pair, -3), 0.0f);
    EXPECT_EQ (rootMeanSquare (nullptr, 0), 0.0f);

    // 4410 samples at 44100 Hz hold exactly ten periods of 100 Hz, so the RMS is 0.5 / sqrt 2 with
    // no partial-period error, whatever the sign.
    std::vector<float> sine (4410);

    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = -0.5f * (float) std::sin (2.0 * std::numbers::pi * 100.0 * (double) i / 44100.0);

    EXPECT_NEAR (rootMeanSquare (sine.data(), (int) sine.size()), 0.5 / std::sqrt (2.0), 1e-6);
}

TEST (SumOfMagnitudes, AddsAbsoluteValuesInIndexOrder)
{
    const float mixed[] = { 1.0f, -2.0f, 3.5f, -0.25f, 4.0f, -8.0f, 0.5f };
    EXPECT_EQ (sumOfMagnitudes (mixed, 7), 19.25f); // remainder after the groups of four counts
    EXPECT_EQ (sumOfMagnitudes (mixed, 3), 6.5f);
    EXPECT_EQ (sumOfMagnitudes (mixed, 0), 0.0f);

    // In single precision 1e8 + 1 is 1e8, so ones added after it one by one
    // vanish; lanes or pairwise sums would have collected them first.
    const float big[] = { 1e8f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 1.0f };
    EXPECT_EQ (sumOfMagnitudes (big, 12), 1e8f);

    const float smallFirst[] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1e8f };
    // Added first, the ones reach 8 before meeting 1e8. Floats near 1e8 are spaced 8 apart, so 1e8
    // + 8 is exact and shows the order of addition.
    EXPECT_EQ (sumOfMagnitudes (smallFirst, 9), 1e8f + 8.0f);
}

TEST (FrequencyToMidiNote, KnownPitchesAndTheFloorBelowOneHertz)
{
    EXPECT_EQ (frequencyToMidiNote (440.0f), 69.0f);
    EXPECT_EQ (frequencyToMidiNote (0.5f), 0.0f);
    EXPECT_EQ (frequencyToMidiNote (0.999f), 0.0f);
    EXPECT_EQ (frequencyToMidiNote (-440.0f), 0.0f);

    struct Case { float hz; float note; };

    for (const auto& c : { Case { 1.0f, -36.3763f }, Case { 27.5f, 21.0f }, Case { 41.2034f, 28.0f }, Case { 55.0f, 33.0f },
                           Case { 445.0f, 69.1956f }, Case { 1046.502f, 84.0f } })
        EXPECT_NEAR (frequencyToMidiNote (c.hz), c.note, 1e-4f) << c.hz << " Hz";
}

TEST (MidiNoteToHz, KnownNotesAndTheRoundTrip)
{
    // Fractional and negative notes are accepted. Note -3 is six octaves below 69, so it gives 440
    // / 64 = 6.875 Hz.
    EXPECT_NEAR (midiNoteToHz (69.0), 440.0, 1e-12);
    EXPECT_NEAR (midiNoteToHz (-3.0), 6.875, 1e-15);
    EXPECT_NEAR (midiNoteToHz (28.0), 41.20344461410875, 1e-12);
    EXPECT_NEAR (midiNoteToHz (69.5), 440.0 * std::pow (2.0, 1.0 / 24.0), 1e-12);

    for (double note = 28.0; note <= 91.0; note += 0.25)
        EXPECT_NEAR (frequencyToMidiNote ((float) midiNoteToHz (note)), note, 1e-4) << note;
}
} // namespace corvane
