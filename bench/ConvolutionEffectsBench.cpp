// The convolution cabinet and reverb at 48 kHz in 256-sample stereo blocks,
// prepared as a module slot prepares them. Budgets on one core, as a share of
// the 5.33 ms block ("blockShare%"): "Cabinet 1" at most 1 %, the reverb with
// the default word and with room size 255 at most 3 % on the audio thread.
// The worker's job per tail block for the same impulse lengths (21177 and
// 142107 samples at 48 kHz) is ConvolutionBench's workerJobPerTailBlock.
// Also reported, without budget: generating a room-255 impulse on the message
// thread.
#include "Effects/Convolution/ConvolverEffect.h"
#include "Effects/Convolution/ReverbEffect.h"
#include "Engine/Player/VorlanFrame.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
using namespace corvane;

constexpr int blockSize = 256;
constexpr int sampleRate = 48000;

void runBlocks (benchmark::State& state, VSTHostProcessor& effect)
{
    std::mt19937 random (1);
    std::uniform_real_distribution<float> value (-0.5f, 0.5f);
    juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            in.setSample (ch, i, value (random));
    VorlanFrame frame;
    for (auto _ : state)
    {
        effect.processBlock (in, out, sampleRate, frame);
        benchmark::DoNotOptimize (out.getReadPointer (0));
    }
    state.counters["blockShare%"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate / 100.0,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void cabinetBlock (benchmark::State& state)
{
    juce::ReferenceCountedObjectPtr<ConvolverEffect> cabinet (
        new ConvolverEffect (CabinetSeeds[0].name, CabinetKind::cabinet, CabinetSeeds[0].seed, false, sampleRate, blockSize));
    runBlocks (state, *cabinet);
}
BENCHMARK (cabinetBlock);

void reverbBlock (benchmark::State& state)
{
    const auto word = reverbWord::withByte (reverbWord::defaultWord, reverbWord::roomSizeByte, (int) state.range (0));
    juce::ReferenceCountedObjectPtr<ReverbEffect> reverb (new ReverbEffect (word, 0.5f, sampleRate, blockSize));
    runBlocks (state, *reverb);
}
BENCHMARK (reverbBlock)->Arg (38)->Arg (255)->ArgName ("room");

void generateRoom255 (benchmark::State& state)
{
    const auto word = reverbWord::withByte (reverbWord::defaultWord, reverbWord::roomSizeByte, 255);
    juce::AudioBuffer<float> impulse;
    for (auto _ : state)
    {
        ReverbEffect::generateImpulse (word, impulse);
        benchmark::DoNotOptimize (impulse.getReadPointer (0));
    }
}
BENCHMARK (generateRoom255)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
