// The JX10 and DX10 models with all eight voices sounding at 48 kHz. Budget:
// 5 % of the 5.33 ms of a 256-sample block (about 267 us) on one core; 64 and
// 1024 samples are reported as well.
#include "Instruments/DX10.h"
#include "Instruments/JX10.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace corvane;

template <typename Model>
void eightVoices (benchmark::State& state)
{
    ProgramTable programs = Model::makePrograms();
    programs.setValue (0, 1, 0.99f); // DX10: long decay; JX10: tune, harmless
    Model model (programs);
    model.setRate (48000.0f);

    const int n = (int) state.range (0);
    std::vector<float> left ((size_t) n), right ((size_t) n);
    juce::MidiBuffer notes;

    for (int note = 48; note < 56; ++note)
        notes.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

    model.renderBlock (left.data(), right.data(), n, notes);
    const juce::MidiBuffer none;

    for (auto _ : state)
    {
        model.renderBlock (left.data(), right.data(), n, none);
        benchmark::DoNotOptimize (left[(size_t) n - 1]);
    }
}

BENCHMARK_TEMPLATE (eightVoices, JX10)->Arg (64)->Arg (256)->Arg (1024)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (eightVoices, DX10)->Arg (64)->Arg (256)->Arg (1024)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
