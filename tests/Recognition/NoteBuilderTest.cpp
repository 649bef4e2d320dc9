/*
 * Tests for turning decided pitch sets into frame notes on the bass path. The kernel tests check
 * `squaredDifference`, `periodSearch` and `minOfPrevious` on ramps, sines and a ring. The builder
 * tests drive `buildFrameNotes` through `BuilderBench`, whose `VorlanFrame` persists from one
 * `build` call to the next. Each test calls `build` repeatedly to age, extend, restart, slide or
 * end notes, and changes the bench's age bytes, records or played tone between calls.
 */
#include "Engine/Player/VorlanFrame.h"
#include "Recognition/BassNoteTracker.h"
#include "Recognition/GuitarSpectrumProcessor.h"
#include "Recognition/NoteBuilder.h"
#include "SalienceFixture.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace corvane::test
{
namespace
{
constexpr int rate = 48000;
// The analysis is built an octave above the played note, so record rows and tracker ages for
// played note n sit at n + 12.
constexpr int offset = 12;
// Bin width of a 16384-point spectrum at 48 kHz, about 2.93 Hz, matching the front end's 16384
// argument.
constexpr double hzPerBin = 48000.0 / 16384.0;

// Equal temperament with note 69 at 440 Hz: note 45 gives 440 * 2^-2 = 110 Hz.
double hzOf (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

/** A sawtooth-like tone with odd and even harmonics, one sample history long. */
std::vector<float> toneSamples (double note, int count)
{
    std::vector<float> s ((size_t) count);
    const double f = hzOf (note);
    for (int i = 0; i < count; ++i)
    {
        double v = 0.0;
        // Harmonic k has amplitude 1/k, so the sum stays below 2.45 and the 0.3 scale keeps
        // samples within about ±0.74.
        for (int k = 1; k <= 6; ++k)
            v += std::sin (2.0 * std::numbers::pi * k * f * i / rate) / k;
        s[(size_t) i] = (float) (0.3 * v);
    }
    return s;
}

/** What the bass recogniser hands the builder: an analysis an octave up, a
    long-window front end holding the played tone, records and ages. */
struct BuilderBench
{
    std::unique_ptr<SalienceAnalysis> analysis;
    // The tests use this front end's STFT both as the sample history that `play` fills and as the
    // buffer the builder's period search reads.
    GuitarSpectrumProcessor::Ptr frontEnd { new GuitarSpectrumProcessor (4096, 16384, 256) };
    // Rows are read at note + offset; the tests fill columns 1..11 as the per-harmonic records for
    // that row.
    float records[92][12] {};
    // Filled with 200 in the constructor so that no note is treated as younger than its frame
    // count unless a test lowers its byte.
    std::uint8_t bytes[92] {};
    // Holds the notes across `build` calls; tests clear it or pass an empty mask to end them.
    VorlanFrame frame;

    explicit BuilderBench (double playedNote)
    {
        play (playedNote);
        std::fill (std::begin (bytes), std::end (bytes), std::uint8_t { 200 });
    }

    void play (double note)
    {
        // Replaces the analysis with one synthetic tone an octave up, with falling harmonic
        // weights, while the samples carry the actual played pitch, so tests can move the played
        // pitch without changing the analysis pitch.
        analysis = analyse (SpectrumBuilder().tone (slotToF0Bin (note + offset, 48000),
                                                                   { 10, 8, 6, 5, 4, 3, 2.5f, 2, 1.5f, 1.2f, 1 }));
        const auto samples = toneSamples (note, 4096);
        // Each call pushes a further 4096 samples, so after `play` the newest window holds only
        // the new tone.
        frontEnd->stft.pushSamples (samples.data(), 4096, 1.0f);
    }

    void build (PitchMask mask, int bendMode = 0, int bendRange = 0)
    {
        buildFrameNotes (frame, mask, bytes, hzPerBin, bendMode, bendRange, *analysis, records, offset, rate, *frontEnd);
    }

    // Returns null when no note of that pitch is in the frame; the tests rely on this to detect
    // note ends and restarts.
    const VorlanFrame::Note* note (int pitch) const { return frame.findNote (0, pitch); }
};

PitchMask notes (std::initializer_list<int> list)
{
    PitchMask mask;
    for (int n : list)
        mask.add (n);
    return mask;
}
} // namespace

TEST (NoteBuilderKernels, SquaredDifferenceComparesTheNewest512SamplesWithOneLagEarlier)
{
    std::vector<float> ramp (2000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i;
    // Each sample differs from the one three back by 3, so 512 comparisons of 9 give 4608.
    EXPECT_FLOAT_EQ (squaredDifference (ramp.data(), 2000, 3), 512.0f * 9.0f);
    EXPECT_FLOAT_EQ (squaredDifference (ramp.data(), 2000, 0), 0.0f);
    // 512 compared samples plus a lag of 100 need 612 samples, more than the 600 given.
    EXPECT_FLOAT_EQ (squaredDifference (ramp.data(), 600, 100), 0.0f) << "not enough samples: nothing compared";

    std::vector<float> tone (4096);
    for (int i = 0; i < 4096; ++i)
        tone[(size_t) i] = (float) std::sin (2.0 * std::numbers::pi * i / 96.0);
    // Lag 1920 is exactly 20 periods of 96 samples, so every pair matches.
    EXPECT_NEAR (squaredDifference (tone.data(), 4096, 96 * 20), 0.0f, 1e-3f);
    // Lag 1968 is 20.5 periods, so each pair differs by 2 sin, whose square averages 2, giving
    // about 1024.
    EXPECT_NEAR (squaredDifference (tone.data(), 4096, 96 * 20 + 48), 512.0f * 2.0f, 40.0f) << "half a period off: (2 sin)^2 on average";
}

TEST (NoteBuilderKernels, PeriodSearchRefinesWithinTwoPercentOfTwentyPeriods)
{
    GuitarSpectrumProcessor::Ptr frontEnd (new GuitarSpectrumProcessor (4096, 16384, 256));
    const double truePeriod = 101.3;
    std::vector<float> s (4096);
    for (int i = 0; i < 4096; ++i)
        s[(size_t) i] = (float) std::sin (2.0 * std::numbers::pi * i / truePeriod);
    frontEnd->stft.pushSamples (s.data(), 4096, 1.0f);

    // Estimate 100: a = 20 periods, lags 2000 +- 40; the best lag over 20.
    const float refined = periodSearch (frontEnd->stft, 100.0f);
    // The result is a whole lag divided by 20, so it can only land within 1/20 = 0.05 of the true
    // 101.3.
    EXPECT_NEAR (refined, truePeriod, 0.05 + 1e-4);
    EXPECT_FLOAT_EQ (refined * 20.0f, std::round (refined * 20.0f)) << "a whole lag over a = 20";

    // The search never leaves +-2 % of a * estimate, even when the truth lies outside.
    const float confined = periodSearch (frontEnd->stft, 95.0f); // a = 21, lags 1995 +- 40
    EXPECT_GE (confined * 21.0f, 1995.0f - 40.0f - 1e-3f);
    EXPECT_LE (confined * 21.0f, 1995.0f + 40.0f + 1e-3f);

    // 3000 samples exceed half of the 4096-sample window, so the estimate comes back unchanged.
    EXPECT_EQ (periodSearch (frontEnd->stft, 3000.0f), 3000.0f) << "no whole period in half the window";
    EXPECT_EQ (periodSearch (frontEnd->stft, 0.0f), 0.0f);
}

TEST (NoteBuilderKernels, MinOfPreviousSkipsTheNewestEntry)
{
    FloatRing<20> ring;
    for (float v : { 9.0f, 5.0f, 3.0f, 4.0f, 1.0f })
        ring.write (v);
    // The ring holds 9 5 3 4 1 with 1 newest; a count of 3 spans 4, 3 and 1, and the newest is
    // skipped.
    EXPECT_FLOAT_EQ (minOfPrevious (ring, 3), 3.0f);  // 4 and 3
    EXPECT_FLOAT_EQ (minOfPrevious (ring, 2), 4.0f);
    // A count of 1 leaves nothing to compare, and float max serves as the empty minimum.
    EXPECT_EQ (minOfPrevious (ring, 1), std::numeric_limits<float>::max());
}

TEST (NoteBuilder, NewNoteStartsAtAgeOneAndContinuesWithItsRefinedPitch)
{
    // Played 45.3 while the mask says 45, so the first frame shows the integer pitch and later
    // frames show the refined one.
    BuilderBench bench (45.3);
    bench.build (notes ({ 45 }));
    ASSERT_EQ (bench.frame.notes.size(), 1u);
    EXPECT_EQ (bench.note (45)->frames, 1);
    EXPECT_EQ (bench.note (45)->channel, 1);
    EXPECT_FLOAT_EQ (bench.note (45)->currentPitch(), 45.0f) << "no pitch update in its first frame";

    for (int frame = 2; frame <= 5; ++frame)
    {
        bench.build (notes ({ 45 }));
        ASSERT_EQ (bench.frame.notes.size(), 1u);
        EXPECT_EQ (bench.note (45)->frames, frame);
    }
    EXPECT_NEAR (bench.note (45)->currentPitch(), 45.3f, 0.03f) << "the period search finds the played pitch";
    EXPECT_NEAR (bench.note (45)->harmonics[0].frequency, hzOf (45.3), hzOf (45.3) * 0.03);
    EXPECT_NEAR (bench.note (45)->harmonics[2].frequency, 3.0 * bench.note (45)->harmonics[0].frequency, 1e-6);
    // The expected newest score history entry for a note built from a single tone.
    EXPECT_FLOAT_EQ (bench.note (45)->scoreHistory.newest(), -5.0f);
}

TEST (NoteBuilder, EmptyMaskEndsEveryNote)
{
    BuilderBench bench (45.0);
    bench.build (notes ({ 45, 52 }));
    ASSERT_EQ (bench.frame.notes.size(), 2u);
    bench.build (PitchMask());
    EXPECT_TRUE (bench.frame.notes.empty());

    // Starts notes again with bends enabled, since the previous call left the frame empty.
    bench.build (notes ({ 45 }), 1, 2); // the same with pitch bends on
    bench.build (PitchMask(), 1, 2);
    EXPECT_TRUE (bench.frame.notes.empty());
}

TEST (NoteBuilder, SecondNoteIsAddedBesideAContinuingOneAndStringsAreReassigned)
{
    BuilderBench bench (45.0);
    bench.build (notes ({ 45 }));
    bench.build (notes ({ 45 }));
    bench.build (notes ({ 45, 52 }));
    ASSERT_EQ (bench.frame.notes.size(), 2u);
    EXPECT_EQ (bench.note (45)->frames, 3);
    EXPECT_EQ (bench.note (52)->frames, 1);
    // With notes 45 and 52, the expectations place them on strings 1 and 2.
    EXPECT_EQ (bench.note (45)->string, 1) << "A string of the standard guitar layout";
    EXPECT_EQ (bench.note (52)->string, 2);
}

TEST (NoteBuilder, NoteYoungerByTheRecognisersAgeIsStruckAgain)
{
    // Note byte of 1 or more below min(frames, 10): removed and added again at
    // age 1. A byte of 0 is no age and never restarts.
    struct Case
    {
        int framesBefore;
        std::uint8_t byte;
        bool restarts;
    };
    // Frames 4 and byte 3 gives 3 < min(4, 10) = 4, so the note restarts; frames 15 and byte 9
    // gives 9 < 10, so it restarts; byte 10 does not.
    for (const auto& c : { Case { 4, 3, true }, Case { 4, 4, false }, Case { 15, 9, true }, Case { 15, 10, false },
                           Case { 4, 1, true }, Case { 4, 0, false }, Case { 15, 0, false } })
    {
        for (int bendMode : { 0, 1 })
        {
            BuilderBench bench (45.0);
            for (int i = 0; i < c.framesBefore; ++i)
                bench.build (notes ({ 45 }), bendMode);
            ASSERT_EQ (bench.note (45)->frames, c.framesBefore);
            bench.bytes[45] = c.byte;
            bench.build (notes ({ 45 }), bendMode);
            ASSERT_EQ (bench.frame.notes.size(), 1u);
            EXPECT_EQ (bench.note (45)->frames, c.restarts ? 1 : c.framesBefore + 1)
                << "frames " << c.framesBefore << ", byte " << (int) c.byte << ", bend mode " << bendMode;
        }
    }
}

TEST (NoteBuilder, NoteTheTrackerHoldsAfterItLeavesTheDecidedSetSoundsOnceAndEndsOnce)
{
    // The bass recogniser's flow in miniature: the tracker's ages become the
    // note bytes, and its single-note pick holds the last note over empty
    // frames, where the pitch's age is already back to 0.
    for (int bendMode : { 0, 1 })
    {
        BuilderBench bench (45.0);
        BassNoteTracker tracker;
        float ratios[92];
        std::fill (std::begin (ratios), std::end (ratios), 1.0f);
        const int analysisPitch = 45 + offset;

        int noteOns = 0, noteOffs = 0, heldFrames = 0;
        // Eight frames with the note decided, then the hold span, then three more frames so that
        // the release falls inside the loop.
        for (int frame = 0; frame < 8 + BassNoteTracker::holdFrames + 3; ++frame)
        {
            const PitchMask decided = frame < 8 ? PitchMask::ofNote (analysisPitch) : PitchMask();
            tracker.update (0.1f, *bench.analysis, decided, ratios, 1.5f);
            // The pick is an analysis pitch, with 1 or more meaning a note; the offset is
            // subtracted before it is handed to the builder.
            const int pick = tracker.pickSingleNote (*bench.analysis, tracker.activePitches(), tracker.ages, ratios);
            for (int n = 16; n <= 79; ++n)
                bench.bytes[n] = tracker.ages[n + offset];

            const bool sounded = bench.note (45) != nullptr;
            bench.build (pick >= 1 ? PitchMask::ofNote (pick - offset) : PitchMask(), bendMode, 2);
            const auto* note = bench.note (45);
            noteOns += note != nullptr && note->frames == 1 ? 1 : 0;
            noteOffs += sounded && note == nullptr ? 1 : 0;
            heldFrames += frame >= 8 && note != nullptr ? 1 : 0;
        }
        EXPECT_EQ (noteOns, 1) << "bend mode " << bendMode;
        EXPECT_EQ (noteOffs, 1) << "bend mode " << bendMode;
        EXPECT_EQ (heldFrames, BassNoteTracker::holdFrames) << "bend mode " << bendMode;
    }
}

TEST (NoteBuilder, HarmonicAmplitudesRiseFiveFramesThenFallAtMostTenPercent)
{
    BuilderBench bench (45.0);
    // Records for played note 45 live at analysis row 57.
    const int row = 45 + offset;
    const auto setRecords = [&] (float v) {
        for (int k = 1; k <= 11; ++k)
            bench.records[row][k] = v;
    };

    setRecords (2.0f);
    bench.build (notes ({ 45 }));
    EXPECT_FLOAT_EQ (bench.note (45)->harmonics[0].amplitude, 2.0f);
    // The expectation is 10 x 11 harmonics x 2.0 = 220.
    EXPECT_FLOAT_EQ (bench.note (45)->currentAmplitude(), 10.0f * 11.0f * 2.0f);
    EXPECT_EQ (bench.note (45)->velocity(), 127);

    setRecords (1.0f); // frames 2..5 keep the maximum
    for (int i = 2; i <= 5; ++i)
        bench.build (notes ({ 45 }));
    EXPECT_FLOAT_EQ (bench.note (45)->harmonics[5].amplitude, 2.0f);

    setRecords (3.0f);
    bench.build (notes ({ 45 })); // frame 6: never rises
    EXPECT_FLOAT_EQ (bench.note (45)->harmonics[5].amplitude, 2.0f);

    setRecords (0.0f);
    bench.build (notes ({ 45 }));
    // Records dropped to 0, yet each harmonic falls by only 10 % per frame: 2.0 → 1.8, then 1.62.
    EXPECT_FLOAT_EQ (bench.note (45)->harmonics[5].amplitude, 1.8f);
    bench.build (notes ({ 45 }));
    EXPECT_FLOAT_EQ (bench.note (45)->harmonics[5].amplitude, 1.62f);
    EXPECT_NEAR (bench.note (45)->currentAmplitude(), 10.0f * 11.0f * 1.62f, 1e-3f);
    EXPECT_EQ (bench.note (45)->velocity(), 127);

    setRecords (0.01f);
    bench.frame.clearNotes();
    bench.build (notes ({ 45 }));
    // Clearing the notes starts a fresh note at 10 x 11 x 0.01 = 1.1, which gives velocity 1.
    EXPECT_EQ (bench.note (45)->velocity(), 1) << "1.1 rounds to 1";
}

TEST (NoteBuilder, NoteWhoseAnalysisRowIsOutsideTheTableKeepsItsAmplitudes)
{
    BuilderBench bench (45.0);
    // Row 92 is past the last index 91 of the 92-row table.
    bench.build (notes ({ 80 })); // 80 + 12 = 92: no record row
    ASSERT_NE (bench.note (80), nullptr);
    EXPECT_FLOAT_EQ (bench.note (80)->harmonics[0].amplitude, 0.0f);
    EXPECT_FLOAT_EQ (bench.note (80)->currentAmplitude(), 100.0f) << "the value the note was added with";
}

TEST (NoteBuilder, WithPitchBendsASlideContinuesAndAJumpStartsANewNote)
{
    BuilderBench bench (45.0);
    for (int i = 0; i < 8; ++i)
        bench.build (notes ({ 45 }), 1, 2);
    ASSERT_EQ (bench.note (45)->frames, 8);

    // Slide half a semitone up: the same note goes on with the refined pitch.
    bench.play (45.5);
    bench.build (notes ({ 45 }), 1, 2);
    ASSERT_NE (bench.note (45), nullptr);
    EXPECT_EQ (bench.note (45)->frames, 9);
    EXPECT_NEAR (bench.note (45)->currentPitch(), 45.5f, 0.03f);
    // A half-semitone move stays within the slide threshold, so the test expects `pitchMoved` to
    // stay false.
    EXPECT_TRUE (bench.note (45)->pitchMoved == false);

    // A glide of half a semitone per frame goes on as the same note until it
    // lies more than 1.67 semitones from a pitch of 2..7 frames back.
    int newNotes = 0;
    int key = 45;
    for (double played : { 46.0, 46.5, 47.0, 47.5 })
    {
        bench.play (played);
        // Rounds half up: 46.5 gives 47 and 47.5 gives 48.
        const int v = (int) std::floor (played + 0.5);
        bench.build (notes ({ v }), 1, 2);
        ASSERT_EQ (bench.frame.notes.size(), 1u);
        const auto& n = bench.frame.notes[0];
        if (n.frames == 1)
        {
            ++newNotes;
            key = v;
            EXPECT_EQ (n.pitch, v);
            // The glide starts at 45, so a new note must appear only after the played pitch passes
            // 46.67.
            EXPECT_GT (played - 45.0, 1.67) << "a new note only after a move of more than 1.67";
        }
        else
        {
            EXPECT_EQ (n.pitch, key);
            EXPECT_NEAR (n.currentPitch(), played, 0.05) << "follows the glide";
        }
    }
    EXPECT_EQ (newNotes, 1);

    // A jump: the held note first follows as far as its period search reaches
    // (2 % a frame), and once that is more than 1.67 semitones from its recent
    // pitches a new note starts at the played key, at its integer pitch.
    bench.play (51.3);
    int framesToNewNote = 0;
    for (int frame = 1; frame <= 8 && framesToNewNote == 0; ++frame)
    {
        bench.build (notes ({ 51 }), 1, 2);
        ASSERT_EQ (bench.frame.notes.size(), 1u);
        if (bench.note (51) != nullptr)
        {
            framesToNewNote = frame;
            EXPECT_EQ (bench.note (51)->frames, 1);
            EXPECT_FLOAT_EQ (bench.note (51)->currentPitch(), 51.0f);
        }
        else
        {
            EXPECT_EQ (bench.frame.notes[0].pitch, key) << "the held note goes on meanwhile";
        }
    }
    EXPECT_GE (framesToNewNote, 1);
    // The expectation bounds how many frames of 2 % period-search steps the held note follows
    // before a new note starts.
    EXPECT_LE (framesToNewNote, 6);
}

TEST (NoteBuilder, NewSingleNoteWithBendsIsAddedAtItsIntegerPitch)
{
    BuilderBench bench (40.4);
    bench.build (notes ({ 40 }), 1, 2);
    ASSERT_NE (bench.note (40), nullptr);
    EXPECT_EQ (bench.note (40)->frames, 1);
    EXPECT_FLOAT_EQ (bench.note (40)->currentPitch(), 40.0f);
    EXPECT_GE (bench.note (40)->scoreHistory.newest(), -5.0f);
}

TEST (NoteBuilder, SteadyFramesAllocateNothing)
{
    BuilderBench bench (45.0);
    // Two warm-up builds come before the counter starts, and the loop then alternates bend modes
    // and one- and two-note masks.
    bench.build (notes ({ 45 }), 1, 2);
    bench.build (notes ({ 45 }), 1, 2);
    AllocationCounter counter;
    for (int i = 0; i < 20; ++i)
    {
        bench.build (notes ({ 45 }), i % 2, 2);
        bench.build (i % 3 == 0 ? notes ({ 45, 52 }) : notes ({ 52 }));
    }
    EXPECT_EQ (counter.allocations(), 0u);
}
} // namespace corvane::test
