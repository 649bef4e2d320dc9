/*
 * Checks BassHypothesisBeam, which holds scored hypotheses of pitch sets. It starts with one
 * silent hypothesis scored 1, and each advance takes an analysis frame with two 92-entry per-pitch
 * tables (proposals and ratios), grows child hypotheses from selected parents, and exposes the
 * best one through output and best. The tests follow pitch ages (indexed from pitch 28), silent
 * children that appear only once a note reaches silenceAge, fading and neighbour suppression,
 * parent selection, the capacity limit, and how explainedEnergy sums each harmonic's peak region.
 */
#include "HandBuiltAnalysis.h"
#include "Recognition/BassHypothesisBeam.h"
#include "Recognition/PitchSetScoring.h"
#include "SalienceFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane::test
{
namespace
{
constexpr int slot = 52;

struct Table
{
    // One value per pitch, 92 in all, matching the proposal and ratio tables that advance reads.
    float v[92];
    explicit Table (float value = 0.0f) { std::fill (std::begin (v), std::end (v), value); }
};

Table proposalOf (int pitch)
{
    Table t;
    t.v[pitch] = 1.0f;
    return t;
}

// Reports whether the held list contains an empty-mask hypothesis grown from the given parent set.
bool holdsSilentChildOf (const BassHypothesisBeam& beam, PitchMask parent)
{
    const auto& list = beam.held();
    for (int i = 0; i < list.count; ++i)
        if (list.hypotheses[i].parentMask == parent && list.hypotheses[i].mask.isEmpty())
            return true;
    return false;
}

PitchSetHypothesis scored (int note, double score)
{
    PitchSetHypothesis h;
    h.mask = PitchMask::ofNote (note);
    h.score = score;
    return h;
}
} // namespace

TEST (BassHypothesisBeam, StartsSilentAndTakesASupportedProposalAtOnce)
{
    auto beam = std::make_unique<BassHypothesisBeam>();
    EXPECT_EQ (beam->getCount(), 1);
    EXPECT_TRUE (beam->output().isEmpty());
    EXPECT_EQ (beam->best().score, 1.0);

    auto tone = analyse (bassTone (slot, 48000));
    ASSERT_TRUE (isPitchSupported (*tone, slot, PitchMask(), false));
    const Table ratios (1.0f);
    const auto proposal = proposalOf (slot);
    beam->advance (*tone, proposal.v, ratios.v);

    EXPECT_EQ (beam->output(), PitchMask::ofNote (slot));
    EXPECT_EQ (beam->best().ages[slot - 28], 1);
    // Ratios of 1 leave the pitch unsuppressed, so the accepted path's score is the silent start's
    // 1 plus the energy the pitch explains.
    EXPECT_NEAR (beam->best().score, 1.0 + BassHypothesisBeam::explainedEnergy (*tone, slot), 1e-4);
    EXPECT_GT (BassHypothesisBeam::explainedEnergy (*tone, slot), 0.0f);
    EXPECT_EQ (beam->getFrameCounter(), 1);
    EXPECT_EQ (beam->best().frame, 0);
}

TEST (BassHypothesisBeam, PathFallsSilentOnlyOnceItsNoteIsTenFramesOld)
{
    auto beam = std::make_unique<BassHypothesisBeam>();
    auto tone = analyse (bassTone (slot, 48000));
    const Table ratios (1.0f);
    const Table none;
    const auto proposal = proposalOf (slot);
    const auto note = PitchMask::ofNote (slot);

    beam->advance (*tone, proposal.v, ratios.v); // the note starts at age 1
    for (int age = 2; age <= 12; ++age)
    {
        beam->advance (*tone, none.v, ratios.v);
        ASSERT_EQ (beam->output(), note);
        // The silent child is built from the path as it stood before this advance, so it is judged
        // on the previous frame's age.
        const int parentAge = age - 1;
        EXPECT_EQ (holdsSilentChildOf (*beam, note), parentAge >= BassHypothesisBeam::silenceAge) << "parent age " << parentAge;
        EXPECT_EQ (beam->best().ages[slot - 28], age);
    }
}

TEST (BassHypothesisBeam, FadingNoteDropsOutOfItsContinuingPath)
{
    auto beam = std::make_unique<BassHypothesisBeam>();
    auto tone = analyse (bassTone (slot, 48000));
    Table ratios (1.0f);
    const Table none;
    const auto proposal = proposalOf (slot);
    beam->advance (*tone, proposal.v, ratios.v);
    ASSERT_EQ (beam->output(), PitchMask::ofNote (slot));

    // A ratio of 0.3 marks the sounding pitch as suppressed, so the continuing path drops it even
    // though the spectrum is unchanged.
    ratios.v[slot] = 0.3f;
    EXPECT_TRUE (BassHypothesisBeam::suppressedPitches (*tone, ratios.v).contains (slot));
    beam->advance (*tone, none.v, ratios.v);
    EXPECT_TRUE (beam->output().isEmpty());
}

TEST (BassHypothesisBeam, SuppressesPitchesBelowHalfTheirNeighboursHarmonicSum)
{
    auto a = blankAnalysis();
    std::fill (std::begin (a->harmonicSum), std::end (a->harmonicSum), 1.0f);
    // Trace: with every other sum at 1, 0.49 is below 0.5 and 0.5 is not. Pitch 91 has only 90 to
    // compare with, 0.4 < 0.5. The 3.0 at 80 puts 79 and 81 (1.0 < 1.5) below half, while 80 stays
    // kept. That makes four suppressed pitches.
    a->harmonicSum[60] = 0.49f;  // below half of 61 (1.0)
    a->harmonicSum[70] = 0.5f;   // exactly half: kept
    a->harmonicSum[91] = 0.4f;   // the top pitch compares with 90 only
    a->harmonicSum[80] = 3.0f;   // makes 79 and 81 weak
    const Table ratios (1.0f);
    const auto w = BassHypothesisBeam::suppressedPitches (*a, ratios.v);
    EXPECT_TRUE (w.contains (60));
    EXPECT_FALSE (w.contains (70));
    EXPECT_TRUE (w.contains (91));
    EXPECT_TRUE (w.contains (79));
    EXPECT_TRUE (w.contains (81));
    EXPECT_FALSE (w.contains (80));
    EXPECT_EQ (w.size(), 4);
}

TEST (BassHypothesisBeam, UnsupportedProposalStartsNoPath)
{
    auto beam = std::make_unique<BassHypothesisBeam>();
    auto tone = analyse (bassTone (slot, 48000));
    const int ghost = slot + 1; // a semitone leak of the real tone
    ASSERT_FALSE (isPitchSupported (*tone, ghost, PitchMask(), false));
    const Table ratios (1.0f);
    const auto proposal = proposalOf (ghost);
    beam->advance (*tone, proposal.v, ratios.v);
    const auto& list = beam->held();
    for (int i = 0; i < list.count; ++i)
        EXPECT_FALSE (list.hypotheses[i].mask.contains (ghost));
    EXPECT_TRUE (beam->output().isEmpty());
}

TEST (BassHypothesisBeam, ParentsAreTheBestThreePlusTheBestSilentPath)
{
    auto beam = std::make_unique<BassHypothesisBeam>(); // holds the silent start, score 1
    // The held list is silence (score 1) plus scores 5, 4, 4 and 3. The best three are 50, 51 and
    // 52, silence is added as a fourth parent, and 53 is left out.
    beam->append (scored (50, 5.0));
    beam->append (scored (51, 4.0));
    beam->append (scored (52, 4.0));
    beam->append (scored (53, 3.0));
    const PitchSetHypothesis* parents[BassHypothesisBeam::maxParents] {};
    ASSERT_EQ (beam->selectParents (parents), 4);
    EXPECT_EQ (parents[0]->mask.lowest(), 50);
    EXPECT_EQ (parents[1]->mask.lowest(), 51) << "equal scores keep list order";
    EXPECT_EQ (parents[2]->mask.lowest(), 52);
    EXPECT_TRUE (parents[3]->mask.isEmpty());

    auto withSilence = std::make_unique<BassHypothesisBeam>();
    // Here 0.5 scores below silence's 1, so silence heads the list, and with only two hypotheses
    // both are parents.
    withSilence->append (scored (50, 0.5));
    ASSERT_EQ (withSilence->selectParents (parents), 2) << "silence is among the best three already";
    EXPECT_TRUE (parents[0]->mask.isEmpty());
}

TEST (BassHypothesisBeam, AppendStopsAt150AndBestTakesTheFirstOfEqualScores)
{
    auto beam = std::make_unique<BassHypothesisBeam>();
    // All 200 appends score 2 and cycle through pitches 40 to 49. The count stops at capacity, and
    // best keeps the first appended, pitch 40.
    for (int i = 0; i < 200; ++i)
        beam->append (scored (40 + i % 10, 2.0));
    EXPECT_EQ (beam->getCount(), BassHypothesisBeam::capacity);
    EXPECT_EQ (beam->best().mask.lowest(), 40);
}

TEST (BassHypothesisBeam, VanishingPeakTotalScoresNothing)
{
    auto beam = std::make_unique<BassHypothesisBeam>();
    auto tone = analyse (bassTone (slot, 48000));
    // With a near-zero peak total the proposal scores nothing and the best score stays at the
    // start's 1.
    tone->unmaskedPeakTotal = 0.000005f;
    const Table ratios (1.0f);
    const auto proposal = proposalOf (slot);
    beam->advance (*tone, proposal.v, ratios.v);
    EXPECT_EQ (beam->best().score, 1.0);
}

TEST (BassHypothesisBeam, ExplainedEnergyCountsEachUnmaskedRegionOnce)
{
    auto a = blankAnalysis();
    for (auto& row : a->harmonicBin)
        std::fill (std::begin (row), std::end (row), 0);
    for (int b = 0; b < 1024; ++b)
        a->magnitude[b] = a->sharpened[b] = a->maskedBin[b] = 0.0f, a->peakOfBin[b] = 0;
    // Regions [8, 13), [18, 23) and [28, 33) are set with peaks at 10, 20 and 30. Harmonics 1 to 4
    // of pitch 50 land in bins 10, 20, 21 and 30.
    setRegions (*a, { { 8, 13, 10 }, { 18, 23, 20 }, { 28, 33, 30 } });
    setHarmonicBins (*a, 50, { 10, 20, 21, 30 }); // harmonics 2 and 3 share a region
    for (int b : { 10, 20, 21, 30 })
        a->magnitude[b] = a->sharpened[b] = 4.0f;
    a->sharpened[21] = 3.0f;
    for (int m = 1; m <= 4; ++m)
        a->harmonicCapped[50][m] = 5.0f;
    for (int b = 28; b < 33; ++b)
        a->maskedBin[b] = 1.0f; // the fourth harmonic's region is masked
    // With f0 = 30 / 4 bins, neighbour capping reads bins 8, 15, 23 and 30; give them room.
    for (int b : { 8, 15, 23 })
        a->magnitude[b] = 10.0f;
    // Region 0 gives 4; region 1 the larger of 4 (harmonic 2) and 3 (harmonic 3).
    EXPECT_FLOAT_EQ (BassHypothesisBeam::explainedEnergy (*a, 50), 8.0f);

    // Harmonic 2 now gives 1, so region 1 takes harmonic 3's 3 and the total is 4 + 3 = 7.
    a->harmonicCapped[50][2] = 1.0f; // a harmonic gives no more than its capped value
    EXPECT_FLOAT_EQ (BassHypothesisBeam::explainedEnergy (*a, 50), 7.0f);

    // Harmonic 2 has no bin, so only harmonic 1's region is counted: 4.
    a->harmonicBin[50][2] = 0; // the walk ends at the first harmonic without a bin
    EXPECT_FLOAT_EQ (BassHypothesisBeam::explainedEnergy (*a, 50), 4.0f);
}
TEST (BassHypothesisBeam, SemitoneSlideKeepsTheAgeOnlyOnceTheNoteIsTenFramesOld)
{
    const auto tone = analyse (bassTone (slot, 48000));
    const Table ratios (1.0f);
    const Table none;
    const auto start = proposalOf (slot);

    for (int direction : { -1, 1 })
    {
        const int next = slot + direction;
        auto slid = analyse (bassTone (next, 48000));
        ASSERT_TRUE (isPitchSupported (*slid, next, PitchMask(), false));
        const auto proposal = proposalOf (next);

        // Ages 9 and 10 straddle silenceAge, while 14 is well past it. Each case starts a fresh
        // beam, and parentAge - 1 further empty-proposal frames bring the note's age to parentAge.
        for (int parentAge : { 9, 10, 14 })
        {
            auto beam = std::make_unique<BassHypothesisBeam>();
            beam->advance (*tone, start.v, ratios.v);
            for (int i = 1; i < parentAge; ++i)
                beam->advance (*tone, none.v, ratios.v);
            ASSERT_EQ (beam->best().ages[slot - 28], parentAge);

            beam->advance (*slid, proposal.v, ratios.v);
            // A young note's path hands the new note an empty parent set, so only an
            // old one can carry its age over.
            const bool old = parentAge >= BassHypothesisBeam::silenceAge;
            int slides = 0, fresh = 0;
            const auto& list = beam->held();
            for (int i = 0; i < list.count; ++i)
            {
                const auto& h = list.hypotheses[i];
                // Among hypotheses holding only the slid pitch, one whose parent held the old
                // pitch carries the age on (parentAge + 1), and any other starts at 1.
                if (h.mask != PitchMask::ofNote (next))
                    continue;
                const bool slide = h.parentMask == PitchMask::ofNote (slot);
                EXPECT_EQ (h.ages[next - 28], slide ? parentAge + 1 : 1) << "slide " << direction << " after " << parentAge;
                ++(slide ? slides : fresh);
            }
            EXPECT_EQ (slides > 0, old) << "slide " << direction << " after " << parentAge << " frames";
            EXPECT_GT (slides + fresh, 0);
        }
    }
}
} // namespace corvane::test
