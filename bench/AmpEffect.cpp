// Each amplifier kind at 48 kHz in blocks of 256, without and with 2x
// oversampling, on a 110 Hz sine of 0.25 at each program's drive and on a
// plucked note. Budgets on one core, as a share of the 5.33 ms block:
// "Tube Amp" 8 % (None) and 15 % (x2), "Solid State Amp" 4 % and 8 %,
// "Venno Amp" 1 % and 2 %.
#include "BenchSignals.h"
#include "Effects/AmpEffect.h"
#include "Engine/Dsp/FastMathTables.h"
#include "Engine/Player/VorlanFrame.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int rate = 48000;
constexpr int blockSize = 256;

// Arguments: kind, oversampling (0 or 1), program (0..2, or 3 for the plucked note at program 1).
void amplifier (benchmark::State& state)
{
    corvane::initFastMathTables();
    corvane::AmpEffect::Ptr amp = new corvane::AmpEffect ((int) state.range (0));
    amp->setParameter (4, (float) state.range (1));
    const int program = (int) state.range (2);
    amp->setCurrentProgram (program == 3 ? 1 : program);
    const auto signal = program == 3 ? corvane::bench::pluckedNote (rate) : corvane::bench::sineWave (0.25, 110.0, rate);

    corvane::VorlanFrame frame;
    juce::AudioBuffer<float> buffer (2, blockSize);
    size_t position = 0;

    for (auto _ : state)
    {
        buffer.copyFrom (0, 0, signal.data() + position, blockSize);
        amp->processBlock (buffer, buffer, rate, frame);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        position = (position + blockSize) % (signal.size() - blockSize);
    }
}
} // namespace

BENCHMARK (amplifier)->ArgsProduct ({ { 0, 1, 2 }, { 0, 1 }, { 0, 1, 2, 3 } })->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
