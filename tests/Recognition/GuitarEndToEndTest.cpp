/*
 * End-to-end tests that build plucked-string guitar signals or read rendered clips, run them
 * through a guitar engine in fixed blocks, and compare the emitted notes with what was played.
 * guitarPlucks and strike build signals with PluckedString. guitarPlucks also records each onset
 * and length in samples, which is what the emitted onEnd and offEnd positions are checked against.
 * The tests judge latency, extra notes, chord coverage, silent and noisy input, precision and
 * recall on clips, and that steady-state blocks allocate nothing. Every case makes its own engine,
 * so no recogniser state carries from one signal to the next.
 */
#include "BassRendering.h"
#include "RenderedClips.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

namespace corvane::test
{
namespace
{
// Polyphony values passed to makeGuitarEngine; recogniserName treats 1 as the single-note
// recogniser and any other value as the polyphonic one.
constexpr int polyphonic = 6;
constexpr int singleNote = 1;
// Eight plucks, one per note, rising from the E2 (40) of the test's name to E5 (76).
constexpr int plucked[] { 40, 45, 50, 55, 59, 64, 69, 76 };
// Each pluck lasts half a second, then 0.35 s pass before the next onset.
constexpr double noteSeconds = 0.5;
constexpr double gapSeconds = 0.35;

std::string recogniserName (int polyphony) { return polyphony == 1 ? "single-note" : "polyphonic"; }

// Fills played with one entry per pluck in sample units; the first onset is at rate/5 and each
// next one is length + gap later, e.g. at 48000 Hz: 9600, then 9600 + 24000 + 16800 = 50400.
std::vector<float> guitarPlucks (int rate, std::vector<PlayedNote>& played)
{
    PluckedString string;
    string.sampleRate = rate;
    string.decaySeconds = 1.5;
    std::vector<float> signal;
    int onset = rate / 5;
    for (int pitch : plucked)
    {
        const int length = (int) (noteSeconds * rate);
        string.addNote (signal, pitch, 0.5, onset, length, (int) (gapSeconds * rate));
        played.push_back ({ pitch, onset, length });
        onset += length + (int) (gapSeconds * rate);
    }
    // Leaves half a second of silence after the final gap, which gives the last pluck room to be
    // reported as ended before the signal runs out.
    signal.resize ((size_t) onset + (size_t) rate / 2, 0.0f);
    return signal;
}

/** Notes struck together and held for a second, each string a little softer. */
std::vector<float> strike (int rate, std::initializer_list<int> chord)
{
    PluckedString string;
    string.sampleRate = rate;
    string.decaySeconds = 1.5;
    std::vector<float> signal;
    // Peaks fall by 0.9 per note in chord order: 0.4, 0.36, 0.324 for a triad.
    double peak = 0.4;
    for (int pitch : chord)
    {
        // Every note starts at rate/5 (0.2 s) and lasts rate samples (one second), so all sound
        // together.
        string.addNote (signal, pitch, peak, rate / 5, rate, rate / 4);
        peak *= 0.9;
    }
    return signal;
}

/** How many notes sound at once at the worst moment. */
int mostAtOnce (const std::vector<EmittedNote>& notes)
{
    // For each note's onset, counts the notes that had already started and had not yet ended; a
    // note with no offEnd counts as still sounding. Each note counts itself, so any non-empty list
    // gives at least 1.
    int most = 0;
    for (const auto& a : notes)
    {
        int sounding = 0;
        for (const auto& b : notes)
            if (b.onEnd <= a.onEnd && (! b.offEnd || *b.offEnd > a.onEnd))
                ++sounding;
        most = std::max (most, sounding);
    }
    return most;
}
} // namespace

struct GuitarCase
{
    int polyphony;
    int rate;
    int block;
};

class GuitarEndToEnd : public ::testing::TestWithParam<GuitarCase>
{
};

TEST_P (GuitarEndToEnd, EachPluckFromE2ToE5LeavesItsNoteInTimeAndEndsAfterTheRelease)
{
    const auto [polyphony, rate, block] = GetParam();
    std::vector<PlayedNote> played;
    const auto signal = guitarPlucks (rate, played);
    auto engine = makeGuitarEngine (polyphony);
    const auto notes = recogniseWith (*engine, signal, rate, block);
    SCOPED_TRACE (describeNotes (notes, rate));

    int extraNotes = 0, missed = 0;
    std::map<std::string, std::vector<double>> latencyByRange;
    for (size_t i = 0; i < played.size(); ++i)
    {
        const auto& p = played[i];
        // Pluck i owns the emitted notes starting from its own onset up to the next pluck's onset;
        // the last pluck's window runs to the end of the signal.
        const long windowEnd = i + 1 < played.size() ? played[i + 1].onset : (long) signal.size();
        const EmittedNote* hit = nullptr;
        for (const auto& n : notes)
        {
            if (n.onEnd < p.onset || n.onEnd >= windowEnd)
                continue;
            // Only the first note of the right pitch in the window is the hit; every other note
            // there, including later notes of the same pitch, counts as extra.
            if (n.pitch == p.pitch && hit == nullptr)
                hit = &n;
            else
                ++extraNotes;
        }
        if (hit == nullptr)
        {
            ++missed;
            std::cout << "[ " << recogniserName (polyphony) << " " << rate << " Hz / " << block << ": pluck " << p.pitch
                      << " missed ]\n";
            continue;
        }
        // Samples to milliseconds, e.g. onEnd 2400 samples after the onset at 48000 Hz gives 50
        // ms.
        const double latencyMs = (hit->onEnd - p.onset) * 1000.0 / rate;
        // Pitches below 52 fall in E2-D3, those below 67 in E3-F#4, and the rest in G4-E5.
        latencyByRange[p.pitch < 52 ? "E2-D3" : p.pitch < 67 ? "E3-F#4" : "G4-E5"].push_back (latencyMs);
        // The allowance is 100 ms plus one block, e.g. 100 + 1000 × 1024 / 44100 ≈ 123.2 ms for
        // the largest block.
        EXPECT_LE (latencyMs, 100.0 + 1000.0 * block / rate) << "pluck " << p.pitch;
        EXPECT_GE (hit->velocity, 1);
        EXPECT_LE (hit->velocity, 127);
        ASSERT_TRUE (hit->offEnd.has_value()) << "pluck " << p.pitch << " never ends";
        // The note must end after onset + length, where the rendered pluck is released.
        EXPECT_GT (*hit->offEnd, p.onset + p.length) << "pluck " << p.pitch << " ends only after its release";
    }

    std::ostringstream report;
    for (const auto& [range, values] : latencyByRange)
    {
        double sum = 0.0;
        for (double v : values)
            sum += v;
        // Only ranges that got at least one hit are in the map, so values is never empty here.
        report << range << " " << sum / (double) values.size() << " ms  ";
    }
    std::cout << "[ " << recogniserName (polyphony) << " " << rate << " Hz / " << block << ": mean latency " << report.str()
              << "extra notes " << extraNotes << " ]\n";
    EXPECT_LE (extraNotes, 3);

    // With one frame per 1024-sample block the single-note recogniser's onset
    // values, which need three rising frames, can miss a pluck that rises within
    // two: the note then finds no support.
    EXPECT_LE (missed, polyphony == singleNote && block == 1024 ? 1 : 0);
}

// Twelve cases: each recogniser at both rates with blocks of 64, 256 and 1024. The name keeps the
// first four letters of the recogniser's name, e.g. poly_48000_256 or sing_44100_1024.
INSTANTIATE_TEST_SUITE_P (RecognisersRatesAndBlocks, GuitarEndToEnd,
                          ::testing::Values (GuitarCase { polyphonic, 44100, 64 }, GuitarCase { polyphonic, 44100, 256 },
                                             GuitarCase { polyphonic, 44100, 1024 }, GuitarCase { polyphonic, 48000, 64 },
                                             GuitarCase { polyphonic, 48000, 256 }, GuitarCase { polyphonic, 48000, 1024 },
                                             GuitarCase { singleNote, 44100, 64 }, GuitarCase { singleNote, 44100, 256 },
                                             GuitarCase { singleNote, 44100, 1024 }, GuitarCase { singleNote, 48000, 64 },
                                             GuitarCase { singleNote, 48000, 256 }, GuitarCase { singleNote, 48000, 1024 }),
                          [] (const auto& info) {
                              return recogniserName (info.param.polyphony).substr (0, 4) + "_" + std::to_string (info.param.rate)
                                     + "_" + std::to_string (info.param.block);
                          });

namespace
{
// One chord: its name for output, a root note, semitone offsets from that root, and the bounds the
// polyphonic recogniser must meet.
struct ChordCase
{
    const char* name;
    int root;
    std::vector<int> offsets;
    int atLeastFound; // of the polyphonic recogniser, from its first faithful build
    int atMostExtra;
};
} // namespace

TEST (GuitarEndToEnd, ChordsStruckTogether)
{
    const int rate = 48000;
    // Each shape is played on roots 40, 52 and 64, and each row has its own bounds.
    const ChordCase chords[] = {
        { "major third", 40, { 0, 4 }, 2, 2 }, { "fourth", 40, { 0, 5 }, 2, 0 },
        { "major triad", 40, { 0, 4, 7 }, 2, 0 }, { "minor triad", 40, { 0, 3, 7 }, 3, 0 },
        { "major third", 52, { 0, 4 }, 2, 0 }, { "fourth", 52, { 0, 5 }, 2, 0 },
        { "major triad", 52, { 0, 4, 7 }, 3, 1 }, { "minor triad", 52, { 0, 3, 7 }, 2, 0 },
        { "major third", 64, { 0, 4 }, 2, 0 }, { "fourth", 64, { 0, 5 }, 2, 0 },
        { "major triad", 64, { 0, 4, 7 }, 3, 1 }, { "minor triad", 64, { 0, 3, 7 }, 3, 0 },
    };
    for (const auto& c : chords)
    {
        std::vector<float> signal;
        {
            PluckedString string;
            string.sampleRate = rate;
            string.decaySeconds = 1.5;
            double peak = 0.4;
            for (int offset : c.offsets)
            {
                // Builds the chord the same way strike does: all notes at 0.2 s for one second,
                // each 0.9 times softer than the one before.
                string.addNote (signal, c.root + offset, peak, rate / 5, rate, rate / 4);
                peak *= 0.9;
            }
        }

        auto poly = makeGuitarEngine (polyphonic);
        const auto notes = recogniseWith (*poly, signal, rate, 256);
        int found = 0, extra = 0;
        for (int offset : c.offsets)
        {
            bool hit = false;
            for (const auto& n : notes)
                hit = hit || (n.pitch == c.root + offset && n.onEnd >= rate / 5 && n.onEnd - rate / 5 <= rate / 10);
            found += hit ? 1 : 0;
        }
        // Extra counts every emitted note whose pitch is outside the chord, whenever it starts.
        for (const auto& n : notes)
        {
            bool inChord = false;
            for (int offset : c.offsets)
                inChord = inChord || n.pitch == c.root + offset;
            extra += inChord ? 0 : 1;
        }
        std::cout << "[ polyphonic, " << c.name << " on " << c.root << ": " << found << " of " << c.offsets.size()
                  << " found within 100 ms, " << extra << " other note-ons ]\n";
        EXPECT_GE (found, c.atLeastFound) << c.name << " on " << c.root << "\n" << describeNotes (notes, rate);
        EXPECT_LE (extra, c.atMostExtra) << c.name << " on " << c.root << "\n" << describeNotes (notes, rate);

        auto mono = makeGuitarEngine (singleNote);
        const auto single = recogniseWith (*mono, signal, rate, 256);
        // On the same chord, the single-note recogniser must never have two notes sounding at
        // once.
        EXPECT_LE (mostAtOnce (single), 1) << c.name << " on " << c.root << ": one note at a time\n" << describeNotes (single, rate);
    }
}

TEST (GuitarEndToEnd, SilenceDcAndQuietNoiseGiveNoNotes)
{
    for (int polyphony : { polyphonic, singleNote })
        for (int rate : { 44100, 48000 })
        {
            // Each test signal is one and a half seconds long.
            const size_t length = (size_t) rate * 3 / 2;
            std::vector<float> silence (length, 0.0f);
            std::vector<float> dc (length, 0.25f);
            std::vector<float> noise (length);
            // A fixed seed gives the same noise in every run.
            std::mt19937 generator (11);
            std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
            const float rms60 = 0.001f; // -60 dBFS
            for (auto& v : noise)
                v = uniform (generator) * rms60 * std::sqrt (3.0f);

            for (const auto* signal : { &silence, &dc, &noise })
            {
                auto engine = makeGuitarEngine (polyphony);
                const auto notes = recogniseWith (*engine, *signal, rate, 256);
                // Picks the trace label by comparing the signal's address with the three vectors.
                const char* name = signal == &silence ? "silence" : signal == &dc ? "DC" : "noise";
                SCOPED_TRACE (recogniserName (polyphony) + " " + std::to_string (rate) + " Hz, " + name + "\n"
                              + describeNotes (notes, rate));
                // The single-note recogniser has no onset gate: white noise at -60 dBFS
                // (twice the input gain) lies at the guitar gate, and a frame whose
                // strongest candidate passes it may start one quiet note.
                if (signal == &noise && polyphony == singleNote)
                {
                    EXPECT_LE (notes.size(), 1u);
                    for (const auto& n : notes)
                        EXPECT_LE (n.velocity, 20);
                }
                else
                {
                    EXPECT_TRUE (notes.empty());
                }
            }

            // 6 dB lower, the noise stays below the gate for both.
            for (auto& v : noise)
                v *= 0.5f;
            // The halved noise is about -66 dBFS, and here both recognisers must stay silent.
            auto engine = makeGuitarEngine (polyphony);
            EXPECT_TRUE (recogniseWith (*engine, noise, rate, 256).empty()) << recogniserName (polyphony) << " " << rate;
        }
}

namespace
{
// Counts for one clip: notes in the truth file, notes emitted, and the pairs matched.
struct ClipScore
{
    int truth = 0, found = 0, matched = 0;
};

/** score_bass.py's matching: same pitch, onset from the truth's up to 100 ms
    late, each truth and each found note used once, nearest first. */
ClipScore scoreClip (const std::vector<TruthNote>& truth, const std::vector<EmittedNote>& notes, int rate)
{
    struct Pair
    {
        double distance;
        size_t t, n;
    };
    std::vector<Pair> pairs;
    for (size_t t = 0; t < truth.size(); ++t)
        for (size_t n = 0; n < notes.size(); ++n)
        {
            // The distance is in seconds: the emitted onset sample over the rate, minus the truth
            // onset. It is never negative, because notes early of the truth are rejected.
            const double d = (double) notes[n].onEnd / rate - truth[t].onset;
            if (notes[n].pitch == truth[t].pitch && d >= 0.0 && d <= 0.1)
                pairs.push_back ({ d, t, n });
        }
    // Pairs are taken greedily in ascending distance, and a pair is matched only if neither its
    // truth note nor its emitted note is already used.
    std::sort (pairs.begin(), pairs.end(), [] (const Pair& a, const Pair& b) { return a.distance < b.distance; });
    std::vector<bool> usedTruth (truth.size()), usedNote (notes.size());
    ClipScore score { (int) truth.size(), (int) notes.size(), 0 };
    for (const auto& p : pairs)
        if (! usedTruth[p.t] && ! usedNote[p.n])
        {
            usedTruth[p.t] = usedNote[p.n] = true;
            ++score.matched;
        }
    return score;
}
} // namespace

TEST (GuitarEndToEnd, RenderedGuitarClips)
{
    struct Case
    {
        const char* clip;
        int polyphony;
        int atMostExtra;       // single-note lines: every truth note must be found
        double leastPrecision; // chord clips, polyphonic: the first faithful build's figures as floors
        double leastRecall;
    };
    // An atMostExtra of -1 selects the precision and recall floors instead of the every-note
    // check.
    const Case cases[] = {
        { "guitar_line_nylon_44k", polyphonic, 3, 0, 0 },  { "guitar_line_nylon_44k", singleNote, 0, 0, 0 },
        { "guitar_line_steel_48k", polyphonic, 3, 0, 0 },  { "guitar_line_steel_48k", singleNote, 5, 0, 0 },
        { "guitar_line_jazz_44k", polyphonic, 0, 0, 0 },   { "guitar_line_jazz_44k", singleNote, 1, 0, 0 },
        { "guitar_line_clean_48k", polyphonic, 1, 0, 0 },  { "guitar_line_clean_48k", singleNote, 0, 0, 0 },
        { "guitar_intervals_steel_44k", polyphonic, -1, 0.71, 0.999 },
        { "guitar_chords_clean_48k", polyphonic, -1, 0.74, 0.999 },
    };
    for (const auto& c : cases)
    {
        int rate = 0;
        const auto signal = readWav (clipPath (std::string (c.clip) + ".wav"), rate);
        ASSERT_FALSE (signal.empty()) << c.clip;
        const auto truth = readTruth (clipPath (std::string (c.clip) + ".csv"));
        ASSERT_FALSE (truth.empty()) << c.clip;

        auto engine = makeGuitarEngine (c.polyphony);
        const auto notes = recogniseWith (*engine, signal, rate, 256);
        const auto score = scoreClip (truth, notes, rate);
        // Precision is 0 when nothing is emitted. Recall can divide by truth.size() because it was
        // asserted to be non-empty.
        const double precision = score.found > 0 ? (double) score.matched / score.found : 0.0;
        const double recall = (double) score.matched / score.truth;
        std::cout << "[ " << c.clip << ", " << recogniserName (c.polyphony) << ": " << score.matched << " of " << score.truth
                  << " found, " << score.found << " notes, precision " << precision << " recall " << recall << " ]\n";
        SCOPED_TRACE (std::string (c.clip) + ", " + recogniserName (c.polyphony) + "\n" + describeNotes (notes, rate));
        if (c.atMostExtra >= 0)
        {
            EXPECT_EQ (score.matched, score.truth) << "every note within 100 ms";
            EXPECT_LE (score.found - score.matched, c.atMostExtra);
        }
        else
        {
            EXPECT_GE (precision, c.leastPrecision);
            EXPECT_GE (recall, c.leastRecall);
        }
    }
}

TEST (GuitarEndToEnd, SteadyStateBlocksThroughTheEngineAllocateNothing)
{
    for (int polyphony : { polyphonic, singleNote })
    {
        const int rate = 48000, block = 256;
        // Two chords, three notes and then four, one after the other, give the engine a change of
        // notes to process.
        auto signal = strike (rate, { 45, 52, 57 });
        const auto more = strike (rate, { 50, 57, 62, 66 });
        signal.insert (signal.end(), more.begin(), more.end());

        auto engine = makeGuitarEngine (polyphony);
        engine->prepareToPlay (rate, block);
        juce::AudioBuffer<float> in (1, block), out (2, block);
        juce::MidiBuffer midiIn, midiOut;
        // Output MIDI capacity is reserved before any block runs, ahead of counting.
        midiOut.ensureSize (VorlanFrame::midiCapacityBytes);
        int blocks = 0;
        std::unique_ptr<AllocationCounter> counter;
        for (size_t pos = 0; pos + block <= signal.size(); pos += block, ++blocks)
        {
            // The counter is made at block 40 (10240 samples, about 0.21 s at 48000 Hz), so it
            // leaves out the first blocks' warm-up.
            if (blocks == 40)
                counter = std::make_unique<AllocationCounter>();
            in.copyFrom (0, 0, signal.data() + pos, block);
            midiOut.clear();
            engine->processTop (in, out, midiIn, &midiOut);
        }
        // Fails if the signal was too short to reach block 40.
        ASSERT_NE (counter, nullptr);
        EXPECT_EQ (counter->allocations(), 0u) << recogniserName (polyphony);
        engine->releaseResources();
    }
}
} // namespace corvane::test
