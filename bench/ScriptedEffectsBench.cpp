// The two built-in scripted effects at 48 kHz, 256-sample blocks (a 5.33 ms
// budget): "Rara Vevevuve RI" with 4 notes and "Zuvu Vaderiduz" with 6 should
// each stay under 10 % of the block on one core; Zuvu with 32 notes is reported.

#include "Effects/Scripted/DeepEQEffect.h"
#include "Effects/Scripted/DeepSustainerEffect.h"
#include "Engine/Player/VorlanFrame.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
template <typename Effect>
void run (benchmark::State& state, Effect& effect, int notes)
{
    effect.prepare (48000, 256);
    corvane::VorlanFrame frame;
    for (int i = 0; i < notes; ++i)
    {
        frame.addNote (1 + i / 16, 36 + (i * 5) % 48, 100.0f, false);
        for (auto& h : frame.notes.back().harmonics)
            h.amplitude = 0.5f;
    }
    juce::AudioBuffer<float> block (2, 256);
    juce::AudioBuffer<float> input (2, 256);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 2; ++c)
            input.setSample (c, i, 0.3f * (float) std::sin (0.03 * i));
    for (auto _ : state)
    {
        block.makeCopyOf (input, true);
        effect.process (block, frame);
        for (auto& note : frame.notes)
            note.frames = 2;
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    state.counters["block_budget_pct"] = benchmark::Counter (
        (double) state.iterations() * (256.0 / 48000.0) / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RaraVevevuve (benchmark::State& state)
{
    corvane::DeepEQEffect effect (20);
    effect.setCurrentProgram (1);
    run (state, effect, (int) state.range (0));
}

void ZuvuVaderiduz (benchmark::State& state)
{
    corvane::DeepSustainerEffect effect (20);
    effect.setCurrentProgram (15);
    run (state, effect, (int) state.range (0));
}
} // namespace

BENCHMARK (RaraVevevuve)->Arg (4)->Unit (benchmark::kMicrosecond);
BENCHMARK (ZuvuVaderiduz)->Arg (6)->Arg (32)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
