/*
 * Drives the look-ahead NonRealTimeFilter with synthetic guitar and bass spectra and checks what
 * it decides, how it ages notes and how its hypothesis list grows. Each frame calls decide on an
 * analysis and then output, which writes the decided mask, per-note ages and profiles. The tests
 * feed the same analysis frame after frame, or seed hypotheses first with appendHypothesis, and
 * read the list back through getHypotheses. Further tests cover hold counters from updateHolds,
 * the two-note limit under the bass settings, and frames that allocate nothing.
 */
#include "SalienceFixture.h"

#include "Recognition/HarmonicMeasures.h"
#include "Recognition/NonRealTimeFilter.h"
#include "Recognition/PitchSetScoring.h"
#include "Recognition/TemporalTracking.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvane
{
namespace
{
using namespace test;

// Builds the mask a test expects from a note list, for comparing with decided masks.
PitchMask maskOf (const std::vector<int>& notes)
{
    PitchMask mask;
    for (const int n : notes)
        mask.add (n);
    return mask;
}

// A chord of guitar-like tones over a faint noise floor, analysed as the polyphonic
// guitar recogniser does.
std::unique_ptr<SalienceAnalysis> guitarChord (const std::vector<int>& notes)
{
    // Each note gets the same eleven falling harmonic levels at its 48 kHz fundamental bin, so the
    // chord's notes differ only in pitch.
    SpectrumBuilder builder;
    for (const int note : notes)
        builder.tone (slotToF0Bin (note, 48000), { 5, 4, 3, 2.5f, 2, 1.5f, 1.2f, 1, 0.8f, 0.6f, 0.5f });
    builder.noise (0.05f);
    AnalysisSettings settings;
    settings.kind = 10;
    settings.exponent = 8;
    settings.threshold = 0.1f;
    return analyse (builder, settings);
}

// Member order matters: tracking is declared before filter, so it is built first and the
// constructor can hand filter a reference to it. ratios, decided, ages and profiles hold one entry
// per note up to 92 and persist from one step to the next.
struct RealFilter
{
    std::unique_ptr<TemporalTracking> tracking = std::make_unique<TemporalTracking>();
    std::unique_ptr<NonRealTimeFilter> filter;
    float ratios[92];
    PitchMask decided;
    std::uint8_t ages[92] {};
    float profiles[92][12] {};

    RealFilter (const NonRealTimeFilter::Settings& settings, const Tuning& tuning)
        : filter (std::make_unique<NonRealTimeFilter> (*tracking, tuning, settings))
    {
        // ratios has no initialiser, unlike ages and profiles, so it is filled with 1.0 here.
        for (float& r : ratios)
            r = 1.0f;
    }

    // decide runs first and output then reads its result. output overwrites decided, ages and
    // profiles, so a caller that needs the previous mask must copy decided before calling step.
    PitchMask step (SalienceAnalysis& analysis, int maxNotes, float onset)
    {
        filter->decide (analysis, analysis.accepted, ratios, maxNotes, onset);
        return filter->output (decided, ages, profiles);
    }
};
} // namespace

// The same chord analysis is fed for 12 frames, and from frame 6 the decision must be exactly the
// chord. ages[68] ≥ frame − 2 means 68 was decided by frame 3 and never dropped; for example, its
// age is at least 10 at frame 12.
TEST (LookAheadTracking, GuitarFilterFindsAHeldSixNoteChordAndKeepsIt)
{
    const std::vector<int> chord { 40, 46, 53, 59, 63, 68 };
    auto analysis = guitarChord (chord);
    RealFilter f (NonRealTimeFilter::guitarSettings, Tuning (10));

    for (int frame = 1; frame <= 12; ++frame)
    {
        const PitchMask decided = f.step (*analysis, 6, 1.0f);
        EXPECT_LE (f.filter->getHypotheses().count, HypothesisList::capacity);
        EXPECT_LE (decided.size(), 6);
        if (frame >= 6)
        {
            EXPECT_EQ (decided, maskOf (chord)) << frame;
            // The first notes were found in the first frames; nothing restarts.
            EXPECT_GE (f.ages[68], frame - 2) << frame;
            EXPECT_GE (f.ages[40], 1);
        }
    }
}

TEST (LookAheadTracking, BassFilterFollowsAHeldToneAndAgesIt)
{
    for (const int slot : { 45, 52, 60 })
    {
        auto analysis = analyse (bassTone (slot, 48000));
        RealFilter f (NonRealTimeFilter::bassSettings, NonRealTimeFilter::octaveRaisedTuning (Tuning (20)));

        int firstFrame = -1;
        for (int frame = 1; frame <= 10; ++frame)
        {
            const PitchMask decided = f.step (*analysis, 2, 1.0f);
            if (firstFrame < 0 && decided == PitchMask::ofNote (slot))
                firstFrame = frame;
            if (firstFrame > 0)
            {
                EXPECT_EQ (decided, PitchMask::ofNote (slot)) << slot << " frame " << frame;
                // Once found, the age grows by one per frame: 1 on the first decided frame and 10
                // at frame 10 when found at frame 1.
                EXPECT_EQ (f.ages[slot], frame - firstFrame + 1) << slot;
            }
        }
        // The note must be decided from the very first frame, so the age check covers all ten
        // frames.
        EXPECT_EQ (firstFrame, 1) << slot;
    }
}

// A six-note chord offers the bass filter more than two candidates each frame; over 40 frames
// neither the output nor any hypothesis may exceed two notes.
TEST (LookAheadTracking, BassFilterNeverHoldsMoreThanTwoNotes)
{
    auto analysis = guitarChord ({ 40, 46, 53, 59, 63, 68 });
    RealFilter f (NonRealTimeFilter::bassSettings, NonRealTimeFilter::octaveRaisedTuning (Tuning (20)));
    for (int frame = 1; frame <= 40; ++frame)
    {
        EXPECT_LE (f.step (*analysis, 2, 1.0f).size(), 2);
        for (const auto& h : f.filter->getHypotheses())
            EXPECT_LE (h.mask.size(), 2) << frame;
    }
}

TEST (LookAheadTracking, AManyCandidateFrameFillsTheListToTwentyFiveAndNoFurther)
{
    const std::vector<int> chord { 53, 58, 59, 69, 45, 43, 40, 61 };
    auto analysis = guitarChord (chord);
    RealFilter f (NonRealTimeFilter::guitarSettings, Tuning (10));

    // Six two-note paths of the chord, each of which can grow in several ways.
    for (int p = 0; p < 6; ++p)
    {
        // Pairs note p with note p + 3, wrapping at 8: (53, 69), (58, 45), (59, 43), (69, 40),
        // (45, 61), (43, 53). Ages are indexed from note 28, so ages[note − 28] = 30 gives both
        // notes a long history.
        PitchSetHypothesis h;
        for (const int note : { chord[(size_t) p], chord[(size_t) (p + 3) % chord.size()] })
        {
            h.mask.add (note);
            h.ages[note - 28] = 30;
        }
        h.score = 2.0;
        f.filter->appendHypothesis (h);
    }

    // Taking the largest count over three frames and requiring it to equal the capacity checks
    // both that the list fills and that it never goes past it.
    int largest = 0;
    for (int frame = 0; frame < 3; ++frame)
    {
        f.step (*analysis, 6, 1.0f);
        largest = std::max (largest, (int) f.filter->getHypotheses().count);
    }
    EXPECT_EQ (largest, HypothesisList::capacity);
}

// One warm-up step per filter runs before the counter exists, so allocations the first frame may
// make are not counted; only the eight steady frames are.
TEST (LookAheadTracking, SteadyStateFramesAllocateNothing)
{
    auto chordAnalysis = guitarChord ({ 40, 46, 53, 59, 63, 68 });
    auto toneAnalysis = analyse (bassTone (50, 48000));
    RealFilter guitar (NonRealTimeFilter::guitarSettings, Tuning (10));
    RealFilter bass (NonRealTimeFilter::bassSettings, NonRealTimeFilter::octaveRaisedTuning (Tuning (20)));
    std::int32_t holds[92] {};

    guitar.step (*chordAnalysis, 6, 1.0f);
    bass.step (*toneAnalysis, 2, 1.0f);

    test::AllocationCounter counter;
    for (int frame = 0; frame < 8; ++frame)
    {
        // Copied before step, because step overwrites guitar.decided and updateHolds needs the
        // previous frame's mask.
        const PitchMask previous = guitar.decided;
        guitar.step (*chordAnalysis, 6, 1.0f);
        guitar.filter->updateHolds (guitar.decided, previous, holds, false);
        bass.step (*toneAnalysis, 2, 1.0f);
    }
    EXPECT_EQ (counter.allocations(), 0u);
}

// Seeds one path holding note 53 at age 12, steps once, and checks every two-note child of that
// path: the continuing note ages to 13 and the added note starts at 1.
TEST (LookAheadTracking, AddedNoteStartsAtAgeOneBesideTheContinuingNote)
{
    auto analysis = guitarChord ({ 40, 46, 53, 59, 63, 68 });
    RealFilter f (NonRealTimeFilter::guitarSettings, Tuning (10));
    const int kept = 53;
    PitchSetHypothesis path;
    path.mask = PitchMask::ofNote (kept);
    path.ages[kept - 28] = 12;
    // A sustained note's profile may only fade from what the path carries; carry a
    // loud one so that this frame's profile stands.
    std::fill (std::begin (path.harmonics[0]), std::end (path.harmonics[0]), 1.0e6f);
    path.score = 5.0;
    f.filter->appendHypothesis (path);
    f.step (*analysis, 6, 1.0f);

    int twoNoteChildren = 0;
    for (const auto& h : f.filter->getHypotheses())
    {
        if (h.parentMask != PitchMask::ofNote (kept) || h.mask.size() != 2 || ! h.mask.contains (kept))
            continue;
        ++twoNoteChildren;
        // With two notes, whichever end of the mask is not 53 is the added note.
        const int added = h.mask.lowest() == kept ? h.mask.highest() : h.mask.lowest();
        EXPECT_EQ (h.ages[kept - 28], 13);
        EXPECT_EQ (h.ages[added - 28], 1) << added;
    }
    EXPECT_GT (twoNoteChildren, 0);
}

// Presetting every hold to 5 shows that updateHolds never lowers a counter. Starting from zero,
// only notes that are new against previous get a hold, and only the six lowest of them.
TEST (LookAheadTracking, HoldCountersOnlyRise)
{
    auto analysis = guitarChord ({ 40, 46, 53, 59, 63, 68 });
    RealFilter f (NonRealTimeFilter::guitarSettings, Tuning (10));
    f.step (*analysis, 6, 1.0f);

    // Nine notes, of which 40 and 46 continue from previous; the seven new ones run from 53 to 85,
    // and 85 is the seventh.
    const PitchMask mask = maskOf ({ 40, 46, 53, 59, 63, 68, 75, 80, 85 });
    const PitchMask previous = maskOf ({ 40, 46 });

    std::int32_t high[92];
    std::fill (std::begin (high), std::end (high), 5);
    f.filter->updateHolds (mask, previous, high, false);
    for (const std::int32_t v : high)
        EXPECT_EQ (v, 5);

    for (const bool continues : { false, true })
    {
        std::int32_t holds[92] {};
        f.filter->updateHolds (mask, previous, holds, continues);
        EXPECT_EQ (holds[40], 0); // not new
        EXPECT_EQ (holds[46], 0);
        EXPECT_EQ (holds[85], 0); // beyond the six lowest new notes
        // A new note gets 2 only when the frame does not continue and the note's harmonic
        // prominence in this analysis is at most 0.9; otherwise it gets at most 1. Notes 75 and 80
        // are not in the chord, so the analysis, not the test, decides which case they fall in.
        for (const int n : { 53, 59, 63, 68, 75, 80 })
        {
            const bool doubtful = ! continues && harmonicProminence (*analysis, n) <= 0.9f;
            if (doubtful)
                EXPECT_EQ (holds[n], 2) << n;
            else
                EXPECT_LE (holds[n], 1) << n;
        }
    }
}
} // namespace corvane

namespace corvane
{
// Seeds a path on note 50 aged 30 whose carried profile has faded to 0.01, then steps once with
// and once without four rising history levels.
TEST (LookAheadTracking, ARisingNoteWhoseCarriedProfileFadedIsStruckAgain)
{
    using namespace test;
    const int note = 50;
    auto analysis = guitarChord ({ note });

    // The false run is the control: with no history the note just ages from 30 to 31 and keeps its
    // faded profile.
    for (const bool rising : { false, true })
    {
        RealFilter f (NonRealTimeFilter::guitarSettings, Tuning (10));
        PitchSetHypothesis path;
        path.mask = PitchMask::ofNote (note);
        path.ages[note - 28] = 30;
        path.score = 5.0;
        for (float& v : path.harmonics[0])
            v = 0.01f; // the sustained profile has faded far below this frame's
        f.filter->appendHypothesis (path);

        if (rising)
        {
            // Four levels rising by 0.04 per frame are pushed into both histories at note 50's
            // index, 50 − 28 = 22.
            const float levels[] { 1.0f, 1.04f, 1.08f, 1.12f };
            for (const float level : levels)
            {
                float values[64] {};
                values[note - 28] = level;
                f.tracking->pushHistory (TemporalTracking::rootHistory, values);
                f.tracking->pushHistory (TemporalTracking::logHistory, values);
            }
        }

        // Onset is 0.0 here, unlike the 1.0 used elsewhere, and both runs see the same value, so
        // they differ only in history.
        f.step (*analysis, 6, 0.0f);
        const PitchSetHypothesis* child = nullptr;
        // The last hypothesis with the single-note mask is kept as the child to check.
        for (const auto& h : f.filter->getHypotheses())
            if (h.mask == PitchMask::ofNote (note))
                child = &h;
        ASSERT_NE (child, nullptr);
        // Struck again: the note restarts at age 3 with this frame's profile.
        EXPECT_EQ (child->ages[note - 28], rising ? 3 : 31);
        EXPECT_EQ (child->harmonics[0][0] > 0.01f, rising);
    }
}
} // namespace corvane
