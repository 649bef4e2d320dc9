/*
 * Feeds synthetic bass-like harmonic tones through the salience analysis. It checks that the
 * played slot comes out as the top accepted candidate and as the reference pitch, and that the
 * scoring supports it. Its octaves, fifth, twelfth and semitone neighbours must not be supported.
 * A parameterised suite covers the bass setting at both base rates, and a plain test repeats the
 * checks with the guitar setting.
 */
#include "Recognition/PitchSetScoring.h"
#include "SalienceFixture.h"

#include <gtest/gtest.h>

namespace corvane::test
{
namespace
{
struct ToneCase
{
    int slot;
    int baseRate;
};

class SingleBassTone : public ::testing::TestWithParam<ToneCase>
{
};

// The bass recogniser reads a played note one octave above it: slots 40..67 are played E1..G3.
std::vector<ToneCase> allTones()
{
    // Slots 40 to 67 at two base rates give 56 cases.
    std::vector<ToneCase> cases;
    for (int rate : { 44100, 48000 })
        for (int slot = 40; slot <= 67; ++slot)
            cases.push_back ({ slot, rate });
    return cases;
}

TEST_P (SingleBassTone, TrueSlotIsTheTopAcceptedCandidateAndIsSupported)
{
    const auto [slot, rate] = GetParam();
    // The threshold and evidence keep the fixture defaults of 1.5 and 1.0.
    auto analysis = analyse (bassTone (slot, rate), { .kind = 20, .baseRate = rate, .exponent = 10 });

    ASSERT_FALSE (analysis->accepted.empty());
    EXPECT_EQ (analysis->accepted.front().pitch, slot);
    EXPECT_EQ (analysis->referencePitch, slot);
    EXPECT_TRUE (isPitchSupported (*analysis, slot, PitchMask(), false));
}

TEST_P (SingleBassTone, RelatedPitchesAreNotSupported)
{
    const auto [slot, rate] = GetParam();
    auto analysis = analyse (bassTone (slot, rate), { .kind = 20, .baseRate = rate, .exponent = 10 });

    // -12 and +12 are octaves, +7 is a fifth, +19 is an octave plus a fifth, and -1 and +1 are the
    // semitone neighbours.
    for (int offset : { -12, +12, +7, +19, -1, +1 })
    {
        SCOPED_TRACE (offset);
        EXPECT_FALSE (isPitchSupported (*analysis, slot + offset, PitchMask(), false));
    }
}

// Cases are named like slot40_44100, so a failure names its slot and rate.
INSTANTIATE_TEST_SUITE_P (PlayedE1ToG3, SingleBassTone, ::testing::ValuesIn (allTones()),
                          [] (const auto& info) { return "slot" + std::to_string (info.param.slot) + "_" + std::to_string (info.param.baseRate); });

// The single-note guitar setting (kind 10, exponent 18) over the guitar's range.
TEST (SingleGuitarTone, TrueSlotIsTopAndItsRelativesAreNotSupported)
{
    // Steps of 3 test slots 40, 43 and so on up to 79 at each rate.
    for (int rate : { 44100, 48000 })
        for (int slot = 40; slot <= 80; slot += 3)
        {
            SCOPED_TRACE (std::to_string (slot) + " at " + std::to_string (rate));
            // The bass-like tone is reused; only the analysis settings change.
            auto analysis = analyse (bassTone (slot, rate), { .kind = 10, .baseRate = rate, .exponent = 18 });
            ASSERT_FALSE (analysis->accepted.empty());
            EXPECT_EQ (analysis->accepted.front().pitch, slot);
            EXPECT_TRUE (isPitchSupported (*analysis, slot, PitchMask(), false));
            for (int offset : { -12, +12, +7, +19, -1, +1 })
                EXPECT_FALSE (isPitchSupported (*analysis, slot + offset, PitchMask(), false)) << offset;
        }
}
} // namespace
} // namespace corvane::test
