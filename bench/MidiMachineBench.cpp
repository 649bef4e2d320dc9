// One block of each built-in MIDI machine on a full frame: 32 sounding notes
// (struck again every fourth block) and 64 controller messages. The budget is
// 0.5 % of a 256-sample block at 48 kHz (5.33 ms), i.e. 26.7 us per block.
#include "Engine/Music/Tuning.h"
#include "MidiProcessors/ArpeggiatorProcessor.h"
#include "MidiProcessors/BasslineMidiProcessor.h"
#include "MidiProcessors/SustainMidiProcessor.h"
#include "MidiProcessors/TransposeMidiProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace corvane;

// Builds the frame that every machine gets. It adds one note per slot up to VorlanFrame::maxNotes,
// on channels 1 and 2 in turn, with pitches counting up from 30. It then adds 64 controller
// messages, alternating controller 7 and controller 64, with values 0 to 63.
VorlanFrame fullFrame()
{
    VorlanFrame frame;
    // The frame duration is in milliseconds: 256 / 48000 * 1000 = 5.333 ms per block.
    frame.frameDuration = 256.0f / 48000.0f * 1000.0f;
    for (int i = 0; i < VorlanFrame::maxNotes; ++i)
        frame.addNote (1 + i % 2, 30 + i, 80.0f, false);
    for (int i = 0; i < 64; ++i)
        frame.addMidiEvent (juce::MidiMessage::controllerEvent (1, i % 2 == 0 ? 7 : 64, i));
    return frame;
}

template <typename Machine>
void runMachine (benchmark::State& state, Machine& machine)
{
    auto frame = fullFrame();
    juce::AudioBuffer<float> noAudio;
    int block = 0;
    for (auto _ : state)
    {
        // Blocks 0, 4, 8 and so on set frames back to 1, so every note looks newly struck. Other
        // blocks age each note by one: block 5 gives 2, block 7 gives 4, and block 8 resets it to
        // 1.
        for (auto& note : frame.notes)
            note.frames = block % 4 == 0 ? 1 : note.frames + 1;
        machine.process (noAudio, frame);
        // Handing the output to DoNotOptimize keeps the compiler from dropping the process call as
        // unused work.
        benchmark::DoNotOptimize (machine.getOutput().notes.data());
        ++block;
    }
}

void transposerBlock (benchmark::State& state)
{
    TransposeMidiProcessor machine;
    machine.setOctaves (1);
    machine.setController (64);
    machine.setRetrigger (true);
    runMachine (state, machine);
}
BENCHMARK (transposerBlock);

void sustainBlock (benchmark::State& state)
{
    SustainMidiProcessor machine;
    runMachine (state, machine);
}
BENCHMARK (sustainBlock);
void basslineBlock (benchmark::State& state)
{
    BasslineMidiProcessor machine (ProductKinds::bass);
    machine.setOnlyBass (false);
    runMachine (state, machine);
}
BENCHMARK (basslineBlock);

void arpeggiatorBlock (benchmark::State& state)
{
    ArpeggiatorProcessor machine;
    machine.setSteps (6);
    machine.setBpm (200);
    runMachine (state, machine);
}
BENCHMARK (arpeggiatorBlock);
} // namespace

BENCHMARK_MAIN();
