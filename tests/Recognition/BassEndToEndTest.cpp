/*
 * Runs whole signals through recogniseSignal and the bass engine, checking each emitted note's
 * pitch, note-on delay, note-off timing and velocity, plus retriggering, rejection of silence, DC,
 * noise and pitches below 28, and that steady-state engine blocks allocate nothing. PluckedString
 * appends synthetic plucks to a sample vector, while rendered clips come with CSV ground truth.
 * Timings compare sample positions: a note's onEnd and optional offEnd are the block ends carrying
 * its note-on and note-off, and differences are turned into milliseconds by dividing by the rate.
 */
#include "BassRendering.h"
#include "RenderedClips.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>
#include <sstream>

namespace corvane::test
{
namespace
{
// Twelve pitches from 28 (E1 in the test name) to 55 (G3), plucked in ascending order.
constexpr int plucked[] { 28, 31, 33, 36, 38, 40, 43, 45, 48, 50, 52, 55 };
constexpr double noteSeconds = 0.8;
constexpr double gapSeconds = 0.6;

/** One pluck per pitch, each released after noteSeconds and followed by a gap. */
std::vector<float> pluckSequence (int rate, std::vector<PlayedNote>& played)
{
    PluckedString string;
    string.sampleRate = rate;
    std::vector<float> signal;
    // A lead-in of a fifth of a second comes before the first pluck.
    int onset = rate / 5;
    for (int pitch : plucked)
    {
        const int length = (int) (noteSeconds * rate);
        string.addNote (signal, pitch, 0.5, onset, length, (int) (gapSeconds * rate));
        played.push_back ({ pitch, onset, length });
        // Each pluck occupies its note length plus the gap, so at 48 kHz onsets fall every 38400 +
        // 28800 = 67200 samples (1.4 s).
        onset += length + (int) (gapSeconds * rate);
    }
    // Sizes the signal to end exactly after the last gap.
    signal.resize ((size_t) onset, 0.0f);
    return signal;
}

/** Analysis delay allowed from the pluck to the end of the block carrying its
    note-on: longer windows are needed for the lowest strings, and a long block
    adds its own length. */
double allowedLatencyMs (int pitch, int rate, int block)
{
    // At 48 kHz with 1024-sample blocks, pitch 28 may take 55 + 21.3 = 76.3 ms and pitch 40 may
    // take 61.3 ms.
    const double analysis = pitch < 36 ? 55.0 : 40.0;
    return analysis + 1000.0 * block / rate;
}
} // namespace

struct EndToEndCase
{
    int rate;
    int block;
};

class BassEndToEnd : public ::testing::TestWithParam<EndToEndCase>
{
};

TEST_P (BassEndToEnd, EachPluckFromE1ToG3LeavesOneNoteOfItsPitchInTime)
{
    const auto [rate, block] = GetParam();
    std::vector<PlayedNote> played;
    const auto signal = pluckSequence (rate, played);
    const auto notes = recogniseSignal (signal, rate, block);
    SCOPED_TRACE (describeNotes (notes, rate));

    // The frame period is taken as the block or 256 samples, whichever is longer: 5.33 ms at 48
    // kHz for blocks of 64 or 256, so the hold is 106.7 ms.
    const double frameMs = 1000.0 * std::max (block, 256) / rate;
    const double holdMs = 20 * frameMs;
    int extraNotes = 0;
    std::ostringstream latencies;
    for (size_t i = 0; i < played.size(); ++i)
    {
        const auto& p = played[i];
        // Each pluck owns the notes whose note-on block ends between its onset and the next
        // pluck's onset, or the signal end for the last pluck.
        const long windowEnd = i + 1 < played.size() ? played[i + 1].onset : (long) signal.size();
        const EmittedNote* hit = nullptr;
        for (const auto& n : notes)
        {
            if (n.onEnd < p.onset || n.onEnd >= windowEnd)
                continue;
            // Only the first note of the right pitch counts as the hit. Any other note in the
            // window, including a second note of the same pitch, is an extra note and must end
            // within a tenth of a second.
            if (n.pitch == p.pitch && hit == nullptr)
                hit = &n;
            else
            {
                ++extraNotes;
                EXPECT_TRUE (n.offEnd && *n.offEnd - n.onEnd < rate / 10)
                    << "an extra note " << n.pitch << " near pluck " << p.pitch << " must be short";
            }
        }
        ASSERT_NE (hit, nullptr) << "pluck " << p.pitch;
        const double latencyMs = (hit->onEnd - p.onset) * 1000.0 / rate;
        latencies << p.pitch << ":" << latencyMs << " ";
        EXPECT_LE (latencyMs, allowedLatencyMs (p.pitch, rate, block)) << "pluck " << p.pitch;
        EXPECT_GE (hit->velocity, 1);
        EXPECT_LE (hit->velocity, 127);
        ASSERT_TRUE (hit->offEnd.has_value()) << "pluck " << p.pitch;
        // The note-off is measured from the release at onset + length. At 48 kHz with 256-sample
        // blocks it must fall between 53.3 ms and 250 + 106.7 + 5.3 = 362 ms after the release.
        const double offAfterReleaseMs = (*hit->offEnd - (p.onset + p.length)) * 1000.0 / rate;
        EXPECT_GT (offAfterReleaseMs, holdMs * 0.5) << "pluck " << p.pitch << ": held over the release";
        EXPECT_LT (offAfterReleaseMs, 250.0 + holdMs + 1000.0 * block / rate) << "pluck " << p.pitch;
    }
    // With twelve plucks, at most three short extra notes are tolerated over the whole run.
    EXPECT_LE (extraNotes, (int) played.size() / 4) << "short extra notes";
    std::cout << "[ latency ms at " << rate << " Hz / " << block << " ] " << latencies.str() << " extra notes " << extraNotes << "\n";
}

// Every rate is paired with small, medium and large blocks. Names read like 48000_1024.
INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, BassEndToEnd,
                          ::testing::Values (EndToEndCase { 44100, 64 }, EndToEndCase { 44100, 256 }, EndToEndCase { 44100, 1024 },
                                             EndToEndCase { 48000, 64 }, EndToEndCase { 48000, 256 }, EndToEndCase { 48000, 1024 }),
                          [] (const auto& info) { return std::to_string (info.param.rate) + "_" + std::to_string (info.param.block); });

TEST (BassEndToEnd, IsolatedPlucksAtTheEndsOfTheRangeMeetTheirAnalysisDelay)
{
    // 48 kHz, 256-sample blocks, measured to the end of the block carrying the note-on.
    struct Case
    {
        int pitch;
        double maxMs;
    };
    // Each pluck is rendered and recognised alone, and the allowed delay tightens from 50 ms at
    // pitch 28 to 16 ms at pitch 55.
    for (const auto& c : { Case { 28, 50.0 }, Case { 40, 32.0 }, Case { 55, 16.0 } })
    {
        const int rate = 48000;
        PluckedString string;
        string.sampleRate = rate;
        std::vector<float> signal;
        string.addNote (signal, c.pitch, 0.5, rate / 5, rate / 2, rate / 2);
        const auto notes = recogniseSignal (signal, rate, 256);
        ASSERT_EQ (notes.size(), 1u) << describeNotes (notes, rate);
        EXPECT_EQ (notes[0].pitch, c.pitch);
        EXPECT_LE ((notes[0].onEnd - rate / 5) * 1000.0 / rate, c.maxMs) << "pitch " << c.pitch;
    }
}

TEST (BassEndToEnd, ClearlyLouderRepluckOfTheSamePitchRetriggers)
{
    for (int rate : { 44100, 48000 })
    {
        PluckedString string;
        string.sampleRate = rate;
        string.decaySeconds = 1.5;
        std::vector<float> signal;
        // The second pluck starts 0.6 s after the first, while the first (one second long, with a
        // 1.5 s decay) still sounds, and is four times louder (0.6 against 0.15).
        const int first = rate / 5, second = first + rate * 6 / 10;
        string.addNote (signal, 40, 0.15, first, rate, rate / 2);
        string.addNote (signal, 40, 0.6, second, rate / 2, rate / 2);
        const auto notes = recogniseSignal (signal, rate, 256);
        SCOPED_TRACE (describeNotes (notes, rate));

        int onsOf40 = 0;
        bool retriggered = false;
        for (const auto& n : notes)
        {
            if (n.pitch != 40)
                continue;
            ++onsOf40;
            // Only a note-on ending strictly after the second onset and within 100 ms counts as
            // the retrigger.
            if (n.onEnd > second && n.onEnd - second < rate / 10)
                retriggered = true;
        }
        EXPECT_EQ (onsOf40, 2) << rate;
        EXPECT_TRUE (retriggered) << rate << ": the louder pluck leaves a new note-on within 100 ms";
    }
}

TEST (BassEndToEnd, SilenceDcAndQuietNoiseGiveNoNotes)
{
    for (int rate : { 44100, 48000 })
    {
        const size_t length = (size_t) rate * 2;
        std::vector<float> silence (length, 0.0f);
        std::vector<float> dc (length, 0.25f);
        std::vector<float> noise (length);
        std::mt19937 generator (7);
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        const float rms60 = 0.001f; // -60 dBFS
        // A uniform value in [-1, 1) has an RMS of 1/sqrt(3), so scaling by sqrt(3) * 0.001 gives
        // noise with an RMS of 0.001.
        for (auto& v : noise)
            v = uniform (generator) * rms60 * std::sqrt (3.0f);

        // Each of the three signals runs at the smallest and the largest block size.
        for (const auto* signal : { &silence, &dc, &noise })
            for (int block : { 64, 1024 })
            {
                const auto notes = recogniseSignal (*signal, rate, block);
                EXPECT_TRUE (notes.empty()) << rate << " Hz, block " << block << "\n" << describeNotes (notes, rate);
            }
    }
}

TEST (BassEndToEnd, NothingBelowE1IsEverReported)
{
    const int rate = 48000;
    PluckedString string;
    string.sampleRate = rate;
    std::vector<float> signal;
    string.addNote (signal, 23, 0.5, rate / 5, rate / 2, rate / 2); // a five-string low B
    // Pitch 26 starts 1.1 s after the first pluck, once the first has ended. Both are below 28, so
    // any reported note must be at least 28.
    string.addNote (signal, 26, 0.5, rate * 13 / 10, rate / 2, rate / 2);
    for (const auto& n : recogniseSignal (signal, rate, 256))
        EXPECT_GE (n.pitch, 28);
}

TEST (BassEndToEnd, RenderedClipsAreRecognisedNoteForNote)
{
    for (const char* clip : { "finger_long_44k", "finger_repeat_48k", "pick_walk_48k" })
    {
        int rate = 0;
        const auto signal = readWav (clipPath (std::string (clip) + ".wav"), rate);
        ASSERT_FALSE (signal.empty()) << clip;
        const auto truth = readTruth (clipPath (std::string (clip) + ".csv"));
        ASSERT_FALSE (truth.empty()) << clip;

        for (int block : { 64, 256, 1024 })
        {
            const auto notes = recogniseSignal (signal, rate, block);
            SCOPED_TRACE (std::string (clip) + ", block " + std::to_string (block) + "\n" + describeNotes (notes, rate));
            // Greedy matching: each truth note takes the first unused emitted note of its pitch
            // whose note-on falls at or up to 0.1 s after the truth onset, so no emitted note can
            // match two truth notes.
            std::vector<bool> used (notes.size(), false);
            int matched = 0, missedRepeats = 0;
            for (size_t k = 0; k < truth.size(); ++k)
            {
                const auto& t = truth[k];
                bool found = false;
                for (size_t i = 0; i < notes.size() && ! found; ++i)
                {
                    const double onset = (double) notes[i].onEnd / rate;
                    if (! used[i] && notes[i].pitch == t.pitch && onset >= t.onset && onset - t.onset <= 0.1)
                        used[i] = found = true;
                }
                matched += found ? 1 : 0;
                // With one analysis frame per 1024-sample block the re-attack of a
                // repeated pitch, judged over a few frames, can pass unseen.
                const bool repeat = k > 0 && truth[k - 1].pitch == t.pitch;
                // A missed note is excused only when it repeats the previous truth pitch and the
                // block is 1024 samples. Every other miss fails the test.
                if (! found && repeat && block == 1024)
                    ++missedRepeats;
                else
                    EXPECT_TRUE (found) << "truth note " << t.pitch << " at " << t.onset << " s not found within 100 ms";
            }
            if (missedRepeats > 0)
                std::cout << "[ " << clip << " at 1024-sample blocks: " << missedRepeats << " repeated note(s) not retriggered ]\n";
            // Every emitted note left unmatched counts as extra, and at most one is allowed.
            const int extra = (int) notes.size() - matched;
            EXPECT_LE (extra, 1) << "extra notes";
        }
    }
}

TEST (BassEndToEnd, SteadyStateBlocksThroughTheEngineAllocateNothing)
{
    const int rate = 48000, block = 256;
    PluckedString string;
    string.sampleRate = rate;
    std::vector<float> signal;
    // Three plucks, at 0.1 s, 1.0 s and 1.7 s. The last two share pitch 45, and the last one is
    // louder.
    string.addNote (signal, 33, 0.5, rate / 10, rate / 2, rate / 4);
    string.addNote (signal, 45, 0.5, rate, rate / 2, rate / 4);
    string.addNote (signal, 45, 0.7, rate * 17 / 10, rate / 2, rate / 2);

    auto engine = makeBassEngine();
    engine->getPlayer (0)->setPitchBends (1, 2);
    engine->prepareToPlay (rate, block);
    juce::AudioBuffer<float> in (1, block), out (2, block);
    juce::MidiBuffer midiIn, midiOut;
    // Reserves MIDI output space up front, so adding events during measured blocks need not grow
    // the buffer.
    midiOut.ensureSize (VorlanFrame::midiCapacityBytes);

    int noteOns = 0;
    const auto run = [&] (size_t from, size_t to) {
        // Only whole blocks are processed, and any trailing partial block is skipped. noteOns
        // accumulates across both runs.
        for (size_t pos = from; pos + block <= to; pos += block)
        {
            in.copyFrom (0, 0, signal.data() + pos, block);
            out.clear();
            midiOut.clear();
            engine->processTop (in, out, midiIn, &midiOut);
            for (const auto event : midiOut)
                noteOns += event.getMessage().isNoteOn() ? 1 : 0;
        }
    };

    // The first 0.75 s is processed before the counter exists and covers the first pluck. The
    // counted run then holds both pitch-45 plucks.
    run (0, (size_t) rate * 3 / 4);
    AllocationCounter counter;
    run ((size_t) rate * 3 / 4, signal.size());
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_GE (noteOns, 3) << "the measured blocks carried note-ons and note-offs";
}
} // namespace corvane::test
