/*
 * Tests the single-note MonophonicFilter and the HypothesisEvaluator that builds child hypotheses,
 * using synthetic 44.1 kHz guitar frames. MonoBench runs one frame through decide and reads the
 * winner through bestHypothesis. It keeps the filter's list across calls, so consecutive decides
 * act as consecutive frames. The evaluator tests call addChild directly to check list room, plain
 * against shared scoring, and dropping a note too weak against the others.
 */
#include "PitchSets.h"
#include "Recognition/HypothesisEvaluator.h"
#include "Recognition/MonophonicFilter.h"
#include "Recognition/PitchSetScoring.h"
#include "SalienceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace corvane::test
{
namespace
{
constexpr int rate = 44100;

/** What the single-note guitar recogniser hands its filter: a guitar analysis
    (kind 10, exponent 18) of one or more tones. */
std::unique_ptr<SalienceAnalysis> guitarFrame (std::initializer_list<int> notes)
{
    SpectrumBuilder builder;
    for (int n : notes)
        builder.tone (slotToF0Bin (n, rate), { 10, 8, 6, 5, 4, 3, 2.5f, 2, 1.5f, 1.2f, 1 });
    builder.noise (0.2f, 7);
    AnalysisSettings settings;
    settings.kind = 10;
    settings.baseRate = rate;
    settings.exponent = 18;
    return analyse (builder, settings);
}

// ratios start at 1.0 and onsets at zero for every note, so unless a test edits them, only the
// spectrum and the weak flag vary.
struct MonoBench
{
    std::unique_ptr<MonophonicFilter> filter = std::make_unique<MonophonicFilter>();
    float ratios[92];
    float onsets[92] {};

    MonoBench() { std::fill (std::begin (ratios), std::end (ratios), 1.0f); }

    // Each call makes a fresh mask, ages and profiles, so only the filter's own list carries state
    // from frame to frame.
    PitchMask decide (SalienceAnalysis& a, bool weak = false)
    {
        filter->decide (a, a.candidates, onsets, ratios, weak);
        PitchMask mask;
        std::uint8_t ages[92] {};
        float profiles[92][12] {};
        return filter->bestHypothesis (mask, ages, profiles);
    }

    // Matches the whole mask exactly, so a hypothesis holding {52, 59} does not count as holding
    // {52}.
    bool holds (PitchMask set) const
    {
        for (const auto& h : filter->getHypotheses())
            if (h.mask == set)
                return true;
        return false;
    }
};
} // namespace

// Before any frame the list holds a single hypothesis scored 1.0; after one frame of note 52 it
// holds exactly silence and {52}.
TEST (MonophonicFilter, FirstFrameWeighsSilenceAgainstTheStrongestSupportedCandidate)
{
    MonoBench bench;
    ASSERT_EQ (bench.filter->getHypotheses().count, 1);
    EXPECT_EQ (bench.filter->getHypotheses().slots[0].score, 1.0);

    auto a = guitarFrame ({ 52 });
    ASSERT_FALSE (a->candidates.empty());
    ASSERT_EQ (a->candidates.front().pitch, 52);
    ASSERT_TRUE (isPitchSupported (*a, 52, PitchMask(), false));

    EXPECT_EQ (bench.decide (*a), notesOf ({ 52 }));
    EXPECT_EQ (bench.filter->getHypotheses().count, 2) << "the parent without weak notes is silence again and merges";
    EXPECT_TRUE (bench.holds (PitchMask()));
    EXPECT_TRUE (bench.holds (notesOf ({ 52 })));
    EXPECT_EQ (bench.filter->getFrameCounter(), 1);
    for (const auto& h : bench.filter->getHypotheses())
        EXPECT_GE (h.score, 1.0) << "the score is the parent's plus the frame's, never renormalised";
}

// State carries across calls to decide, so the second and third calls act as frames two and three.
TEST (MonophonicFilter, WeakFrameLetsTheNoteGoOnButStartsNone)
{
    MonoBench bench;
    auto first = guitarFrame ({ 52 });
    ASSERT_EQ (bench.decide (*first), notesOf ({ 52 }));

    // A new, stronger note in a weak frame: only silence and the old note minus weak notes.
    auto second = guitarFrame ({ 59 });
    ASSERT_EQ (second->candidates.front().pitch, 59);
    bench.decide (*second, true);
    for (const auto& h : bench.filter->getHypotheses())
        EXPECT_TRUE (h.mask.isEmpty() || h.mask == notesOf ({ 52 })) << h.mask.lowest();
    EXPECT_FALSE (bench.holds (notesOf ({ 59 })));

    // The same frame, not weak, tries the new note.
    bench.decide (*second, false);
    EXPECT_TRUE (bench.holds (notesOf ({ 59 })));
}

// Only 0.39 makes note 52 weak, which puts the cut-off between 0.39 and 0.41. Infinity and NaN
// both fail the < 0.4 comparison and count as strong.
TEST (MonophonicFilter, WeakStrongestPitchIsSilenceAgainAndMergesWithIt)
{
    for (float ratio : { 0.39f, 0.41f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
    {
        MonoBench bench;
        bench.ratios[52] = ratio;
        auto a = guitarFrame ({ 52 });
        bench.decide (*a);
        const bool weak = ratio < 0.4f;
        EXPECT_EQ (bench.filter->getHypotheses().count, weak ? 1 : 2) << "ratio " << ratio;
        EXPECT_EQ (bench.holds (notesOf ({ 52 })), ! weak) << "ratio " << ratio << ": infinite or NaN is not weak";
    }
}

// In every seven frames, the first four use the four-note chord and the last three the two-note
// frame. Every fifth frame (4, 9, 14 …) is weak, so chord switches and weak frames mix.
TEST (MonophonicFilter, NeverDecidesMoreThanOneNote)
{
    MonoBench bench;
    const auto chord = guitarFrame ({ 45, 52, 57, 61 });
    const auto other = guitarFrame ({ 50, 55 });
    for (int frame = 0; frame < 30; ++frame)
    {
        auto& a = frame % 7 < 4 ? *chord : *other;
        const auto decided = bench.decide (a, frame % 5 == 4);
        EXPECT_LE (decided.size(), 1) << "frame " << frame;
        for (const auto& h : bench.filter->getHypotheses())
            EXPECT_LE (h.mask.size(), 1) << "frame " << frame;
        EXPECT_LE (bench.filter->getHypotheses().count, MonophonicFilter::room);
    }
}

// Offers eight one-note children to a list whose room is MonophonicFilter::room; the count stops
// at room however many are offered.
TEST (HypothesisEvaluator, ListRoomAndPlainOrSharedScores)
{
    auto a = guitarFrame ({ 45, 52, 57, 64, 69, 76, 81, 86 });
    // The shared check divides by this total, so it must be clearly above zero.
    ASSERT_GT (a->unmaskedPeakTotal, 1e-3f);
    const auto parent = PitchSetHypothesis::starting();

    ChildRules rules { MonophonicFilter::room, true, 5.0f, false, false, 0.5f, 0.5f, false, false };
    HypothesisEvaluator evaluator;
    HypothesisList list;
    for (int n : { 45, 52, 57, 64, 69, 76, 81, 86 })
        evaluator.addChild (list, rules, *a, nullptr, 0, parent, notesOf ({ n }));
    EXPECT_EQ (list.count, MonophonicFilter::room) << "a full list refuses further children";

    // The monophonic filter's score is the plain explained sum; the look-ahead
    // filter's the same divided by the unmasked peak total.
    HypothesisList plain, shared;
    evaluator.addChild (plain, rules, *a, nullptr, 0, parent, notesOf ({ 52 }));
    rules.scoreIsShare = true;
    evaluator.addChild (shared, rules, *a, nullptr, 0, parent, notesOf ({ 52 }));
    ASSERT_EQ (plain.count, 1);
    ASSERT_EQ (shared.count, 1);
    EXPECT_GT (plain.slots[0].score, 1.0);
    // Both scores start from the starting parent's 1.0, and only the frame's part is divided: for
    // example, a plain score of 3.0 with a peak total of 4.0 gives a shared score of 1.5.
    EXPECT_NEAR (shared.slots[0].score - 1.0, (plain.slots[0].score - 1.0) / a->unmaskedPeakTotal, 1e-4);
}

// Note 45's harmonic levels are 5.5 times note 58's, and the test requires their measured peak
// ratio to exceed 1.5.
TEST (HypothesisEvaluator, NotesOfUnevenLevelsDropTheWeakestBeyondTheRulesSpread)
{
    SpectrumBuilder builder;
    builder.tone (slotToF0Bin (45, rate), { 11, 8.8f, 6.6f, 5.5f, 4.4f, 3.3f, 2.75f, 2.2f, 1.65f, 1.32f, 1.1f });
    builder.tone (slotToF0Bin (58, rate), { 2, 1.6f, 1.2f, 1, 0.8f, 0.6f, 0.5f, 0.4f, 0.3f, 0.24f, 0.2f });
    AnalysisSettings settings;
    settings.kind = 10;
    settings.baseRate = rate;
    auto a = analyse (builder, settings);
    const auto parent = PitchSetHypothesis::starting();
    const auto both = notesOf ({ 45, 58 });
    HypothesisEvaluator evaluator;

    // The spread goes into the third ChildRules field; a spread of 1000 drops nothing, which gives
    // the reference peak levels.
    const auto childWithSpread = [&] (float spread) {
        HypothesisList list;
        evaluator.addChild (list, ChildRules { 6, true, spread, false, false, 0.5f, 0.5f, false, false }, *a, nullptr, 0,
                            parent, both);
        EXPECT_EQ (list.count, 1);
        return list.slots[0];
    };

    const auto kept = childWithSpread (1000.0f);
    ASSERT_EQ (kept.mask, both);
    const float ratio = kept.peakLevel (0) / kept.peakLevel (1);
    ASSERT_GT (ratio, 1.5f);

    // The measured ratio is the threshold: a spread 1% above it keeps both notes and 1% below
    // drops the weaker one. For example, a ratio of 2.0 gives spreads of 2.02 and 1.98.
    EXPECT_EQ (childWithSpread (ratio * 1.01f).mask, both);
    EXPECT_EQ (childWithSpread (ratio * 0.99f).mask, notesOf ({ 45 })) << "the weaker note goes, the child stays";
}
} // namespace corvane::test
