#include "Recognition/BassNoteTracker.h"
#include "HandBuiltAnalysis.h"
#include "Recognition/HarmonicAttribution.h"
#include "Recognition/PitchSetScoring.h"
#include "SalienceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane::test
{
namespace
{
constexpr int slot = 52; // analysis pitch of E2 played an octave down
constexpr float threshold = 1.5f;

struct Ratios
{
    float q[92];
    explicit Ratios (float value = 1.0f) { std::fill (std::begin (q), std::end (q), value); }
};

float recordSum (const BassNoteTracker& t, int p)
{
    float sum = 0.0f;
    for (int k = 1; k <= 11; ++k)
        sum += t.records[p][k];
    return sum;
}

float profileSum (const SalienceAnalysis& a, PitchMask set, int p)
{
    std::int32_t assigned[92][12] {};
    float profile[92][12] {};
    attributeHarmonics (a, set, assigned, profile);
    float sum = 0.0f;
    for (int k = 1; k <= 11; ++k)
        sum += profile[p][k];
    return sum;
}

/** A tone sustained at level 10 and a pluck of the same pitch, as analysed
    frames, for the re-attack tests. */
struct SustainedThenPlucked
{
    explicit SustainedThenPlucked (float pluckLevel)
        : steady (analyse (bassTone (slot, 48000, 10.0f))), plucked (analyse (bassTone (slot, 48000, pluckLevel)))
    {
    }

    std::unique_ptr<SalienceAnalysis> steady, plucked;
    const Ratios ratios;
    const PitchMask note = PitchMask::ofNote (slot);
};
} // namespace

TEST (BassNoteTracker, ActivationAgesAndDeactivation)
{
    BassNoteTracker tracker;
    const auto tone = analyse (bassTone (slot, 48000));
    const Ratios ratios;

    tracker.update (0.1f, *tone, PitchMask::ofNote (slot), ratios.q, threshold);
    EXPECT_EQ (tracker.ages[slot], 2) << "set to 1 on activation, then aged in the same frame";
    EXPECT_EQ (tracker.activePitches(), PitchMask::ofNote (slot));
    EXPECT_GT (recordSum (tracker, slot), 0.0f);

    tracker.update (0.1f, *tone, PitchMask::ofNote (slot), ratios.q, threshold);
    EXPECT_EQ (tracker.ages[slot], 3);

    tracker.update (0.1f, *tone, PitchMask(), ratios.q, threshold);
    EXPECT_EQ (tracker.ages[slot], 0);
    EXPECT_EQ (recordSum (tracker, slot), 0.0f);
    EXPECT_TRUE (tracker.activePitches().isEmpty());
}

TEST (BassNoteTracker, AgesSaturateAt255)
{
    BassNoteTracker tracker;
    const auto tone = analyse (bassTone (slot, 48000));
    const Ratios ratios;
    for (int i = 0; i < 300; ++i)
        tracker.update (0.1f, *tone, PitchMask::ofNote (slot), ratios.q, threshold);
    EXPECT_EQ (tracker.ages[slot], 255);
}

TEST (BassNoteTracker, RecordsKeepTheirMaximumTenFramesThenFallAtMostFivePercentPerFrame)
{
    BassNoteTracker tracker;
    const auto loud = analyse (bassTone (slot, 48000, 10.0f));
    const auto soft = analyse (bassTone (slot, 48000, 1.0f));
    const Ratios ratios;
    const auto note = PitchMask::ofNote (slot);

    tracker.update (0.1f, *loud, note, ratios.q, threshold);
    const float peak = recordSum (tracker, slot);
    ASSERT_NEAR (peak, profileSum (*loud, note, slot), peak * 1e-5f);

    // Ages 3..10: the maximum holds.
    for (int age = 3; age <= 10; ++age)
    {
        tracker.update (0.1f, *soft, note, ratios.q, threshold);
        ASSERT_EQ (tracker.ages[slot], age);
        EXPECT_FLOAT_EQ (recordSum (tracker, slot), peak) << "age " << age;
    }

    // From age 11 each value falls by at most 5 %, down to what the frame shows.
    const float floorSum = profileSum (*soft, note, slot);
    float expected = peak;
    for (int frame = 0; frame < 80; ++frame)
    {
        tracker.update (0.1f, *soft, note, ratios.q, threshold);
        expected = std::max (0.95f * expected, floorSum);
        EXPECT_NEAR (recordSum (tracker, slot), expected, peak * 0.02f) << "frame " << frame;
    }
    EXPECT_NEAR (recordSum (tracker, slot), floorSum, floorSum * 0.01f);

    // Never rises while active.
    tracker.update (0.1f, *loud, note, ratios.q, threshold);
    EXPECT_NEAR (recordSum (tracker, slot), floorSum, floorSum * 0.01f);
}

TEST (BassNoteTracker, FadingPitchIsSuppressedButStaysActiveUntilItLeavesTheSet)
{
    BassNoteTracker tracker;
    const auto tone = analyse (bassTone (slot, 48000));
    const auto note = PitchMask::ofNote (slot);

    Ratios fading (1.0f);
    tracker.update (0.1f, *tone, note, fading.q, threshold);
    fading.q[slot] = std::numeric_limits<float>::quiet_NaN(); // 0/0 after digital silence: not fading
    tracker.update (0.1f, *tone, note, fading.q, threshold);
    EXPECT_EQ (tracker.activePitches(), note);

    fading.q[slot] = 0.39f;
    tracker.update (0.1f, *tone, note, fading.q, threshold);
    EXPECT_TRUE (tracker.activePitches().isEmpty());
    EXPECT_GT (tracker.ages[slot], 0);
    EXPECT_EQ (tracker.suppressed[slot], 1);

    fading.q[slot] = 1.0f; // recovering does not lift the suppression
    tracker.update (0.1f, *tone, note, fading.q, threshold);
    EXPECT_TRUE (tracker.activePitches().isEmpty());

    tracker.update (0.1f, *tone, PitchMask(), fading.q, threshold);
    EXPECT_EQ (tracker.suppressed[slot], 0);
    tracker.update (0.1f, *tone, note, fading.q, threshold);
    EXPECT_EQ (tracker.activePitches(), note);
}

TEST (BassNoteTracker, LevelJumpFromSilenceCountsButZeroOverZeroDoesNot)
{
    BassNoteTracker tracker;
    const auto tone = analyse (bassTone (slot, 48000));
    const Ratios ratios;
    tracker.update (0.0f, *tone, PitchMask(), ratios.q, threshold);
    EXPECT_TRUE (std::isnan (tracker.levelJumps.newest()));
    tracker.update (0.2f, *tone, PitchMask(), ratios.q, threshold);
    EXPECT_TRUE (std::isinf (tracker.levelJumps.newest()));
    tracker.update (0.1f, *tone, PitchMask(), ratios.q, threshold);
    EXPECT_FLOAT_EQ (tracker.levelJumps.newest(), 0.5f);

    FloatRing<100> ring;
    ring.write (std::numeric_limits<float>::quiet_NaN());
    ring.write (0.5f);
    EXPECT_FLOAT_EQ (maxSince (ring, 0), 0.5f) << "a NaN never wins";
    EXPECT_FLOAT_EQ (maxSince (ring, 2), 0.0f);
    EXPECT_EQ (maxSince (ring, 15), std::numeric_limits<float>::lowest());
}

// A sounding note struck again: steady frames, a level jump some frames before
// the harmonics rise, then the louder pluck.
struct ReattackCase
{
    const char* name;
    int jumpFramesBeforePluck; // 0 = no jump at all
    float pluckLevel;          // relative to the sustained tone's 10
    bool restarts;
};

class BassReattack : public ::testing::TestWithParam<ReattackCase>
{
};

TEST_P (BassReattack, RestartsOnlyWithAJumpThreeToFourteenFramesBackAndAClearlyLouderProfile)
{
    const auto& c = GetParam();
    BassNoteTracker tracker;
    const SustainedThenPlucked tones (10.0f * c.pluckLevel);
    const auto& [steady, plucked, ratios, note] = tones;

    constexpr int steadyFrames = 30;
    for (int i = 0; i < steadyFrames; ++i)
    {
        const int framesBeforePluck = steadyFrames - i;
        const float level = (c.jumpFramesBeforePluck > 0 && framesBeforePluck <= c.jumpFramesBeforePluck) ? 0.05f : 0.01f;
        tracker.update (level, *steady, note, ratios.q, threshold);
    }
    ASSERT_GT (tracker.ages[slot], 20);

    const float pluckedLevel = c.jumpFramesBeforePluck > 0 ? 0.05f : 0.01f;
    tracker.update (pluckedLevel, *plucked, note, ratios.q, threshold);
    EXPECT_EQ (tracker.ages[slot] == 1, c.restarts) << c.name << ": age " << (int) tracker.ages[slot];
    if (c.restarts)
    {
        EXPECT_NEAR (recordSum (tracker, slot), profileSum (*plucked, note, slot), 1e-3f) << "the profile restarts from the frame";
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, BassReattack,
                          ::testing::Values (ReattackCase { "jump 3 frames back, 3x louder", 3, 3.0f, true },
                                             ReattackCase { "jump 14 frames back", 14, 3.0f, true },
                                             ReattackCase { "jump only 2 frames back", 2, 3.0f, false },
                                             ReattackCase { "jump 15 frames back", 15, 3.0f, false },
                                             ReattackCase { "no level jump", 0, 3.0f, false },
                                             ReattackCase { "only 1.2x louder", 5, 1.2f, false },
                                             ReattackCase { "1.3x louder", 5, 1.3f, true }),
                          [] (const auto& info) { return std::string ("case") + std::to_string (info.index); });

TEST (BassNoteTracker, StrongestRiseDecaysOverFifteenFrames)
{
    // A step from a soft to a loud tone of the same pitch rises for exactly three
    // frames (now against three frames ago), then the rise is 0 for good.
    BassNoteTracker tracker;
    const auto soft = analyse (bassTone (slot, 48000, 2.0f));
    const auto loud = analyse (bassTone (slot, 48000, 10.0f));
    const Ratios ratios;
    const auto note = PitchMask::ofNote (slot);
    for (int i = 0; i < 20; ++i)
        tracker.update (0.01f, *soft, note, ratios.q, threshold);
    for (int i = 0; i < 3; ++i)
        tracker.update (0.01f, *loud, note, ratios.q, threshold);
    const float rise = tracker.pairAgo (2).rise;
    ASSERT_GT (rise, 1.0f);
    ASSERT_EQ (tracker.pairAgo (2).pitch, slot);
    ASSERT_EQ (tracker.pairAgo (0).rise, rise);

    // The newest rising frame is h frames back; older rising frames weigh less.
    for (int h = 0; h <= 16; ++h)
    {
        if (h > 0)
            tracker.update (0.01f, *loud, note, ratios.q, threshold);
        ASSERT_EQ (tracker.newestPair().pitch, slot);
        const float expected = h <= 14 ? rise * std::max (0.0f, 1.0f - (float) (h * h) / 256.0f) : 0.0f;
        EXPECT_NEAR (tracker.current.rise, expected, rise * 1e-6f) << h << " frames after the last rise";
        EXPECT_EQ (tracker.current.pitch, slot);
    }
}

TEST (BassNoteTracker, ReattackLooksForTheCandidateInTheFiveNewestPicksOnly)
{
    // No level jump anywhere, so the pluck frame itself is no candidate: only the
    // pick planted k frames before it can let the louder pluck restart the note.
    for (int k : { 1, 3, 4, 6 })
    {
        BassNoteTracker tracker;
        const SustainedThenPlucked tones (30.0f);
        const auto& [steady, plucked, ratios, note] = tones;
        for (int i = 0; i < 30; ++i)
            tracker.update (0.01f, *steady, note, ratios.q, threshold);
        ASSERT_GT (tracker.ages[slot], 20);

        // After the pluck frame's own push this pick sits k + 1 frames back.
        tracker.picks[((tracker.pickIndex - k) % BassNoteTracker::ringSize + BassNoteTracker::ringSize) % BassNoteTracker::ringSize] = slot;
        tracker.update (0.01f, *plucked, note, ratios.q, threshold);
        EXPECT_EQ (tracker.pickAgo (0), 0);
        EXPECT_EQ (tracker.current.pitch, slot);
        EXPECT_EQ (tracker.ages[slot] == 1, k + 1 <= 4) << "candidate " << k + 1 << " frames back";
    }
}

TEST (BassNoteTracker, ReattackNeedsTheWeightedSalienceAboveTheThreshold)
{
    BassNoteTracker tracker;
    const SustainedThenPlucked tones (30.0f);
    const auto& [steady, plucked, ratios, note] = tones;
    for (int i = 0; i < 30; ++i)
        tracker.update (i >= 25 ? 0.05f : 0.01f, *steady, note, ratios.q, 1e9f);
    tracker.update (0.05f, *plucked, note, ratios.q, 1e9f);
    EXPECT_GT (tracker.ages[slot], 20);
    EXPECT_EQ (tracker.pickAgo (0), slot) << "still a re-attack candidate";
}

TEST (BassNoteTracker, SingleNotePickPrefersYoungThenPreviousAndHoldsTwentyEmptyFrames)
{
    BassNoteTracker tracker;
    const auto low = analyse (bassTone (slot, 48000, 10.0f));
    Ratios ratios;
    std::uint8_t ages[92] {};

    // Two young pitches: the lowest young one.
    ages[slot] = 2;
    ages[slot + 5] = 1;
    PitchMask both = PitchMask::ofNote (slot) | PitchMask::ofNote (slot + 5);
    EXPECT_EQ (tracker.pickSingleNote (*low, both, ages, ratios.q), slot);

    // Older pitches: the previous pick stays while it is among them.
    ages[slot] = 12;
    ages[slot + 5] = 3;
    EXPECT_EQ (tracker.pickSingleNote (*low, both, ages, ratios.q), slot);
    EXPECT_EQ (tracker.pickSingleNote (*low, PitchMask::ofNote (slot + 5), ages, ratios.q), slot + 5)
        << "the lowest when the previous is gone";

    // Empty: the last pick for 20 frames, then none.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ (tracker.pickSingleNote (*low, PitchMask(), ages, ratios.q), slot + 5) << "empty frame " << i;
    EXPECT_EQ (tracker.pickSingleNote (*low, PitchMask(), ages, ratios.q), 0);
    EXPECT_EQ (tracker.pickSingleNote (*low, PitchMask(), ages, ratios.q), 0);

    // A new pitch ends a hold at once.
    tracker.lastPick = slot;
    tracker.holdCount = 5;
    EXPECT_EQ (tracker.pickSingleNote (*low, PitchMask::ofNote (slot + 5), ages, ratios.q), slot + 5);
    EXPECT_EQ (tracker.holdCount, 0);
}

TEST (BassNoteTracker, YoungPitchIsPickedAtOnceOnlyWhenTheFrameSupportsIt)
{
    // A weaker tone at the held slot and a stronger one a fifth up; slot + 3
    // is in neither, a pitch some upstream route let in for one frame.
    SpectrumBuilder builder = bassTone (slot, 48000, 10.0f);
    builder.tone (slotToF0Bin (slot + 7, 48000), { 20.0f, 16.0f, 12.0f, 10.0f, 8.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.4f, 2.0f });
    const auto analysis = analyse (builder);
    const int ghost = slot + 3, played = slot + 7;
    ASSERT_FALSE (isPitchSupported (*analysis, ghost, PitchMask(), false));
    ASSERT_TRUE (isPitchSupported (*analysis, played, PitchMask(), false));

    struct Case
    {
        std::initializer_list<int> young; // age 1; every other candidate has age 30
        int expected;
    };
    const Case cases[] = {
        { { ghost }, slot },          // the held note goes on
        { { ghost, played }, played }, // the walk passes over the unsupported one
        { { played }, played },        // a supported new note at once
    };
    for (const auto& c : cases)
    {
        std::uint8_t ages[92] {};
        ages[slot] = ages[ghost] = ages[played] = 30;
        PitchMask candidates = PitchMask::ofNote (slot);
        for (int p : c.young)
        {
            ages[p] = 1;
            candidates.add (p);
        }
        BassNoteTracker tracker;
        tracker.lastPick = slot;
        const Ratios ratios;
        EXPECT_EQ (tracker.pickSingleNote (*analysis, candidates, ages, ratios.q), c.expected)
            << "young " << *c.young.begin() << " and " << (int) c.young.size() - 1 << " more";
    }
}

TEST (BassNoteTracker, MuchStrongerPitchWinsOnlyWhenThePreviousFades)
{
    // Tones at two slots a fifth apart, one far stronger.
    SpectrumBuilder builder = bassTone (slot, 48000, 2.0f);
    builder.tone (slotToF0Bin (slot + 7, 48000), { 20.0f, 16.0f, 12.0f, 10.0f, 8.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.4f, 2.0f });
    const auto analysis = analyse (builder);
    std::uint8_t ages[92] {};
    ages[slot] = 30;
    ages[slot + 7] = 30;
    const PitchMask both = PitchMask::ofNote (slot) | PitchMask::ofNote (slot + 7);

    for (float previousRatio : { 0.59f, 0.61f })
    {
        BassNoteTracker tracker;
        tracker.lastPick = slot;
        Ratios ratios;
        ratios.q[slot] = previousRatio;
        const int expected = previousRatio < 0.6f ? slot + 7 : slot;
        EXPECT_EQ (tracker.pickSingleNote (*analysis, both, ages, ratios.q), expected) << "ratio " << previousRatio;
    }
}
TEST (BassNoteTracker, SwitchToAMuchStrongerPitchTestsTheRunnerUpOfTheRanking)
{
    // One bin per pitch: the harmonic magnitude sums are 3 (pitch 40), 10 (50) and
    // the table's value for 60, walked in ascending order.
    struct Case
    {
        float third;      // magnitude sum of pitch 60
        int fadingPitch;  // the one pitch whose rise ratio is 0.5
        int expected;
    };
    const Case cases[] = {
        { 4.0f, 60, 50 },  // 60 beats 40 for second place: its fading lets 50 take over
        { 4.0f, 40, 40 },  // 40 is no longer second, its fading does not count
        { 3.0f, 40, 50 },  // a tie with the second so far does not replace it
        { 5.5f, 60, 40 },  // 10 is not more than twice 5.5
    };
    for (const auto& c : cases)
    {
        auto a = blankAnalysis();
        setHarmonicBins (*a, 40, { 100 });
        setHarmonicBins (*a, 50, { 200 });
        setHarmonicBins (*a, 60, { 300 });
        a->magnitude[100] = 3.0f;
        a->magnitude[200] = 10.0f;
        a->magnitude[300] = c.third;

        std::uint8_t ages[92] {};
        ages[40] = ages[50] = ages[60] = 30;
        Ratios ratios;
        ratios.q[c.fadingPitch] = 0.5f;
        const PitchMask all = PitchMask::ofNote (40) | PitchMask::ofNote (50) | PitchMask::ofNote (60);

        BassNoteTracker tracker;
        tracker.lastPick = 40;
        EXPECT_EQ (tracker.pickSingleNote (*a, all, ages, ratios.q), c.expected)
            << "third " << c.third << ", fading " << c.fadingPitch;
        EXPECT_EQ (tracker.lastPick, c.expected);
    }
}
} // namespace corvane::test
