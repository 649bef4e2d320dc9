/*
 * Tests BassRecognitionProcessor7 through its public and static interface: front-end sizing per
 * sample rate, refused rates, frame timing, the static helpers crossFade, unplayableLowPitches and
 * envelopePeak, note tracking on a synthetic pluck, input gain, allocation-free steady state, and
 * the evidence and rise-ratio state it exposes. Each test builds a fresh processor with makeBass
 * and feeds fixed-size blocks to process, which returns true only on blocks that complete a frame
 * and writes notes and a summary into the caller's VorlanFrame.
 */
#include "Engine/Player/VorlanFrame.h"
#include "Recognition/BassRecognitionProcessor7.h"
#include "Support/AllocationCounter.h"
#include "Support/PluckedString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvane::test
{
namespace
{
// Every test uses the same sensitivity 0.4 and the stock bass tuning, so only the rate varies
// between processors.
BassRecognitionProcessor7::Ptr makeBass (int rate)
{
    BassRecognitionProcessor7::Ptr r (new BassRecognitionProcessor7 (Tuning (ProductKinds::bass), rate));
    r->setSensitivity (0.4f);
    return r;
}

// The vector starts as 0.1 s of silence and addNote places the note at that same offset, so every
// signal has a silent lead-in; at 48000 Hz the onset is sample 4800.
std::vector<float> pluck (int rate, double note, double seconds, double peak = 0.5)
{
    PluckedString s;
    s.sampleRate = rate;
    std::vector<float> signal ((size_t) (0.1 * rate), 0.0f);
    s.addNote (signal, note, peak, (int) (0.1 * rate), (int) (seconds * rate), rate / 4);
    return signal;
}
} // namespace

// Expected front-end sizes for one input rate; baseRate is the rate family whose sizes the
// processor uses.
struct FrontEndCase
{
    int rate;
    int shortWindow, longWindow, fftSize, hop, baseRate;
};

class BassFrontEnds : public ::testing::TestWithParam<FrontEndCase>
{
};

TEST_P (BassFrontEnds, WindowsTransformAndHopFollowTheRateFamily)
{
    const auto& c = GetParam();
    auto r = makeBass (c.rate);
    ASSERT_NE (r->getShortFrontEnd(), nullptr);
    ASSERT_NE (r->getLongFrontEnd(), nullptr);
    EXPECT_EQ (r->getShortFrontEnd()->stft.getWindowLength(), c.shortWindow);
    EXPECT_EQ (r->getLongFrontEnd()->stft.getWindowLength(), c.longWindow);
    EXPECT_EQ (r->getShortFrontEnd()->fftSize, c.fftSize);
    EXPECT_EQ (r->getLongFrontEnd()->fftSize, c.fftSize);
    EXPECT_EQ (r->getShortFrontEnd()->hopSize, c.hop);
    EXPECT_EQ (r->getLongFrontEnd()->hopSize, c.hop);
    EXPECT_EQ (r->getBaseRate(), c.baseRate);
}

// 44300 still maps to the 44100 family, while 44301 in the refused-rate test does not. The
// 48000-family windows are the 44100-family windows scaled by 48000/44100 and truncated (2304
// becomes 2507, 4608 becomes 5015); FFT size and hop keep the family values and double at double
// rate.
INSTANTIATE_TEST_SUITE_P (Rates, BassFrontEnds,
                          ::testing::Values (FrontEndCase { 44100, 2304, 4096, 16384, 256, 44100 },
                                             FrontEndCase { 44300, 2304, 4096, 16384, 256, 44100 },
                                             FrontEndCase { 88200, 4608, 8192, 32768, 512, 44100 },
                                             FrontEndCase { 48000, 2507, 4458, 16384, 256, 48000 },
                                             FrontEndCase { 96000, 5015, 8916, 32768, 512, 48000 }),
                          [] (const auto& info) { return std::to_string (info.param.rate); });

// A refused rate builds no front ends, so process must report no frame and leave the caller's
// frame untouched even when given a real note.
TEST (BassRecognitionProcessor7, RefusedRatesRecogniseNothing)
{
    for (int rate : { 32000, 44301, 46050, 0 })
    {
        auto r = makeBass (rate);
        EXPECT_EQ (r->getShortFrontEnd(), nullptr) << rate;
        EXPECT_EQ (r->getLongFrontEnd(), nullptr) << rate;
        const auto signal = pluck (44100, 40, 0.5);
        VorlanFrame frame;
        frame.addNote (1, 60, 50.0f, false);
        bool any = false;
        // process is called before the `|| any`, so every block is processed even after one
        // returns true.
        for (size_t pos = 0; pos + 512 <= signal.size(); pos += 512)
            any = r->process (signal.data() + pos, 512, 0, frame) || any;
        EXPECT_FALSE (any) << rate;
        EXPECT_EQ (frame.notes.size(), 1u) << "the frame is left as it was";
    }
}

// A frame is emitted at most once per block, and only after a hop's worth of samples has arrived.
// At 44100 with 128-sample blocks, two blocks make the 256-sample hop (5.805 ms); with 1000-sample
// blocks at 48000 each block is its own frame, so the period is 1000/48000 s.
TEST (BassRecognitionProcessor7, OneFramePerBlockAtMostAndItsPeriod)
{
    struct Case
    {
        int rate, block, blocksPerFrame;
        float periodMs;
    };
    for (const auto& c : { Case { 44100, 1024, 1, 23.22f }, Case { 44100, 256, 1, 5.805f }, Case { 44100, 128, 2, 5.805f },
                           Case { 48000, 64, 4, 5.333f }, Case { 48000, 1000, 1, 20.833f } })
    {
        auto r = makeBass (c.rate);
        std::vector<float> silence ((size_t) c.block, 0.0f);
        VorlanFrame frame;
        int frames = 0;
        constexpr int blocks = 24;
        for (int i = 0; i < blocks; ++i)
        {
            const bool framed = r->process (silence.data(), c.block, 0, frame);
            frames += framed ? 1 : 0;
            // Block i completes a frame exactly when i+1 is a multiple of blocksPerFrame.
            EXPECT_EQ (framed, (i + 1) % c.blocksPerFrame == 0) << c.rate << "/" << c.block << " block " << i;
        }
        EXPECT_EQ (frames, blocks / c.blocksPerFrame);
        EXPECT_NEAR (r->getFramePeriodMs(), c.periodMs, 0.01f) << c.rate << "/" << c.block;
        EXPECT_NEAR (frame.summary.durationMs, c.periodMs, 0.01) << c.rate << "/" << c.block;
    }
}

// For bins below 150, the result written into the short spectrum is short·i/150 + long·0.5·(1 −
// i/150). Bin 0 is therefore half the long value (3 from 6), and from bin 150 on the short values
// pass through unchanged.
TEST (BassRecognitionProcessor7, CrossFadeGivesTheLowestBinsToTheLongWindow)
{
    std::vector<float> shortBins (1024, 2.0f), longBins (1024, 6.0f);
    BassRecognitionProcessor7::crossFade (shortBins.data(), longBins.data());
    EXPECT_FLOAT_EQ (shortBins[0], 3.0f) << "half the long spectrum";
    EXPECT_FLOAT_EQ (shortBins[75], 0.5f * 6.0f * 0.5f + 0.5f * 2.0f);
    EXPECT_FLOAT_EQ (shortBins[149], 149.0f / 150.0f * 2.0f + 0.5f / 150.0f * 6.0f);
    EXPECT_FLOAT_EQ (shortBins[150], 2.0f);
    EXPECT_FLOAT_EQ (shortBins[1023], 2.0f);
}

// With the stock open note the unplayable set is empty; raising string 0 to 40 marks pitches 35 to
// 39, one below the new open note.
TEST (BassRecognitionProcessor7, LowPitchesBelowTheFirstOpenStringAreUnplayable)
{
    EXPECT_TRUE (BassRecognitionProcessor7::unplayableLowPitches (Tuning (ProductKinds::bass)).isEmpty());
    auto raised = Tuning (ProductKinds::bass);
    raised.setRawOpenNote (0, 40);
    PitchMask expected;
    for (int p = 35; p <= 39; ++p)
        expected.add (p);
    EXPECT_EQ (BassRecognitionProcessor7::unplayableLowPitches (raised), expected);
}

TEST (BassRecognitionProcessor7, EnvelopePeakLooksFiveToNineFramesBack)
{
    struct Case
    {
        std::vector<float> newestFirst;
        float expected;
    };
    const std::vector<Case> cases {
        { { 0, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0 }, 0.5f },            // 6 frames back
        { { 0, 0, 0, 0, 0.9f, 0, 0, 0, 0, 0, 0 }, 0.0f },            // 4 back: too recent
        { { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.9f, 0 }, 0.0f },         // 10 back: too old
        { { 0, 0, 0, 0, 0, 0.3f, 0.1f, 0.7f, 0.2f, 0, 0 }, 0.7f },   // the largest of two peaks
        { { 0, 0, 0, 0, 0, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f }, 0.0f }, // a plateau is no peak
    };
    for (const auto& c : cases)
    {
        FloatRing<50> ring;
        for (auto it = c.newestFirst.rbegin(); it != c.newestFirst.rend(); ++it)
            ring.write (*it);
        EXPECT_FLOAT_EQ (BassRecognitionProcessor7::envelopePeak (ring), c.expected);
    }
}

// Once the pluck is recognised, the single note record must persist, with its frames count rising
// by exactly one on every emitted frame.
TEST (BassRecognitionProcessor7, SustainedNoteKeepsOneNoteRecordThatAgesByOnePerFrame)
{
    const int rate = 48000;
    auto r = makeBass (rate);
    const auto signal = pluck (rate, 40, 1.0);
    VorlanFrame frame;
    int lastFrames = 0, framesSeen = 0;
    // Reads stop at 0.8 s, inside the one-second sustain that follows the 0.1 s lead-in.
    for (size_t pos = 0; pos + 256 <= (size_t) (0.8 * rate); pos += 256)
    {
        if (! r->process (signal.data() + pos, 256, 0, frame))
            continue;
        ASSERT_LE (frame.notes.size(), 1u) << "one note at most";
        if (frame.notes.empty())
        {
            // Empty frames are allowed only before the first recognised frame, while lastFrames is
            // still 0; a dropout mid-note fails here.
            EXPECT_EQ (lastFrames, 0) << "no gap once the note sounds";
            continue;
        }
        const auto& note = frame.notes[0];
        EXPECT_EQ (note.pitch, 40);
        EXPECT_EQ (note.frames, lastFrames + 1);
        EXPECT_EQ (frame.summary.pitchMask, PitchMask::ofNote (40).getBits());
        EXPECT_GT (frame.summary.rms, 0.0f);
        lastFrames = note.frames;
        ++framesSeen;
    }
    EXPECT_GT (framesSeen, 100);
    EXPECT_GT (r->getConfidence(), 0.0f);
    EXPECT_EQ (r->getPitchLevel (40), 0.0f);
    EXPECT_EQ (r->getLevel(), 0.0f);
}

// At 44100 the hop equals the 256-sample block, so every call must produce a frame.
TEST (BassRecognitionProcessor7, SilenceLeavesTheFrameEmptyAndReportsItsSummary)
{
    auto r = makeBass (44100);
    std::vector<float> silence (256, 0.0f);
    VorlanFrame frame;
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE (r->process (silence.data(), 256, 0, frame));
    EXPECT_TRUE (frame.notes.empty());
    EXPECT_EQ (frame.summary.pitchMask, 0u);
    EXPECT_EQ (frame.summary.rms, 0.0f);
    EXPECT_FALSE (frame.summary.maskChanged);
    EXPECT_EQ (r->getConfidence(), 0.0f);
}

// Low pitches 10 and 40 default to weight 0.7, and 87 and 120 default to 1.0. An index of 500 is
// passed to check that an out-of-range set does not disturb the stored weights.
TEST (BassRecognitionProcessor7, PitchWeightsResetAndOptionStores)
{
    auto r = makeBass (44100);
    EXPECT_FLOAT_EQ (r->getPitchWeight (10), 0.7f);
    EXPECT_FLOAT_EQ (r->getPitchWeight (40), 0.7f);
    EXPECT_FLOAT_EQ (r->getPitchWeight (87), 1.0f);
    EXPECT_FLOAT_EQ (r->getPitchWeight (120), 1.0f);
    r->setPitchWeight (50, 0.2f);
    r->setPitchWeight (500, 0.2f);
    EXPECT_FLOAT_EQ (r->getPitchWeight (50), 0.2f);

    auto* shortEnd = r->getShortFrontEnd();
    r->reset();
    // reset at an unchanged rate keeps the existing front-end object, so pointers taken before it
    // stay comparable.
    EXPECT_EQ (r->getShortFrontEnd(), shortEnd) << "same sizes: the front end is kept";
    EXPECT_EQ (r->getSampleRate(), 44100);

    r->setPitchBendOptions (1, 2);
    EXPECT_EQ (r->getPitchBendMode(), 1);
    EXPECT_EQ (r->getPitchBendRange(), 2);
    EXPECT_EQ (&r->getCapture(), &r->getCapture());
    EXPECT_TRUE (r->getCapture().empty());
    // With nothing captured, startCapture(40) is expected to refuse.
    EXPECT_FALSE (r->startCapture (40));
}

TEST (BassRecognitionProcessor7, InputGainScalesWhatTheFrontEndsHear)
{
    const int rate = 44100;
    const auto signal = pluck (rate, 45, 0.5);
    float levels[2] {};
    for (int i = 0; i < 2; ++i)
    {
        auto r = makeBass (rate);
        if (i == 1)
            r->setInputGain (0.66f);
        VorlanFrame frame;
        for (size_t pos = 0; pos + 256 <= (size_t) rate / 4; pos += 256)
            r->process (signal.data() + pos, 256, 0, frame);
        levels[i] = r->getInputLevel();
    }
    EXPECT_GT (levels[0], 0.0f);
    EXPECT_NEAR (levels[1] / levels[0], 2.0f, 1e-3f);
}

// The half-second warm-up runs before the counter is created, so only steady-state allocations are
// counted. The second pluck is appended so that the counted stretch still covers a note change
// with pitch bend enabled.
TEST (BassRecognitionProcessor7, SteadyStateFramesAllocateNothing)
{
    const int rate = 48000;
    auto r = makeBass (rate);
    r->setPitchBendOptions (1, 2);
    auto signal = pluck (rate, 33, 0.6);
    const auto second = pluck (rate, 47, 0.6);
    signal.insert (signal.end(), second.begin(), second.end());
    VorlanFrame frame;
    const size_t warmUp = (size_t) rate / 2;
    for (size_t pos = 0; pos + 256 <= warmUp; pos += 256)
        r->process (signal.data() + pos, 256, 0, frame);

    int frames = 0;
    AllocationCounter counter;
    for (size_t pos = warmUp; pos + 256 <= signal.size(); pos += 256)
        frames += r->process (signal.data() + pos, 256, 0, frame) ? 1 : 0;
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_GT (frames, 100);
}
} // namespace corvane::test

namespace corvane::test
{
// Samples are stored at twice the input gain: 0.5 × 0.33 × 2 = 0.33, and the same value reaches
// the newest sample of the long history.
TEST (BassRecognitionProcessor7, InputReachesTheHistoriesOnceAtTwiceTheInputGain)
{
    // A steady 0.5 fills the short history; with the default gain 0.33 it holds 0.33.
    auto r = makeBass (48000);
    std::vector<float> level (256, 0.5f);
    VorlanFrame frame;
    for (int i = 0; i < 20; ++i)
        r->process (level.data(), 256, 0, frame);
    EXPECT_NEAR (r->getInputLevel(), 0.33f, 1e-5f);
    const auto& longHistory = r->getLongFrontEnd()->stft.getHistory();
    EXPECT_NEAR (longHistory.data[longHistory.size - 1], 0.33f, 1e-6f);
}

// The loop runs to six hops past the 4800-sample onset. The first analysis marks all 92 pitches
// with evidence 1, while the second marks only its first four candidates.
TEST (BassRecognitionProcessor7, EvidenceOfBothAnalysesAndPlainDivisionRiseRatios)
{
    const int rate = 48000;
    auto r = makeBass (rate);
    const auto signal = pluck (rate, 40, 0.3);
    VorlanFrame frame;
    // Silence, then the first frames of the pluck: 11 frames back every sum was 0.
    const size_t onset = (size_t) (0.1 * rate);
    size_t pos = 0;
    for (; pos + 256 <= onset + 256 * 6; pos += 256)
        r->process (signal.data() + pos, 256, 0, frame);

    const auto& first = r->getFirstAnalysis();
    for (int p = 0; p < 92; ++p)
        EXPECT_EQ (first.evidence[p], 1.0f) << "pitch " << p;

    const auto& second = r->getSecondAnalysis();
    ASSERT_GE (second.candidates.size(), 4u);
    int marked = 0;
    for (int p = 0; p < 92; ++p)
    {
        bool listed = false;
        for (size_t i = 0; i < 4; ++i)
            listed = listed || second.candidates[i].pitch == p;
        EXPECT_EQ (second.evidence[p], listed ? 1.0f : 0.0f) << "pitch " << p;
        marked += listed ? 1 : 0;
    }
    EXPECT_EQ (marked, 4);

    // Rise ratios below pitch 28 stay 0. History rows start at pitch 28, so pitch 40 is row 12.
    // Its current sum is positive and its sum 11 frames back is 0, so the ratio is +infinity,
    // which also keeps it out of the below-0.4 test.
    const float* q = r->getRiseRatios();
    for (int p = 0; p < 28; ++p)
        EXPECT_EQ (q[p], 0.0f);
    const int k = 40 - 28;
    const auto& sums = r->histories[TemporalTracking::spectrumHistory];
    ASSERT_GT (sums.ago (k, 0), 0.0f);
    ASSERT_EQ (sums.ago (k, 11), 0.0f);
    EXPECT_TRUE (std::isinf (q[40]) && q[40] > 0.0f) << "a rise from silence is +infinity, not 0";
    EXPECT_FALSE (q[40] < 0.4f);
}

// With every sum 0, each ratio is 0/0 = NaN; since NaN compares false, `< 0.4` never treats these
// pitches as fading.
TEST (BassRecognitionProcessor7, SilentPitchesHaveNaNRiseRatiosThatNeverCountAsFading)
{
    auto r = makeBass (44100);
    std::vector<float> silence (256, 0.0f);
    VorlanFrame frame;
    for (int i = 0; i < 15; ++i)
        r->process (silence.data(), 256, 0, frame);
    for (int p = 28; p <= 91; ++p)
    {
        EXPECT_TRUE (std::isnan (r->getRiseRatios()[p])) << "0/0 at pitch " << p;
        EXPECT_FALSE (r->getRiseRatios()[p] < 0.4f);
    }
}

// The look-ahead filter holds every string 12 semitones above the played tuning, while the
// processor's own tuning keeps the raw open note 28.
TEST (BassRecognitionProcessor7, LookAheadFilterJudgesAnOctaveUpWhileTheStoredTuningStaysRaw)
{
    auto r = makeBass (44100);
    const auto& raised = r->getLookAheadFilter().getTuning();
    const Tuning played (ProductKinds::bass);
    for (int s = 0; s < 7; ++s)
        EXPECT_EQ (raised.getRawOpenNote (s), (std::uint8_t) (played.getRawOpenNote (s) + 12)) << "string " << s;
    EXPECT_EQ (r->getTuning().getRawOpenNote (0), 28);
}

// Pitch 33 is 55 Hz; its first two harmonics must lie within 3 % of 55 and 110 Hz despite the
// octave-up analysis.
TEST (BassRecognitionProcessor7, NoteHarmonicsCarryTheTrueFrequencyOfThePlayedNote)
{
    // The analysis reads every frequency an octave up; the note's harmonic
    // frequencies must still be those of the string.
    for (int rate : { 44100, 48000 })
    {
        auto r = makeBass (rate);
        const auto signal = pluck (rate, 33, 0.6);
        VorlanFrame frame;
        for (size_t pos = 0; pos + 256 <= (size_t) (0.5 * rate); pos += 256)
            r->process (signal.data() + pos, 256, 0, frame);
        ASSERT_EQ (frame.notes.size(), 1u) << rate;
        EXPECT_EQ (frame.notes[0].pitch, 33);
        EXPECT_NEAR (frame.notes[0].harmonics[0].frequency, 55.0, 55.0 * 0.03) << rate;
        EXPECT_NEAR (frame.notes[0].harmonics[1].frequency, 110.0, 110.0 * 0.03) << rate;
    }
}
} // namespace corvane::test

namespace corvane::test
{
// After 0.4 s the recognised note sits alone on channel 1. One or two extra records of the same
// pitch are added on channels 2 and up, and the next frame must remove only the channel-1 record,
// keeping the others in their order.
TEST (BassRecognitionProcessor7, OnlyTheOldestNoteRecordGoesWhenTheFrameHoldsSeveral)
{
    const int rate = 44100;
    const auto signal = pluck (rate, 33, 1.0);
    for (int extra : { 1, 2 })
    {
        auto r = makeBass (rate);
        VorlanFrame frame;
        size_t pos = 0;
        for (; pos + 256 <= (size_t) (0.4 * rate); pos += 256)
            r->process (signal.data() + pos, 256, 0, frame);
        ASSERT_EQ (frame.notes.size(), 1u);
        ASSERT_EQ (frame.notes[0].channel, 1);

        // The same pitch on further channels continues beside the recognised note.
        for (int c = 0; c < extra; ++c)
            ASSERT_TRUE (frame.addNote (2 + c, 33, 100.0f, false));
        ASSERT_TRUE (r->process (signal.data() + pos, 256, 0, frame));
        ASSERT_EQ (frame.notes.size(), (size_t) extra) << "one record removed";
        for (int c = 0; c < extra; ++c)
        {
            EXPECT_EQ (frame.notes[(size_t) c].channel, 2 + c);
            EXPECT_EQ (frame.notes[(size_t) c].pitch, 33);
        }
    }
}
} // namespace corvane::test
