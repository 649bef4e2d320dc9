#pragma once

// One 256-sample block through an engine and its player, timed block after
// block over a looping input: what the recognition benchmarks share.
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanFrame.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace corvane
{
inline void timePlayerBlocks (benchmark::State& state, VorlanEngine& engine, const std::vector<float>& input, int rate, int block)
{
    engine.prepareToPlay (rate, block);
    juce::AudioBuffer<float> in (1, block), out (2, block);
    juce::MidiBuffer midiIn, midiOut;
    midiOut.ensureSize (VorlanFrame::midiCapacityBytes);
    size_t position = 0;
    for (auto _ : state)
    {
        in.copyFrom (0, 0, input.data() + position, block);
        midiOut.clear();
        engine.processTop (in, out, midiIn, &midiOut);
        benchmark::DoNotOptimize (out.getReadPointer (0));
        position = (position + (size_t) block + (size_t) block <= input.size()) ? position + (size_t) block : 0;
    }
    // A 256-sample block lasts 5.33 ms at 48 kHz: the real-time budget.
    state.counters["cpu_s_per_audio_s"] = benchmark::Counter ((double) state.iterations() * block / rate,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace corvane
