#include "Instruments/StereoSound.h"
#include "Song/MidiMedia.h"
#include "Song/SamplerTrackRenderer.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <numbers>

namespace
{
using namespace corvane;

SampleBank::Ptr a440Bank()
{
    auto* sound = new StereoSound();
    sound->buffer.setSize (2, 44100);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 44100; ++i)
            sound->buffer.setSample (c, i, (float) (0.5 * std::sin (2.0 * std::numbers::pi * 440.0 * i / 44100.0)));
    sound->numSamples = 44100;
    sound->rootKey = 69;
    sound->highKey = 127;
    sound->loopEnd = 44100;
    SampleBank::Ptr bank (new SampleBank());
    bank->addSound (sound);
    return bank;
}

/** Two chords of five notes at 1 s, the first tied over the second, then one
    long beat: ten voices sound. */
Track::Ptr chordTrack()
{
    Track::Ptr track (new Track());
    for (int at : { 1000, 1050 })
    {
        TrackEvent e;
        e.kind = 0;
        e.position = at;
        for (int s = 0; s < 5; ++s)
        {
            TabNote n { (std::uint8_t) s, (std::uint8_t) (at == 1000 ? 0 : 2) };
            n.velocity = 100;
            n.tieCount = at == 1000 ? 1 : 0;
            e.notes.push_back (n);
        }
        track->events.push_back (e);
    }
    TrackEvent end;
    end.kind = 0;
    end.position = 3600000;
    track->events.push_back (end);
    return track;
}

std::unique_ptr<juce::MemoryBlock> wav (int seconds)
{
    auto block = std::make_unique<juce::MemoryBlock>();
    auto* stream = new juce::MemoryOutputStream (*block, false);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream, 44100.0, 2, 16, {}, 0));
    juce::AudioBuffer<float> noise (2, 44100 * seconds);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (c, i, random.nextFloat() * 0.2f - 0.1f);
    writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples());
    writer.reset();
    return block;
}

// The media's block at 48 kHz, 256 samples (5.33 ms): two sampler tracks with
// ten voices sounding each and two recorded tracks, resampled from 44.1 kHz.
// Budget: 10 % of the block.
void mediaBlock (benchmark::State& state)
{
    MidiMedia::Ptr media (new MidiMedia());
    for (int i = 0; i < 4; ++i)
    {
        auto track = chordTrack();
        if (i < 2)
            track->sampleBank = a440Bank();
        else
            track->audioBlock = wav (30);
        media->addTrack (track);
    }
    media->prepareToPlay (48000, 256);
    media->setLoop (1000, 25000); // every loop strikes the chords again
    juce::AudioBuffer<float> buffer (2, 256);
    media->seek (1000);
    for (int i = 0; i < 40; ++i)
        media->renderBlock (buffer);

    for (auto _ : state)
    {
        media->renderBlock (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}
BENCHMARK (mediaBlock)->Unit (benchmark::kMicrosecond);

// One sampler renderer with ten voices sounding, one 256-sample block at
// 44.1 kHz. Budget: 3 % of a 5.33 ms block.
void samplerRendererBlock (benchmark::State& state)
{
    SamplerTrackRenderer renderer (chordTrack(), a440Bank());
    juce::AudioBuffer<float> buffer (2, 256);
    int position = 1000;
    for (; position < 1100; position += 6)
        renderer.render (buffer, position, true, true, 1.0f);

    for (auto _ : state)
    {
        buffer.clear();
        renderer.render (buffer, position, true, true, 1.0f);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["voices"] = renderer.getSampler().getNumActiveVoices();
}
BENCHMARK (samplerRendererBlock)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
