// One block of the analysis tools that do work per block: the MIDI monitor
// turning 32 sounding notes and 49 messages into MIDI for its queue, and the
// oscilloscope following a held note and publishing its history. The budget
// is 0.5 % of a 256-sample block at 48 kHz (5.33 ms), i.e. 26.7 us per block.
#include "MidiProcessors/MidiMonitorProcessor.h"
#include "MidiProcessors/OscilloscopeProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
using namespace corvane;

void monitorBlock (benchmark::State& state)
{
    MidiMonitorProcessor monitor;
    VorlanFrame frame;
    frame.frameDuration = 256.0f / 48000.0f * 1000.0f;
    frame.bendRange = 2;
    frame.aftertouch = true;
    for (int i = 0; i < VorlanFrame::maxNotes; ++i)
        frame.addNote (1, 30 + i, 80.0f, false);
    for (int i = 0; i < 49; ++i)
        frame.addMidiEvent (juce::MidiMessage::controllerEvent (1, 7, i));
    juce::AudioBuffer<float> noAudio;
    int block = 0;
    for (auto _ : state)
    {
        for (auto& note : frame.notes)
            note.frames = block % 4 == 0 ? 1 : note.frames + 1;
        monitor.process (noAudio, frame);
        ++block;
    }
}
BENCHMARK (monitorBlock);

void oscilloscopeBlock (benchmark::State& state)
{
    OscilloscopeProcessor scope;
    VorlanFrame frame;
    frame.frameDuration = 256.0f / 48000.0f * 1000.0f;
    frame.addNote (1, 45, 80.0f, false);
    juce::AudioBuffer<float> audio (2, 256);
    for (int i = 0; i < 256; ++i)
        audio.setSample (1, i, std::sin ((float) i * 0.0144f));
    for (auto _ : state)
    {
        scope.process (audio, frame);
        benchmark::DoNotOptimize (scope.getReadPosition());
    }
}
BENCHMARK (oscilloscopeBlock);
} // namespace

BENCHMARK_MAIN();
