// The piano and electric-piano models with 32 voices sounding, rendered in
// 256-sample blocks at 48 kHz. Budget: 5 % of the 5.33 ms block (267 us) for
// each model on one core. Making both sample tables, which happens once off
// the audio thread: at most 0.3 s.
#include "Instruments/EPianoSampleTable.h"
#include "Instruments/PianoSampleTable.h"
#include "Instruments/mdaEPiano.h"
#include "Instruments/mdaPiano.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace corvane;

template <typename Model>
void thirtyTwoVoices (benchmark::State& state)
{
    ProgramTable programs = Model::makePrograms();
    programs.setValue (0, 0, 1.0f); // the longest decay
    programs.setValue (0, 8, 1.0f); // 32 voices
    Model model (programs);
    model.setRate (48000.0f);

    juce::MidiBuffer chord, none;
    for (int note = 0; note < 32; ++note)
        chord.addEvent (juce::MidiMessage::noteOn (1, 36 + 2 * note, (juce::uint8) 100), 0);

    std::vector<float> left (256), right (256);
    model.renderBlock (left.data(), right.data(), 256, chord);

    for (auto _ : state)
    {
        // Voices that have faded are struck again, so that all 32 always sound.
        model.renderBlock (left.data(), right.data(), 256, model.getActiveVoices() < 32 ? chord : none);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    state.counters["voices"] = model.getActiveVoices();
}

void pianoThirtyTwoVoices (benchmark::State& state) { thirtyTwoVoices<mdaPiano> (state); }
void ePianoThirtyTwoVoices (benchmark::State& state) { thirtyTwoVoices<mdaEPiano> (state); }

void makingBothTables (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto piano = PianoSampleTable::generate();
        auto electric = EPianoSampleTable::generate();
        EPianoSampleTable::prepareLoops (electric, std::span (EPianoSampleTable::records).first (EPianoSampleTable::numPreparedRecords));
        benchmark::DoNotOptimize (piano.data());
        benchmark::DoNotOptimize (electric.data());
    }
}
} // namespace

BENCHMARK (pianoThirtyTwoVoices)->Unit (benchmark::kMicrosecond);
BENCHMARK (ePianoThirtyTwoVoices)->Unit (benchmark::kMicrosecond);
BENCHMARK (makingBothTables)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
