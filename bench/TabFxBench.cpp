/*
 * Times two song-media paths: parsing a TabFx song of 5000 events, and decoding 60 seconds of
 * stereo audio from Ogg Vorbis. The song is written once into memory, and each iteration reads it
 * back from that block. The audio is encoded once before timing. Each decode then gets a new bank
 * holding a copy of the encoded bytes and an empty sound of the same length.
 */
#include "Instruments/StereoSound.h"
#include "Song/SampleBankAudio.h"
#include "Song/TabFxFormat.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
using namespace corvane;

juce::MemoryBlock songOfEvents (int count)
{
    Song song;
    Track::Ptr track (new Track());
    for (int i = 0; i < count; ++i)
    {
        TrackEvent e;
        // Events are 125 apart. Every eighth event, starting at i = 0, is kind 1 and has no notes.
        // For example, i = 1 gets notes {1, 1, 90} and {2, 2, 90}.
        e.position = i * 125;
        e.kind = i % 8 == 0 ? 1 : 0;
        if (e.kind == 0)
            e.notes = { TabNote { (std::uint8_t) (i % 4), (std::uint8_t) (i % 12), 90 }, TabNote { (std::uint8_t) (i % 4 + 1), 2, 90 } };
        track->insertEvent (e);
    }
    song.tracks.push_back (track);

    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    TabFxFormat().write (out, song);
    // Flushes so the block holds every written byte before it is returned.
    out.flush();
    return block;
}

void readFiveThousandEvents (benchmark::State& state)
{
    const auto file = songOfEvents (5000);
    for (auto _ : state)
    {
        juce::MemoryInputStream in (file, false);
        auto song = TabFxFormat().read (in);
        benchmark::DoNotOptimize (song.get());
    }
}
BENCHMARK (readFiveThousandEvents)->Unit (benchmark::kMillisecond);

void decodeSixtySecondStereoBank (benchmark::State& state)
{
    // 60 × 44100 = 2,646,000 frames per channel.
    constexpr int frames = 60 * 44100;
    SampleBank source;
    StereoSound::Ptr sound (new StereoSound());
    sound->buffer.setSize (2, frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            sound->buffer.setSample (c, i, 0.4f * (float) std::sin (i * (0.03 + 0.01 * c)));
    sound->numSamples = frames;
    source.addSound (sound);
    encodeOggVorbis (source);

    for (auto _ : state)
    {
        // A fresh bank each time means every decode starts from the same state rather than from
        // the previous iteration's buffer.
        SampleBank bank;
        bank.encodedAudio = source.encodedAudio;
        StereoSound::Ptr target (new StereoSound());
        target->numSamples = frames;
        bank.addSound (target);
        decodeOggVorbis (bank);
        benchmark::DoNotOptimize (target->buffer.getReadPointer (0));
    }
}
BENCHMARK (decodeSixtySecondStereoBank)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
