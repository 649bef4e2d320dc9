// Cost of the two-stage convolution of one channel fed 256-sample blocks at
// 48 kHz, for a built-in cabinet (528 samples), the default reverb (21177) and
// a room-size-255 reverb (142107), each as resampled to 48 kHz. The head block
// is 2048 (a module prepared at the largest block) or 256.
//
// Budgets on one core, as a share of the 5.33 ms block ("blockShare%"): the
// audio thread's side at most 0.5 %, 1.5 % and 1.5 %; the worker's job per
// tail block at most 64 % of one block (2 % of the 170.7 ms it has).
#include "Effects/Convolution/TwoStageFFTConvolver.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using namespace corvane;

constexpr int blockSize = 256;
constexpr double blockSeconds = blockSize / 48000.0;

/** The audio thread's side alone: the tail job is measured separately. */
class AudioSide final : public Convolve::TwoStageFFTConvolver
{
public:
    void runTailJob() noexcept { doBackgroundProcessing(); }

protected:
    void startBackgroundProcessing() noexcept override {}
};

std::vector<float> decayingNoise (std::size_t length)
{
    std::mt19937 random (1);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    std::vector<float> out (length);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = value (random) * (float) std::exp (-3.0 * (double) i / (double) length);
    return out;
}

void setBlockShare (benchmark::State& state)
{
    state.counters["blockShare%"] = benchmark::Counter ((double) state.iterations() * blockSeconds / 100.0,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void audioThreadPerBlock (benchmark::State& state)
{
    const auto impulse = decayingNoise ((std::size_t) state.range (0));
    AudioSide convolver;
    convolver.init ((std::size_t) state.range (1), 8192, impulse.data(), impulse.size());
    const auto input = decayingNoise (blockSize);
    std::vector<float> output (blockSize);
    for (auto _ : state)
    {
        convolver.process (input.data(), output.data(), blockSize);
        benchmark::DoNotOptimize (output.data());
    }
    setBlockShare (state);
}
BENCHMARK (audioThreadPerBlock)->ArgsProduct ({ { 528, 21177, 142107 }, { 2048, 256 } })->ArgNames ({ "impulse", "head" });

void workerJobPerTailBlock (benchmark::State& state)
{
    const auto impulse = decayingNoise ((std::size_t) state.range (0));
    AudioSide convolver;
    convolver.init (2048, 8192, impulse.data(), impulse.size());
    for (auto _ : state)
        convolver.runTailJob();
    setBlockShare (state);
}
BENCHMARK (workerJobPerTailBlock)->Arg (21177)->Arg (142107)->ArgName ("impulse");
} // namespace

BENCHMARK_MAIN();
