// The SFZ sampler's voices on looped stereo samples at 48 kHz, 256-sample
// blocks: the block budget is 5.33 ms, and 32 voices should stay under 5 %,
// 128 voices under 20 % of it on one core.

#include "Engine/Player/VorlanFrame.h"
#include "Instruments/Sfz/SFZSamplerSynth.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// Writes a one-second, 44.1 kHz stereo sine WAV with loop metadata and a one-region SFZ file into
// a temporary folder. The destructor deletes that folder.
struct LoopedInstrument
{
    LoopedInstrument()
    {
        folder.createDirectory();
        juce::AudioBuffer<float> audio (2, 44100);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (c, i, 0.3f * (float) std::sin (0.05 * i + c));
        juce::StringPairArray meta;
        meta.set ("NumSampleLoops", "1");
        // The loop runs from 1000 to 43000, inside the 44100 samples, so held voices keep looping
        // instead of running out after one second.
        meta.set ("Loop0Start", "1000");
        meta.set ("Loop0End", "43000");
        auto file = folder.getChildFile ("loop.wav");
        juce::WavAudioFormat wav;
        // The writer takes over the stream released here.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 44100, 2, 16, meta, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        // Destroying the writer finishes the WAV file before the SFZ that names it is loaded.
        writer.reset();
        // One region covers keys 0 to 127, so every note plays the same sample.
        folder.getChildFile ("loop.sfz").replaceWithText ("<region> sample=loop.wav lokey=0 hikey=127 pitch_keycenter=60 ampeg_release=1\n");
        formats.registerBasicFormats();
    }
    ~LoopedInstrument() { folder.deleteRecursively(); }

    // createTempFile gives a unique name. The constructor then creates it as a directory.
    juce::File folder { juce::File::createTempFile ("sfzbench") };
    juce::AudioFormatManager formats;
};

void SfzVoices (benchmark::State& state)
{
    LoopedInstrument instrument;
    corvane::SFZSamplerSynth module (instrument.folder.getChildFile ("loop.sfz"), instrument.formats);
    module.prepare (48000, 256);
    const int voices = (int) state.range (0);
    for (int v = 0; v < voices; ++v)
        module.getSynth().noteOn (1 + v / 64, 20 + v % 64, 0.8f);

    corvane::VorlanFrame frame;
    juce::AudioBuffer<float> block (2, 256);
    for (auto _ : state)
    {
        module.process (block, frame);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    // kIsRate divides by elapsed time and kInvert flips the result, giving the time per block as a
    // percentage of 5.333 ms. For example, 266.7 us per block reports 5.
    state.counters["block_budget_pct"] = benchmark::Counter (
        (double) state.iterations() * (256.0 / 48000.0) / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (SfzVoices)->Arg (32)->Arg (128)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
