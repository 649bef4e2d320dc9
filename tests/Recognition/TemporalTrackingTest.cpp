#include "Recognition/TemporalTracking.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace corvane
{
namespace
{
constexpr int note = 45;

// Pushes one frame per entry (oldest first) into the chosen histories of one note;
// other pitches get zeros. Histories not named receive the same number of frames of
// zeros, so all cursors stay in step as they do in a recogniser.
void pushFrames (TemporalTracking& tracking, int history, const std::vector<float>& oldestFirst, int atNote = note)
{
    for (const float v : oldestFirst)
    {
        float frame[TemporalTracking::pitchCount] {};
        frame[atNote - 28] = v;
        tracking.pushHistory (history, frame);
    }
}

std::unique_ptr<TemporalTracking> makeTracking() { return std::make_unique<TemporalTracking>(); }
} // namespace

TEST (TemporalTracking, HistoryKeepsTwentyFramesWithTheNewestAtTheCursor)
{
    auto tracking = makeTracking();
    std::vector<float> frames;
    for (int i = 1; i <= 23; ++i)
        frames.push_back ((float) i);
    pushFrames (*tracking, TemporalTracking::spectrumHistory, frames);

    const auto& h = tracking->histories[TemporalTracking::spectrumHistory];
    EXPECT_EQ (h.cursor, 23 % 20);
    EXPECT_EQ (h.ago (note - 28, 0), 23.0f);
    EXPECT_EQ (h.ago (note - 28, 19), 4.0f);
    EXPECT_EQ (h.values[note - 28][h.cursor], 23.0f);
    EXPECT_EQ (tracking->histories[TemporalTracking::rootHistory].cursor, 0); // each history has its own

    // Twenty frames of zeros empty a history without moving its cursor.
    pushFrames (*tracking, TemporalTracking::spectrumHistory, std::vector<float> (20, 0.0f));
    EXPECT_EQ (h.cursor, 3);
    for (int n = 0; n < 20; ++n)
        EXPECT_EQ (h.ago (note - 28, n), 0.0f);

    tracking->init();
    EXPECT_EQ (h.cursor, 0);
}

TEST (TemporalTracking, FlatHistoriesGiveNoOnsetStrength)
{
    auto tracking = makeTracking();
    for (int history = 0; history < TemporalTracking::historyCount; ++history)
        for (int i = 0; i < 20; ++i)
        {
            float frame[64];
            for (int k = 0; k < 64; ++k)
                frame[k] = 1.0f + (float) k;
            tracking->pushHistory (history, frame);
        }

    for (int n = 20; n <= 100; ++n)
    {
        EXPECT_EQ (tracking->onsetStrength (n), 0.0f) << n;
        EXPECT_FALSE (tracking->hasRecentRise (n)) << n;
        EXPECT_FALSE (tracking->risesSteadily (n)) << n;
    }
}

TEST (TemporalTracking, OnsetStrengthIsTheSharpenedRiseUnlessTheRootSumsFell)
{
    struct Case
    {
        std::vector<float> root, sharpened; // four frames, oldest first
        float expected;
    };
    const Case cases[] {
        { { 1, 1, 1, 1 }, { 1, 2, 3, 4 }, 3.0f },     // root flat counts as not falling
        { { 1, 0, 0, 2 }, { 5, 0, 0, 7.5f }, 2.5f },  // only now and three frames ago matter
        { { 2, 3, 3, 1.9f }, { 1, 2, 3, 4 }, 0.0f },  // root fell
        { { 1, 2, 3, 4 }, { 4, 3, 2, 1 }, 0.0f },     // sharpened fell: never negative
    };

    for (const auto& c : cases)
    {
        auto tracking = makeTracking();
        pushFrames (*tracking, TemporalTracking::rootHistory, c.root);
        pushFrames (*tracking, TemporalTracking::sharpenedHistory, c.sharpened);
        EXPECT_FLOAT_EQ (tracking->onsetStrength (note), c.expected);
        EXPECT_EQ (tracking->onsetStrength (note + 1), 0.0f);
    }
}

TEST (TemporalTracking, RisesAtNeedsEveryStepOfRootAndLogSumsToRise)
{
    struct Case
    {
        const char* what;
        std::vector<float> root, log; // d, f, e, c: oldest first
        bool expected;
    };
    const Case cases[] {
        { "rising in both", { 1.0f, 1.04f, 1.08f, 1.12f }, { 1.0f, 1.02f, 1.04f, 1.06f }, true },
        { "overall root rise not above 10 %", { 1.0f, 1.03f, 1.06f, 1.095f }, { 1.0f, 1.02f, 1.04f, 1.06f }, false },
        { "one root step under 1 %", { 1.0f, 1.05f, 1.055f, 1.2f }, { 1.0f, 1.02f, 1.04f, 1.06f }, false },
        { "log flat in one step", { 1.0f, 1.04f, 1.08f, 1.12f }, { 1.0f, 1.02f, 1.02f, 1.06f }, false },
        { "log falling", { 1.0f, 1.04f, 1.08f, 1.12f }, { 1.06f, 1.04f, 1.02f, 1.0f }, false },
        { "rise from silence", { 0.0f, 0.1f, 0.2f, 0.3f }, { 0.0f, 0.1f, 0.2f, 0.3f }, true }, // x/0 is an infinite rise
    };

    for (const auto& c : cases)
    {
        auto tracking = makeTracking();
        // A flat lead-in at the oldest level leaves lag 0 as the only possible rise.
        pushFrames (*tracking, TemporalTracking::rootHistory, std::vector<float> (16, c.root[0]));
        pushFrames (*tracking, TemporalTracking::logHistory, std::vector<float> (16, c.log[0]));
        pushFrames (*tracking, TemporalTracking::rootHistory, c.root);
        pushFrames (*tracking, TemporalTracking::logHistory, c.log);
        EXPECT_EQ (tracking->risesAt (note, 0), c.expected) << c.what;
        EXPECT_EQ (tracking->hasRecentRise (note), c.expected) << c.what;
    }
}

TEST (TemporalTracking, RecentRiseLooksBackThirteenFramesAndNoFurther)
{
    const std::vector<float> rise { 1.0f, 1.04f, 1.08f, 1.12f };

    for (const int lag : { 0, 5, 13, 14 })
    {
        auto tracking = makeTracking();
        std::vector<float> root (16, 1.0f), log (16, 1.0f);
        root.insert (root.end(), rise.begin(), rise.end());
        log.insert (log.end(), rise.begin(), rise.end());
        // Frames after the rise hold the level flat, which is no rise at any later lag.
        root.insert (root.end(), (size_t) lag, 1.12f);
        log.insert (log.end(), (size_t) lag, 1.12f);
        pushFrames (*tracking, TemporalTracking::rootHistory, root);
        pushFrames (*tracking, TemporalTracking::logHistory, log);

        EXPECT_TRUE (tracking->risesAt (note, lag)) << lag;
        EXPECT_EQ (tracking->hasRecentRise (note), lag <= 13) << lag;
    }
}

TEST (TemporalTracking, RisesSteadilyNeedsTwoStepsAboveFivePercentInBothSums)
{
    struct Case
    {
        std::vector<float> root, log; // five frames, oldest first
        bool expected;
    };
    const Case cases[] {
        { { 1, 1.06f, 1.06f, 1.06f, 1.12f }, { 1, 1.06f, 1.06f, 1.06f, 1.12f }, true },
        { { 1, 1.06f, 1.06f, 1.06f, 1.06f }, { 1, 1.06f, 1.06f, 1.06f, 1.12f }, false }, // one root step
        { { 1, 1.06f, 1.06f, 1.06f, 1.12f }, { 1, 1.04f, 1.08f, 1.12f, 1.16f }, false }, // log steps under 5 %
        { { 2, 1, 1.06f, 0.5f, 1.0f }, { 2, 1, 1.06f, 0.5f, 1.0f }, true },              // falls in between do not matter
        { { 1, 1, 1.2f, 1.2f, 1.3f }, { 1, 1, 1.2f, 1.2f, 1.3f }, true },
    };

    for (const auto& c : cases)
    {
        auto tracking = makeTracking();
        pushFrames (*tracking, TemporalTracking::rootHistory, c.root);
        pushFrames (*tracking, TemporalTracking::logHistory, c.log);
        EXPECT_EQ (tracking->risesSteadily (note), c.expected) << c.root[4] << " " << c.log[4];
    }
}

TEST (TemporalTracking, LevelRingMaximaTakeTheirOwnWindows)
{
    FloatRing<50> ring;
    for (int i = 0; i < 50; ++i)
        ring.write (-1.0f);

    // ago: 0 1 2 3 4 5 6 7 8 9 10
    const float recent[] { 0.5f, 0.1f, 0.9f, 0.2f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.4f, 7.0f };
    for (int n = 10; n >= 0; --n)
        ring.write (recent[n]);

    EXPECT_EQ (recentMax (ring), 0.9f);  // 10 frames ago is outside
    EXPECT_EQ (laggedMax (ring), 0.4f);  // frames 0..2 are outside, 9 is inside

    ring.write (-std::numeric_limits<float>::infinity());
    for (int i = 0; i < 9; ++i)
        ring.write (-std::numeric_limits<float>::infinity());
    EXPECT_EQ (recentMax (ring), std::numeric_limits<float>::lowest());
}
} // namespace corvane
