// Chorus, delay and flanger at 48 kHz in blocks of 256 on a plucked-like
// note, at their default settings and at Depth and Rate 1. Budgets on one
// core, as a share of the 5.33 ms block: chorus 2 % (107 us), delay 1 %
// (53 us), flanger 1 % (53 us).
#include "BenchSignals.h"
#include "Effects/ChorusEffect.h"
#include "Effects/DelayEffect.h"
#include "Effects/FlangerEffect.h"
#include "Engine/Player/VorlanFrame.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int rate = 48000;
constexpr int blockSize = 256;

/** Arguments: 0 defaults, 1 Depth and Rate at 1 (the chorus's and flanger's first two parameters). */
template <typename Effect>
void modulation (benchmark::State& state)
{
    corvane::VSTHostProcessor::Ptr effect = new Effect();
    if (state.range (0) == 1)
    {
        effect->setParameter (0, 1.0f);
        effect->setParameter (1, 1.0f);
    }
    effect->prepareForRate (rate, blockSize);
    const auto input = corvane::bench::pluckedNote (rate);

    corvane::VorlanFrame frame;
    juce::AudioBuffer<float> buffer (2, blockSize);
    size_t position = 0;

    for (auto _ : state)
    {
        buffer.copyFrom (0, 0, input.data() + position, blockSize);
        buffer.copyFrom (1, 0, input.data() + position, blockSize);
        effect->processBlock (buffer, buffer, rate, frame);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        position = (position + blockSize) % (input.size() - blockSize);
    }
}
} // namespace

BENCHMARK_TEMPLATE (modulation, corvane::ChorusEffect)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (modulation, corvane::DelayEffect)->Arg (0)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (modulation, corvane::FlangerEffect)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
