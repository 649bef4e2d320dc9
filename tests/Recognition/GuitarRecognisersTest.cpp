/*
 * Unit tests for the polyphonic guitar recogniser, GuitarRecognitionProcessor7, and the
 * single-note one, GuitarMonoRecognitionProcessor. They feed the recognisers directly through
 * process() and also call their static helpers. makeGuitar builds either kind with one
 * sensitivity, frontEndOf reaches its spectrum front end, and runFrames feeds a signal in whole
 * blocks. runFrames acts only on blocks for which process() reports an analysed frame, and
 * notesSeen uses it to collect every pitch reported in any frame. The checks cover front-end sizes
 * per sample rate, refused rates, the frame period, note output, the helpers for continuing notes,
 * onsets and weak sets, and steady-state allocation.
 */
#include "Engine/Player/VorlanFrame.h"
#include "PitchSets.h"
#include "Recognition/GuitarMonoRecognitionProcessor.h"
#include "Recognition/GuitarRecognitionProcessor7.h"
#include "Support/AllocationCounter.h"
#include "Support/PluckedString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace corvane::test
{
namespace
{
// Sensitivity given to every recogniser that makeGuitar builds.
constexpr float guitarGate = 0.15f;

// The polyphonic recogniser takes the tuning as well as the rate; the single-note one takes only
// the rate.
RecognitionProcessor::Ptr makeGuitar (bool polyphonic, int rate, const Tuning& tuning = Tuning (ProductKinds::guitar))
{
    RecognitionProcessor::Ptr r;
    if (polyphonic)
        r = new GuitarRecognitionProcessor7 (tuning, rate);
    else
        r = new GuitarMonoRecognitionProcessor (rate);
    r->setSensitivity (guitarGate);
    return r;
}

GuitarSpectrumProcessor* frontEndOf (RecognitionProcessor& r)
{
    if (auto* poly = dynamic_cast<GuitarRecognitionProcessor7*> (&r))
        return poly->getFrontEnd();
    // The reference cast throws if r is neither guitar recogniser, so the result is null only when
    // the recogniser itself has no front end.
    return dynamic_cast<GuitarMonoRecognitionProcessor&> (r).getFrontEnd();
}

// 0.1 s of silence, then one note starting at 0.1 s that lasts the given number of seconds.
std::vector<float> pluck (int rate, double note, double seconds, double peak = 0.5)
{
    PluckedString s;
    s.sampleRate = rate;
    s.decaySeconds = 1.5;
    std::vector<float> signal ((size_t) (0.1 * rate), 0.0f);
    s.addNote (signal, note, peak, (int) (0.1 * rate), (int) (seconds * rate), rate / 4);
    return signal;
}

/** Runs a signal through a recogniser in fixed blocks; calls onFrame after every analysed frame. */
template <typename OnFrame>
int runFrames (RecognitionProcessor& r, const std::vector<float>& signal, int block, VorlanFrame& frame, OnFrame&& onFrame)
{
    int frames = 0;
    // A trailing part shorter than one block is never processed.
    for (size_t pos = 0; pos + (size_t) block <= signal.size(); pos += (size_t) block)
        if (r.process (signal.data() + pos, block, 0, frame))
        {
            ++frames;
            onFrame();
        }
    return frames;
}

// Collects the pitches from all frames, so a note heard in any frame counts once.
std::set<int> notesSeen (RecognitionProcessor& r, const std::vector<float>& signal, int block = 256)
{
    VorlanFrame frame;
    std::set<int> seen;
    runFrames (r, signal, block, frame, [&] {
        for (const auto& n : frame.notes)
            seen.insert (n.pitch);
    });
    return seen;
}
} // namespace

// Expected figures for one input rate: both window lengths, the transform size, the hop and the
// base rate of its family.
struct GuitarSetUpCase
{
    int rate;
    int polyWindow, monoWindow, fftSize, hop, baseRate;
};

class GuitarFrontEnds : public ::testing::TestWithParam<GuitarSetUpCase>
{
};

TEST_P (GuitarFrontEnds, WindowTransformAndHopFollowTheRateFamily)
{
    const auto& c = GetParam();
    for (bool polyphonic : { true, false })
    {
        auto r = makeGuitar (polyphonic, c.rate);
        auto* end = frontEndOf (*r);
        ASSERT_NE (end, nullptr);
        EXPECT_EQ (end->stft.getWindowLength(), polyphonic ? c.polyWindow : c.monoWindow) << "polyphonic " << polyphonic;
        EXPECT_EQ (end->fftSize, c.fftSize);
        EXPECT_EQ (end->hopSize, c.hop);
    }
    EXPECT_EQ (dynamic_cast<GuitarRecognitionProcessor7&> (*makeGuitar (true, c.rate)).getBaseRate(), c.baseRate);
    EXPECT_EQ (dynamic_cast<GuitarMonoRecognitionProcessor&> (*makeGuitar (false, c.rate)).getBaseRate(), c.baseRate);
}

// 44300 falls in the 44100 family and gets exactly its figures. 88200 and 96000 double the
// transform size and hop of their base rates; at 48000 the windows are 2048 and 1152 scaled by
// 48000/44100 and rounded down, e.g. 2048 × 1.088 ≈ 2229.
INSTANTIATE_TEST_SUITE_P (Rates, GuitarFrontEnds,
                          ::testing::Values (GuitarSetUpCase { 44100, 2048, 1152, 8192, 256, 44100 },
                                             GuitarSetUpCase { 44300, 2048, 1152, 8192, 256, 44100 },
                                             GuitarSetUpCase { 48000, 2229, 1253, 8192, 256, 48000 },
                                             GuitarSetUpCase { 88200, 4096, 2304, 16384, 512, 44100 },
                                             GuitarSetUpCase { 96000, 4458, 2507, 16384, 512, 48000 }),
                          [] (const auto& info) { return std::to_string (info.param.rate); });

// At 32000 Hz there is no front end and no frame is ever analysed.
TEST (GuitarRecognisers, RefusedRateRecognisesNothingAndLeavesTheFrame)
{
    for (bool polyphonic : { true, false })
    {
        auto r = makeGuitar (polyphonic, 32000);
        EXPECT_EQ (frontEndOf (*r), nullptr);
        VorlanFrame frame;
        // A note planted beforehand must still be the frame's only note afterwards.
        frame.addNote (1, 60, 50.0f, false);
        const auto signal = pluck (32000, 52, 0.3);
        EXPECT_EQ (runFrames (*r, signal, 512, frame, [] {}), 0) << "polyphonic " << polyphonic;
        EXPECT_EQ (frame.notes.size(), 1u);
    }
}

TEST (GuitarRecognisers, OneFramePerBlockAtMostAndItsPeriod)
{
    for (bool polyphonic : { true, false })
    {
        auto r = makeGuitar (polyphonic, 44100);
        std::vector<float> silence (1024 * 12, 0.0f);
        VorlanFrame frame;
        EXPECT_EQ (runFrames (*r, silence, 1024, frame, [] {}), 12) << "polyphonic " << polyphonic;
        // Twelve 1024-sample blocks give twelve frames, each 1024 / 44.1 ≈ 23.22 ms long.
        EXPECT_NEAR (frame.summary.durationMs, 1024.0 / 44.1, 0.01);
        EXPECT_NEAR (frame.summary.durationMs, 23.2, 0.05);
    }
}

TEST (GuitarRecognisers, BothHearAPluckedNoteAndRecordItsPitch)
{
    for (bool polyphonic : { true, false })
        for (int note : { 40, 52, 64, 76 })
        {
            auto r = makeGuitar (polyphonic, 48000);
            const auto seen = notesSeen (*r, pluck (48000, note, 0.5));
            EXPECT_TRUE (seen.count (note) == 1) << "polyphonic " << polyphonic << ", note " << note;
        }
}

TEST (GuitarRecognitionProcessor7, NotesBelowTheLowestSoundingStringAreRemoved)
{
    Tuning none (ProductKinds::guitar);
    none.setStringCount (0);
    Tuning down (ProductKinds::guitar);
    // The cast wraps -2 into the byte, and the expected 38 below shows it is read as two semitones
    // down.
    down.setTranspose ((std::uint8_t) -2);
    struct Case
    {
        Tuning tuning;
        int lowest;
    };
    for (const auto& c : { Case { Tuning (ProductKinds::guitar), 40 }, Case { down, 38 }, Case { none, 255 } })
        EXPECT_EQ (GuitarRecognitionProcessor7::lowestStringNote (c.tuning), c.lowest);

    // A note 39 is below the standard low E, but sounds on a string tuned down a tone.
    EXPECT_EQ (notesSeen (*makeGuitar (true, 44100), pluck (44100, 39, 0.5)).count (39), 0u);
    // With the string tuned down, note 39 lies above the lowest string and is kept.
    EXPECT_EQ (notesSeen (*makeGuitar (true, 44100, down), pluck (44100, 39, 0.5)).count (39), 1u);
    EXPECT_TRUE (notesSeen (*makeGuitar (true, 44100, none), pluck (44100, 52, 0.5)).empty()) << "no strings, no notes";
}

TEST (GuitarRecognitionProcessor7, ContinueTestIsOneNoteStayingOrMovingASemitone)
{
    struct Case
    {
        PitchMask mask, reference;
        bool continues;
    };
    // Each row gives a mask, the reference it is compared with, and whether the mask continues it:
    // one note that stays put or moves a semitone continues, while two notes, or a move of two
    // semitones, never do.
    const Case cases[] = {
        { notesOf ({ 28 }), PitchMask(), false }, // a lone lowest note after an empty frame is new
        { notesOf ({ 91 }), PitchMask(), false },
        { PitchMask(), PitchMask(), false },
        { notesOf ({ 50 }), notesOf ({ 50 }), true },
        { notesOf ({ 51 }), notesOf ({ 50 }), true }, // a slide of a semitone per frame is never new
        { notesOf ({ 49 }), notesOf ({ 50 }), true },
        { notesOf ({ 52 }), notesOf ({ 50 }), false },
        { notesOf ({ 50, 55 }), notesOf ({ 50, 55 }), false },
        { notesOf ({ 50 }), notesOf ({ 50, 55 }), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (GuitarRecognitionProcessor7::continues (c.mask, c.reference), c.continues)
            << c.mask.lowest() << " against " << c.reference.lowest();
}

TEST (GuitarRecognitionProcessor7, OnsetGateAndOnsetHold)
{
    EXPECT_FLOAT_EQ (GuitarRecognitionProcessor7::onsetThreshold (false), 0.0272f) << "after ten empty frames";
    EXPECT_FLOAT_EQ (GuitarRecognitionProcessor7::onsetThreshold (true), 0.0204f);

    // floor(1 / e + 0.5) - 1 frames for onsets of 0.5 and more; a value of 0.6
    // keeps the note out of its first frame (counter 1, back to 0 at its end).
    struct Case
    {
        float onset;
        int hold;
    };
    // Worked through the formula above: 0.75 gives floor(1.33 + 0.5) - 1 = 0, 2.5 gives floor(0.9)
    // - 1 = -1, and 0.49, below 0.5, gets 0.
    for (const auto& c : { Case { 0.49f, 0 }, Case { 0.5f, 1 }, Case { 0.6f, 1 }, Case { 0.66f, 1 }, Case { 0.75f, 0 },
                           Case { 2.0f, 0 }, Case { 2.5f, -1 } })
        EXPECT_EQ (GuitarRecognitionProcessor7::onsetHold (c.onset), c.hold) << c.onset;
}

TEST (GuitarRecognitionProcessor7, WeakSetKeepsOnlyNotesOfAllSixNewestOutputs)
{
    // Only 40 and 52 are in all six masks, and the last mask lists them in the other order.
    const PitchMask six[] = { notesOf ({ 40, 47, 52 }), notesOf ({ 40, 52 }), notesOf ({ 40, 52, 59 }),
                              notesOf ({ 40, 52 }), notesOf ({ 40, 45, 52 }), notesOf ({ 52, 40 }) };
    EXPECT_EQ (GuitarRecognitionProcessor7::notesInEach (six), notesOf ({ 40, 52 }));
    // One empty output in the window empties the result.
    const PitchMask withSilence[] = { notesOf ({ 40 }), PitchMask(), notesOf ({ 40 }) };
    EXPECT_TRUE (GuitarRecognitionProcessor7::notesInEach (withSilence).isEmpty());
}

// On every analysed frame, the summary fields must equal the recogniser's own getters for the same
// frame.
TEST (GuitarRecognitionProcessor7, SummaryCarriesTheMaskChangeFluxAndExplainedShare)
{
    auto r = makeGuitar (true, 48000);
    auto& poly = dynamic_cast<GuitarRecognitionProcessor7&> (*r);
    VorlanFrame frame;
    bool sawChange = false;
    runFrames (*r, pluck (48000, 57, 0.5), 256, frame, [&] {
        EXPECT_EQ (frame.summary.pitchMask, poly.getOutputAgo (0).getBits());
        EXPECT_FLOAT_EQ (frame.summary.extra1, poly.getFluxEnvelope().newest());
        EXPECT_GE (frame.summary.extra2, 0.0f);
        EXPECT_FLOAT_EQ (frame.summary.rms, poly.getInputRms());
        sawChange = sawChange || frame.summary.maskChanged;
    });
    EXPECT_TRUE (sawChange);
}

TEST (GuitarMonoRecognitionProcessor, OnsetValuesMarkSteadyRisesAndTheThreeLargestLogRises)
{
    TemporalTracking::PitchHistory logs, sharpened;
    float values[TemporalTracking::pitchCount];
    // Four frames: pitch index k rises in both by k-dependent steps; index 0 only in the sharpened sums.
    for (int frame = 0; frame < 4; ++frame)
    {
        for (int k = 0; k < TemporalTracking::pitchCount; ++k)
            values[k] = k >= 10 && k < 15 ? 1.0f + (float) frame * (float) k : 0.0f;
        logs.push (values);
        for (int k = 0; k < TemporalTracking::pitchCount; ++k)
            values[k] = k == 0 || k == 12 ? 1.0f + (float) frame : 0.0f;
        sharpened.push (values);
    }
    // The output holds 92 slots indexed by note number, so pitch index k lands at 28 + k.
    float onsets[92];
    GuitarMonoRecognitionProcessor::onsetValuesOf (logs, sharpened, onsets);
    EXPECT_FLOAT_EQ (onsets[28 + 0], 0.5f) << "steady rise of the sharpened sums, over 20 %";
    EXPECT_FLOAT_EQ (onsets[28 + 12], 0.6f) << "both";
    EXPECT_FLOAT_EQ (onsets[28 + 14], 0.1f) << "largest log rise";
    EXPECT_FLOAT_EQ (onsets[28 + 13], 0.1f);
    EXPECT_FLOAT_EQ (onsets[28 + 11], 0.0f) << "fourth largest";
    EXPECT_FLOAT_EQ (onsets[28 + 10], 0.0f);
    EXPECT_FLOAT_EQ (onsets[27], 0.0f);
}

TEST (GuitarMonoRecognitionProcessor, AnOnsetValueHoldsForTenFrames)
{
    TemporalTracking::PitchHistory history;
    float values[TemporalTracking::pitchCount] {};
    values[50 - 28] = 0.6f;
    history.push (values);
    values[50 - 28] = 0.0f;
    // At after = 0 the onset frame is the newest entry, and at after = 10 it is ten pushes back;
    // at 11 it is no longer read.
    for (int after = 0; after <= 11; ++after)
    {
        float held[92] {};
        GuitarMonoRecognitionProcessor::heldOnsetValues (history, held);
        EXPECT_FLOAT_EQ (held[50], after <= 10 ? 0.6f : 0.0f) << after << " frames after";
        history.push (values);
    }
}

TEST (GuitarMonoRecognitionProcessor, WeakFramesStartNoNote)
{
    auto r = makeGuitar (false, 48000);
    // A sensitivity of 100 sets the gate far above the pluck's level, so no frame may start a
    // note.
    r->setSensitivity (100.0f);
    EXPECT_TRUE (notesSeen (*r, pluck (48000, 52, 0.5)).empty());
}

TEST (GuitarMonoRecognitionProcessor, FallbackKeepsTheNoteWithAGrowingAgeAndReportsAChange)
{
    // A note cut off: its level ratio falls below 0.4 at once, the decision
    // empties while the salience still points at the note.
    auto r = makeGuitar (false, 48000);
    auto& mono = dynamic_cast<GuitarMonoRecognitionProcessor&> (*r);
    PluckedString s;
    s.sampleRate = 48000;
    // A release of 0.03 s cuts the note off sharply.
    s.releaseSeconds = 0.03;
    std::vector<float> signal ((size_t) 4800, 0.0f);
    // The note starts at 4800 samples (0.1 s) and lasts 24000 (0.5 s).
    s.addNote (signal, 57, 0.5, 4800, 24000, 24000);

    VorlanFrame frame;
    PitchMask previous;
    int fallbackFrames = 0, longestRun = 0, run = 0, lastAge = 0, noteOns = 0;
    runFrames (*r, signal, 256, frame, [&] {
        const PitchMask now (frame.summary.pitchMask);
        // A fallback frame reports a mask change while its mask is non-empty and equal to the
        // previous frame's.
        const bool fallback = frame.summary.maskChanged && ! now.isEmpty() && now == previous;
        if (fallback)
        {
            ++fallbackFrames;
            const int age = mono.getNoteAges()[57];
            if (run > 0)
            {
                // Ages are capped at 255.
                EXPECT_EQ (age, std::min (lastAge + 1, 255)) << "the age grows by one per fallback frame";
            }
            lastAge = age;
            longestRun = std::max (longestRun, ++run);
            ASSERT_EQ (frame.notes.size(), 1u);
            EXPECT_GT (frame.notes[0].frames, 1) << "the note goes on";
        }
        else
        {
            run = 0;
            // Keeps the age of the latest non-fallback frame so that the first frame of a run has
            // a reference.
            lastAge = mono.getNoteAges()[57];
        }
        for (const auto& n : frame.notes)
            noteOns += n.frames == 1 ? 1 : 0;
        previous = now;
    });
    EXPECT_GE (fallbackFrames, 2) << "the release must reach the fallback";
    EXPECT_EQ (noteOns, 1);
}

TEST (GuitarRecognisers, SteadyFramesAllocateNothing)
{
    for (bool polyphonic : { true, false })
    {
        auto r = makeGuitar (polyphonic, 48000);
        // Pitch bend options are set so that their processing is part of the steady state.
        r->setPitchBendOptions (1, 2);
        auto signal = pluck (48000, 45, 0.4);
        for (double n : { 52.0, 57.0, 64.0 })
        {
            const auto more = pluck (48000, n, 0.4);
            signal.insert (signal.end(), more.begin(), more.end());
        }
        VorlanFrame frame;
        // The first 24000 samples (0.5 s) warm the recogniser up before the counter exists.
        const std::vector<float> warmUp (signal.begin(), signal.begin() + 24000);
        runFrames (*r, warmUp, 256, frame, [] {});
        const std::vector<float> rest (signal.begin() + 24000, signal.end());
        AllocationCounter counter;
        const int frames = runFrames (*r, rest, 256, frame, [] {});
        EXPECT_EQ (counter.allocations(), 0u) << "polyphonic " << polyphonic;
        EXPECT_GT (frames, 100);
    }
}
} // namespace corvane::test
