// One block of a Lua MIDI machine with 11 sounding notes (one struck again
// every block), for two factory-style scripts: "Auto Vibrato" bends every
// note from OnFrame, "Channel Split" answers every note event from OnNote.
// The budget is 1 % of a 256-sample block at 48 kHz (5.33 ms), i.e. 53 us.
#include "MidiProcessors/Lua/LuaMidiProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace corvane;

void runScript (benchmark::State& state, const char* name)
{
    const juce::File folder (CORVANE_LUA_FIXTURES);
    juce::String error;
    auto machine = LuaMidiProcessor::createFromFile (folder.getChildFile (juce::String (name) + ".lua"), folder, error);
    if (machine == nullptr)
    {
        state.SkipWithError (("script did not load: " + error).toRawUTF8());
        return;
    }

    VorlanFrame frame;
    frame.frameDuration = 256.0f / 48000.0f * 1000.0f;
    for (int i = 0; i < 11; ++i)
        frame.addNote (1, 30 + 3 * i, 80.0f, false);
    juce::AudioBuffer<float> noAudio;
    int block = 0;
    for (auto _ : state)
    {
        const int pitch = 30 + 3 * (block % 11);
        frame.removeNote (1, pitch, nullptr);
        frame.addNote (1, pitch, 80.0f, false);
        frame.ageNotes();
        machine->process (noAudio, frame);
        benchmark::DoNotOptimize (machine->getOutput().notes.data());
        ++block;
    }
}

void autoVibratoBlock (benchmark::State& state) { runScript (state, "Auto Vibrato"); }
BENCHMARK (autoVibratoBlock);

void channelSplitBlock (benchmark::State& state) { runScript (state, "Channel Split"); }
BENCHMARK (channelSplitBlock);
} // namespace

BENCHMARK_MAIN();
