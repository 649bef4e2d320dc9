#include "FilterFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace corvane
{
using test::FilterFixture;
using test::notesOf;

namespace
{
constexpr auto bass = NonRealTimeFilter::bassSettings;
constexpr auto guitar = NonRealTimeFilter::guitarSettings;

// Single-bin peak regions under every harmonic of a note with the fundamental at f0.
void plantNote (test::AnalysisBuilder& frame, int note, float f0, float level)
{
    frame.setNote (note, f0);
    for (int m = 1; m <= 11; ++m)
    {
        const int bin = frame->harmonicBin[note][m];
        frame.addRegion (bin, bin + 1, level);
        frame->harmonicCapped[note][m] = level;
    }
}
} // namespace

TEST (NonRealTimeFilter, FreshFilterGivenNoCandidatesDecidesSilence)
{
    for (const auto& settings : { bass, guitar })
    {
        FilterFixture f (settings);
        ASSERT_EQ (f.filter->getHypotheses().count, 1);
        EXPECT_EQ (f.filter->bestHypothesis().score, 1.0);
        EXPECT_EQ (f.filter->getFrameCounter(), 0);

        f.decide (settings.maxNotes, 1.0f);

        PitchMask decided = notesOf ({ 50 });
        std::uint8_t ages[92];
        std::fill (std::begin (ages), std::end (ages), std::uint8_t { 7 });
        float profiles[92][12];
        for (auto& row : profiles)
            std::fill (std::begin (row), std::end (row), 3.0f);

        EXPECT_EQ (&f.filter->output (decided, ages, profiles), &decided);
        EXPECT_TRUE (decided.isEmpty());
        for (int n = 0; n < 92; ++n)
            EXPECT_EQ (ages[n], n < 28 ? 7 : 0) << n;
        EXPECT_EQ (profiles[27][5], 3.0f);
        EXPECT_EQ (profiles[60][5], 0.0f);
        EXPECT_EQ (f.filter->getFrameCounter(), 1);
        EXPECT_GE (f.filter->getHypotheses().count, 1);
    }
}

TEST (NonRealTimeFilter, SingleNoteSlidesToTheReferenceOrFirstCandidateKeepingItsAge)
{
    FilterFixture f (bass);
    f.addPath ({ 45 }, 12, 5.0);
    f.frame->referencePitch = 46;
    f.frame->candidates = { { 1.0f, 44 } };
    f.decide (2, 1.0f);

    for (const int target : { 46, 44 })
    {
        const auto* slide = f.find (notesOf ({ target }));
        ASSERT_NE (slide, nullptr) << target;
        EXPECT_EQ (slide->parentMask, notesOf ({ 45 }));
        EXPECT_EQ (slide->ages[target - 28], 13) << target;
        EXPECT_EQ (slide->ages[45 - 28], 0);
        EXPECT_EQ (slide->frame, 0);
    }
    EXPECT_EQ (f.find (notesOf ({ 45 }))->ages[45 - 28], 13); // the path itself continues

    // A weak target gets no slide; neither does a two-note path.
    FilterFixture g (bass);
    g.addPath ({ 45 }, 12, 5.0);
    g.addPath ({ 50, 57 }, 12, 4.0);
    g.frame->referencePitch = 46;
    g.frame->candidates = { { 1.0f, 51 } };
    g.ratios[46] = 0.2f;
    g.decide (2, 1.0f);
    EXPECT_EQ (g.find (notesOf ({ 46 })), nullptr);
    EXPECT_EQ (g.find (notesOf ({ 51 })), nullptr);
}

TEST (NonRealTimeFilter, AdditionsNeedAnOnsetUnlessTheyAreASemitoneFromASingleNote)
{
    struct Case
    {
        std::initializer_list<int> current;
        float onset;
        int candidate;
        bool admitted;
    };
    const Case cases[] {
        { {}, 0.002f, 60, false },
        { {}, 0.0021f, 60, true },
        { { 40 }, 0.001f, 60, false },
        { { 40 }, 0.0011f, 60, true },
        { { 40, 47 }, 0.0f, 60, false },
        { { 40, 47 }, 0.0006f, 60, false },
        { { 40, 47 }, 0.0007f, 60, true },
        { { 40 }, 0.0f, 41, true },
        { { 40 }, 0.0f, 39, true },
        { { 40 }, 0.0f, 42, false },
        { { 40, 47 }, 0.0f, 41, false }, // a semitone from one of two notes is not enough
    };
    for (const auto& c : cases)
        EXPECT_EQ (NonRealTimeFilter::admitsAddition (c.onset, notesOf (c.current), c.candidate), c.admitted)
            << c.onset << " " << c.candidate;

    // In the filter: a path whose two notes have faded (weak) would become the lone
    // dominant candidate, but only when the onset passes the gate for two notes.
    for (const float onset : { 0.0f, 0.0007f })
    {
        FilterFixture f (guitar, Tuning (10));
        f.addPath ({ 40, 47 }, 30, 5.0);
        f.ratios[40] = f.ratios[47] = 0.1f;
        f.dominantCandidate (60);
        f.decide (6, onset);
        EXPECT_EQ (f.hasChildOf (notesOf ({ 40, 47 }), notesOf ({ 60 })), onset > 0.0f) << onset;
    }
}

TEST (NonRealTimeFilter, BassFilterAddsNothingToYoungPathsAndNeverPassesTwoNotes)
{
    for (const int age : { 1, 20, 21, 200 })
    {
        FilterFixture f (bass);
        f.addPath ({ 50 }, age, 5.0);
        f.ratios[50] = 0.1f; // the old note fades, so the addition would stand alone
        f.dominantCandidate (60);
        f.decide (2, 1.0f);
        EXPECT_EQ (f.hasChildOf (notesOf ({ 50 }), notesOf ({ 60 })), age > 20) << age;
    }

    // A two-note path at the limit: its children never hold a third note.
    FilterFixture f (bass);
    f.addPath ({ 40, 47 }, 30, 5.0);
    f.dominantCandidate (60);
    f.decide (2, 1.0f);
    for (const auto set : f.sets())
        EXPECT_LE (set.size(), 2);
    EXPECT_TRUE (f.hasChildOf (notesOf ({ 40, 47 }), notesOf ({ 40, 47 })));

    // The guitar configuration grows young paths.
    FilterFixture g (guitar, Tuning (10));
    g.addPath ({ 50 }, 5, 5.0);
    g.ratios[50] = 0.1f;
    g.dominantCandidate (60);
    g.decide (6, 1.0f);
    EXPECT_TRUE (g.hasChildOf (notesOf ({ 50 }), notesOf ({ 60 })));
}

TEST (NonRealTimeFilter, ChildWhoseNotesDifferMoreThanSixfoldLosesItsWeakestNote)
{
    struct Case
    {
        float weakLevel;
        bool keepsBoth;
    };
    for (const auto& c : { Case { 0.1f, false }, Case { 0.16f, false }, Case { 0.18f, true }, Case { 0.2f, true }, Case { 1.0f, true } })
    {
        FilterFixture f (bass);
        plantNote (f.frame, 40, 20.0f, 1.0f);
        plantNote (f.frame, 52, 23.0f, c.weakLevel);
        f.addPath ({ 40, 52 }, 30, 5.0);
        f.decide (2, 1.0f);

        EXPECT_EQ (f.find (notesOf ({ 40, 52 })) != nullptr, c.keepsBoth) << c.weakLevel;
        EXPECT_EQ (f.hasChildOf (notesOf ({ 40, 52 }), notesOf ({ 40 })), ! c.keepsBoth) << c.weakLevel;
    }
}

TEST (NonRealTimeFilter, EqualSetsMergeKeepingTheStrictlyHigherScore)
{
    // Equal scores: the silence child of the first parent in list order stays.
    for (const bool fortyFirst : { true, false })
    {
        FilterFixture f (bass);
        f.addPath ({ fortyFirst ? 40 : 47 }, 30, 3.0);
        f.addPath ({ fortyFirst ? 47 : 40 }, 30, 3.0);
        f.decide (2, 1.0f);
        const auto* silence = f.find (PitchMask());
        ASSERT_NE (silence, nullptr);
        EXPECT_EQ (silence->parentMask, notesOf ({ fortyFirst ? 40 : 47 }));
    }

    // Different scores: both parents give {40}; the lower-ranked parent carries a
    // stronger profile, its child explains more of the frame and replaces the first.
    FilterFixture f (bass);
    plantNote (f.frame, 40, 20.0f, 1.0f);
    for (int m = 1; m <= 11; ++m)
        f.frame->magnitude[f.frame->harmonicBin[40][m]] = 0.1f;
    f.frame->unmaskedPeakTotal = 11.0f;
    f.ratios[47] = 0.1f;
    f.addPath ({ 40, 47 }, 30, 2.0, 0.0f);
    f.addPath ({ 40 }, 30, 1.9, 1.0f);
    f.decide (2, 1.0f);

    const auto* forty = f.find (notesOf ({ 40 }));
    ASSERT_NE (forty, nullptr);
    EXPECT_EQ (forty->parentMask, notesOf ({ 40 }));
    // Scores 2.0, 1.9 and the starting 1.0 each lose half of 1.0; the frame adds 11 x 1.0 / 11.
    EXPECT_NEAR (forty->score, 1.4 + 1.0, 1e-6);
    const auto sets = f.sets();
    EXPECT_EQ (std::count (sets.begin(), sets.end(), notesOf ({ 40 })), 1);
}

TEST (NonRealTimeFilter, FrameScoreIsTheExplainedShareOfTheUnmaskedPeakTotal)
{
    // Note 40 with every harmonic at 1.0: its own odd harmonics keep 1.0, the even
    // ones follow the line between them (1.0) except the tenth, which meets the
    // eleventh's anchor: 0.505. Explained sum 10.505.
    struct Case
    {
        float total;
        bool maskThird;
        double frameScore;
    };
    const Case cases[] {
        { 2.0f, false, 10.505 / 2.0 },
        { 2.0f, true, 9.505 / 2.0 },
        { 0.0f, false, 10.505 / 0.01 },
        { -1.0f, false, 10.505 / 0.01 },
        { 0.000005f, false, 0.0 },
        { 0.00001f, false, 0.0 },
        { 0.00002f, false, 10.505 / 0.00002 },
    };

    for (const auto& c : cases)
    {
        FilterFixture f (bass);
        plantNote (f.frame, 40, 20.0f, 1.0f);
        if (c.maskThird)
            f.frame->maskedBin[60] = 1.0f;
        f.frame->unmaskedPeakTotal = c.total;
        f.addPath ({ 40 }, 30, 5.0);
        f.decide (2, 1.0f);

        // 5.0 and the starting 1.0 lose half of 1.0.
        const auto* child = f.find (notesOf ({ 40 }));
        ASSERT_NE (child, nullptr);
        EXPECT_NEAR (child->score, 4.5 + c.frameScore, 1e-5 * (1.0 + c.frameScore)) << c.total;
        EXPECT_EQ (f.find (PitchMask())->score, 4.5); // silence explains nothing
    }
}

TEST (NonRealTimeFilter, WeakNotesCompareWithTheirSemitoneNeighboursWithinTheRange)
{
    struct Case
    {
        NonRealTimeFilter::Settings settings;
        float ratio, sumBelow, sumAbove;
        bool weak;
    };
    const Case cases[] {
        { bass, 1.0f, 100.0f, 0.0f, false },  // note 27 is outside the range: its slot is never read
        { bass, 0.29f, 0.0f, 0.0f, true },
        { bass, 0.3f, 0.0f, 0.0f, false },
        { bass, 1.0f, 0.0f, 1.25f, true },    // 1 < 1.25 / 1.2
        { bass, 1.0f, 0.0f, 1.15f, false },
        { guitar, 1.0f, 0.0f, 2.1f, true },   // 1 < 2.1 / 2
        { guitar, 1.0f, 0.0f, 1.9f, false },
    };
    for (const auto& c : cases)
    {
        FilterFixture f (c.settings, c.settings.pruneYoung ? Tuning (10) : Tuning (20));
        f.frame->harmonicSum[27] = c.sumBelow;
        f.frame->harmonicSum[28] = 1.0f;
        f.frame->harmonicSum[29] = c.sumAbove;
        f.ratios[28] = c.ratio;
        f.addPath ({ 28 }, 30, 5.0);
        f.decide (c.settings.maxNotes, 0.0f);
        // The path survives as itself unless its note is weak.
        EXPECT_EQ (f.find (notesOf ({ 28 })) == nullptr, c.weak) << c.ratio << " " << c.sumAbove;
    }

    // The top of the range compares against nothing above it.
    FilterFixture top (bass);
    top.frame->harmonicSum[91] = 1.0f;
    top.addPath ({ 91 }, 30, 5.0);
    top.decide (2, 0.0f);
    EXPECT_NE (top.find (notesOf ({ 91 })), nullptr);
}

TEST (NonRealTimeFilter, ParentsAreTheSixBestAfterPruningYoungUnsupportedNotes)
{
    // Eight paths with falling scores: only the best six have children, and the
    // sixth's score halves into every kept score.
    FilterFixture f (bass);
    for (int i = 0; i < 8; ++i)
        f.addPath ({ 40 + 2 * i }, 30, 10.0 - i);
    f.decide (2, 0.0f);
    for (const auto& h : f.filter->getHypotheses())
    {
        ASSERT_FALSE (h.parentMask.isEmpty());
        EXPECT_LE (h.parentMask.lowest(), 50) << h.parentMask.lowest();
    }
    EXPECT_EQ (f.find (PitchMask())->score, 10.0 - 2.5);
    EXPECT_EQ (f.find (notesOf ({ 50 }))->score, 5.0 - 2.5);

    // Pruning: a young note must be supported by the frame to keep its path.
    struct Case
    {
        int age;
        bool dominant;
        bool survives;
    };
    for (const auto& c : { Case { 1, false, false }, Case { 2, false, false }, Case { 3, false, true }, Case { 1, true, true } })
    {
        FilterFixture g (guitar, Tuning (10));
        g.addPath ({ 50 }, c.age, 5.0);
        if (c.dominant)
            g.dominantCandidate (50);
        g.decide (6, 0.0f);
        const bool hasChildren = std::any_of (g.filter->getHypotheses().begin(), g.filter->getHypotheses().end(),
                                              [] (const PitchSetHypothesis& h) { return h.parentMask == notesOf ({ 50 }); });
        EXPECT_EQ (hasChildren, c.survives) << c.age;
    }
}

TEST (NonRealTimeFilter, OutputBestRestrictAndTheListBound)
{
    FilterFixture f (bass);
    f.filter->resetHypotheses();
    f.addPath ({ 40, 47, 52 }, 9, 3.0, 0.5f);
    f.addPath ({ 33 }, 4, 3.0); // equal score, later: not the best

    PitchSetHypothesis& stored = const_cast<PitchSetHypothesis&> (f.filter->getHypotheses().slots[1]);
    for (int m = 0; m < 11; ++m)
        stored.harmonics[1][m] = (float) m; // row of note 47

    EXPECT_EQ (f.filter->bestHypothesis().mask, notesOf ({ 40, 47, 52 }));

    PitchMask decided;
    std::uint8_t ages[92] {};
    float profiles[92][12] {};
    profiles[33][4] = 8.0f;
    f.filter->output (decided, ages, profiles);
    EXPECT_EQ (decided, notesOf ({ 40, 47, 52 }));
    EXPECT_EQ (ages[40], 9);
    EXPECT_EQ (ages[47], 9);
    EXPECT_EQ (ages[33], 0);
    EXPECT_EQ (profiles[33][4], 0.0f); // cleared: not a note of the decision
    EXPECT_EQ (profiles[40][1], 0.5f);
    EXPECT_EQ (profiles[47][0], 0.0f);
    for (int m = 1; m <= 11; ++m)
        EXPECT_EQ (profiles[47][m], (float) (m - 1));

    f.filter->restrictHypotheses (notesOf ({ 47, 33 }));
    EXPECT_EQ (f.filter->getHypotheses().slots[1].mask, notesOf ({ 47 }));
    EXPECT_EQ (f.filter->getHypotheses().slots[2].mask, notesOf ({ 33 }));

    for (int i = 0; i < 30; ++i)
        f.addPath ({ 60 }, 1, 0.5);
    EXPECT_EQ (f.filter->getHypotheses().count, HypothesisList::capacity);

    f.filter->resetHypotheses();
    ASSERT_EQ (f.filter->getHypotheses().count, 1);
    EXPECT_TRUE (f.filter->bestHypothesis().mask.isEmpty());
    EXPECT_EQ (f.filter->bestHypothesis().score, 1.0);
    EXPECT_EQ (f.filter->getHypotheses().slots[5].score, 0.0); // cleared slots
}

TEST (NonRealTimeFilter, BassFilterTuningIsRaisedAnOctave)
{
    Tuning bassTuning (20);
    bassTuning.setTranspose (2);
    bassTuning.setExtraOffset (5);
    const Tuning raised = NonRealTimeFilter::octaveRaisedTuning (bassTuning);
    EXPECT_EQ (raised.getStringCount(), 4);
    EXPECT_EQ (raised.getTranspose(), 2);
    EXPECT_EQ (raised.getExtraOffset(), 0);
    const int expected[7] { 40, 45, 50, 55, 59, 64, 69 };
    for (int s = 0; s < 7; ++s)
        EXPECT_EQ (raised.getRawOpenNote (s), expected[s]) << s;

    FilterFixture f (bass);
    EXPECT_EQ (f.filter->getTuning().getRawOpenNote (0), 40);
}

TEST (PitchSetPlayability, FrettableSetsOnTheBassAndGuitarTunings)
{
    const Tuning bassTuning (20);   // 28 33 38 43, span 15: fretted notes within 19
    const Tuning guitarTuning (10); // 40 45 50 55 59 64, span 24: within 28

    struct Case
    {
        const Tuning* tuning;
        std::initializer_list<int> notes;
        bool playable;
    };
    const Case cases[] {
        { &bassTuning, {}, true },
        { &bassTuning, { 28, 30 }, false },       // both below the second string
        { &bassTuning, { 28, 47 }, true },        // 28 is open: one fretted note
        { &bassTuning, { 29, 49 }, false },       // 20 apart
        { &bassTuning, { 29, 48 }, true },        // 19 apart
        { &bassTuning, { 28, 33, 38, 43, 91 }, true },
        { &bassTuning, { 33, 35, 37 }, true },    // b and c below 38, but a is not below 33
        { &bassTuning, { 30, 35, 37 }, false },   // a < 33, b and c < 38
        { &bassTuning, { 30, 35, 38 }, true },
        { &guitarTuning, { 38 }, false },         // below string 1
        { &guitarTuning, { 40 }, true },
        { &guitarTuning, { 41, 69 }, true },      // 28 apart
        { &guitarTuning, { 41, 70 }, false },
    };
    for (const auto& c : cases)
    {
        const PitchMask set = notesOf (c.notes);
        EXPECT_EQ (isPitchSetPlayable (*c.tuning, set), c.playable)
            << (c.notes.size() > 0 ? *c.notes.begin() : 0) << " .. " << set.highest();
    }
}
} // namespace corvane

namespace corvane
{
TEST (NonRealTimeFilter, SustainedNotesMayOnlyFadeWhenTrackingSustain)
{
    // The frame shows note 40 at 1.0 on every own harmonic; the path carries 0.2.
    struct Case
    {
        NonRealTimeFilter::Settings settings;
        int parentAge;
        float expectedFundamental;
    };
    const Case cases[] {
        { NonRealTimeFilter::guitarSettings, 30, 0.2f }, // sustained: the smaller
        { NonRealTimeFilter::guitarSettings, 9, 0.2f },  // the child is 10 frames old
        { NonRealTimeFilter::guitarSettings, 8, 1.0f },  // still young: the larger
        { NonRealTimeFilter::bassSettings, 30, 1.0f },   // the bass never restricts
    };
    for (const auto& c : cases)
    {
        test::FilterFixture f (c.settings, c.settings.pruneYoung ? Tuning (10) : Tuning (20));
        plantNote (f.frame, 40, 20.0f, 1.0f);
        f.frame->unmaskedPeakTotal = 1.0f;
        f.addPath ({ 40 }, c.parentAge, 5.0, 0.2f);
        f.decide (c.settings.maxNotes, 0.0f);

        const auto* child = f.find (test::notesOf ({ 40 }));
        ASSERT_NE (child, nullptr);
        EXPECT_EQ (child->ages[40 - 28], c.parentAge + 1);
        EXPECT_FLOAT_EQ (child->harmonics[0][0], c.expectedFundamental) << c.parentAge;
    }
}
} // namespace corvane

namespace corvane
{
TEST (NonRealTimeFilter, OnlyTheFirstEightAcceptedCandidatesAreTried)
{
    for (const int position : { 7, 8 })
    {
        test::FilterFixture f (NonRealTimeFilter::bassSettings);
        f.addPath ({ 50 }, 30, 5.0);
        f.ratios[50] = 0.1f;
        f.dominantCandidate (60);
        // Candidates ahead of it that the frame does not support (no evidence).
        f.frame->accepted.clear();
        for (int i = 0; i < position; ++i)
            f.frame->accepted.push_back ({ 1.0f, 70 + i });
        f.frame->accepted.push_back ({ 1.0f, 60 });
        f.decide (2, 1.0f);
        EXPECT_EQ (f.hasChildOf (test::notesOf ({ 50 }), test::notesOf ({ 60 })), position < 8) << position;
    }
}
} // namespace corvane
