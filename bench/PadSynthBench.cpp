// The pad synthesiser at 48 kHz in 256-sample blocks: 8 voices (budget 10 %
// of the 5.33 ms block) and 32 held plus 32 releasing (budget 35 %); and the
// bank generation, one note and the whole bank (measured, at most 5 s).
#include "Instruments/Nimbrel2Synth.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace corvane;

PadSampleBank::Ptr padBank()
{
    static const PadSampleBank::Ptr bank = Nimbrel2Synth::generatePadBank();
    return bank;
}

void padVoices (benchmark::State& state)
{
    juce::ReferenceCountedObjectPtr<Nimbrel2Synth> synth = new Nimbrel2Synth();
    synth->setSampleBank (0, padBank());
    const int held = (int) state.range (0), releasing = (int) state.range (1);
    VorlanFrame frame;
    frame.frameDuration = 256000.0f / 48000.0f;
    juce::AudioBuffer<float> in (2, 256), out (2, 256);
    in.clear();

    auto block = [&] {
        synth->processBlock (in, out, 48000, frame);
        frame.ageNotes();
    };

    // The releasing notes first, released just before the measurement.
    for (int i = 0; i < releasing; ++i)
        frame.addNote (1, 30 + i, 100.0f, false);
    block();
    frame.clearNotes();
    for (int i = 0; i < held; ++i)
        frame.addNote (1, 40 + i, 100.0f, false);
    block();

    for (auto _ : state)
    {
        block();
        benchmark::DoNotOptimize (out.getReadPointer (0)[255]);
    }
}
BENCHMARK (padVoices)->Args ({ 8, 0 })->Unit (benchmark::kMicrosecond);
// The releasing voices fade within 0.1 s (18 blocks): measure while they sound.
BENCHMARK (padVoices)->Args ({ 32, 32 })->Iterations (15)->Unit (benchmark::kMicrosecond);

void bankOneNote (benchmark::State& state)
{
    for (auto _ : state)
    {
        PadSampleBank bank;
        const double f0 = 110.0;
        for (int j = 1; j <= 500; ++j)
            bank.addHarmonic (j * f0, (double) ((1.0f / (float) j) / 1000.0f), 6.0);
        bank.normalizeSpectrum();
        benchmark::DoNotOptimize (bank.generateNoteSound (45).get());
    }
}
BENCHMARK (bankOneNote)->Unit (benchmark::kMillisecond);

void wholeBank (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (Nimbrel2Synth::generatePadBank().get());
}
BENCHMARK (wholeBank)->Unit (benchmark::kMillisecond)->Iterations (1);
} // namespace

BENCHMARK_MAIN();
