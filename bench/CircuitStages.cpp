// The amplifier's circuit stages on one oversampled block: 256 samples at
// 48 kHz become 512 at 96 kHz. Budgets on one core, as a share of the 5.33 ms
// block: triode 12 % (640 us), class-A 6 % (320 us), tone stack (256 samples
// at the device rate) 0.5 % (27 us).
#include "Effects/Circuits/ToneStackCoefficients.h"
#include "Effects/Circuits/TransistorClassAFilter.h"
#include "Effects/Circuits/Triode2Filter.h"
#include "Engine/Dsp/FastMathTables.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr int innerRate = 96000;
constexpr int blockSamples = 512;

/** A 110 Hz sine cut into consecutive blocks, so every block sees a new phase. */
template <typename Stage>
void runStage (benchmark::State& state)
{
    corvane::initFastMathTables();
    const double amplitude = (double) state.range (0) / 10.0;
    std::vector<double> sine ((size_t) innerRate);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = amplitude * std::sin (2.0 * std::numbers::pi * 110.0 * (double) i / innerRate);

    Stage stage;
    stage.setSampleRate (innerRate);
    std::vector<double> out (blockSamples);
    size_t position = 0;

    for (auto _ : state)
    {
        stage.process (sine.data() + position, out.data(), blockSamples);
        benchmark::DoNotOptimize (out.data());
        position = (position + blockSamples) % (sine.size() - blockSamples);
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * blockSamples);
}

void toneStack (benchmark::State& state)
{
    corvane::ToneStackCoefficients stack;
    stack.setSampleRate (48000);
    std::vector<float> block (256), out (256);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.5f * (float) std::sin (2.0 * std::numbers::pi * 110.0 * (double) i / 48000.0);

    for (auto _ : state)
    {
        stack.process (block.data(), out.data(), (int) block.size());
        benchmark::DoNotOptimize (out.data());
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) block.size());
}
} // namespace

// Arguments: input amplitude in tenths of a volt (0.5 V and 5 V).
BENCHMARK_TEMPLATE (runStage, corvane::Triode2Filter)->Arg (5)->Arg (50)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (runStage, corvane::TransistorClassAFilter)->Arg (5)->Arg (50)->Unit (benchmark::kMicrosecond);
BENCHMARK (toneStack)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
