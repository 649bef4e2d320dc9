// Both pedal models at 48 kHz in blocks of 256, with 2x oversampling (the
// default) and without, at full drive on a 110 Hz sine of 1.0 (the clippers'
// worst case) and on a plucked note. Budgets on one core, as a share of the
// 5.33 ms block: 5 % with x2 (267 us), 3 % without (160 us).
#include "BenchSignals.h"
#include "Effects/SD1Effect.h"
#include "Engine/Player/VorlanFrame.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int rate = 48000;
constexpr int blockSize = 256;

// Arguments: model, oversampling (0 or 1), signal (0 sine, 1 plucked note).
void pedal (benchmark::State& state)
{
    corvane::VSTHostProcessor::Ptr effect = new corvane::SD1Effect ((int) state.range (0));
    effect->setParameter (0, 1.0f);
    effect->setParameter (2, (float) state.range (1));
    const auto input = state.range (2) == 1 ? corvane::bench::pluckedNote (rate) : corvane::bench::sineWave (1.0, 110.0, rate);

    corvane::VorlanFrame frame;
    juce::AudioBuffer<float> buffer (2, blockSize);
    size_t position = 0;

    for (auto _ : state)
    {
        buffer.copyFrom (0, 0, input.data() + position, blockSize);
        effect->processBlock (buffer, buffer, rate, frame);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        position = (position + blockSize) % (input.size() - blockSize);
    }
}
} // namespace

BENCHMARK (pedal)->ArgsProduct ({ { 0, 1 }, { 0, 1 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
