// Cost of one hand-over through the queues as the audio thread sees it: a push and a
// pop on one thread (no contention), for the element kinds the program uses.
#include "Engine/Realtime/LockFreeQueue.h"
#include "Engine/Realtime/QueueCapacities.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using namespace corvane;

void midiNoteOnPushPop (benchmark::State& state)
{
    // The queue is created on the heap rather than in the benchmark's stack frame.
    auto queue = std::make_unique<LockFreeQueue<juce::MidiMessage, QueueCapacities::midiInput>>();
    const auto noteOn = juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100);
    InlineMidiMessage out;
    for (auto _ : state)
    {
        // Each push is followed by a pop, so the queue holds at most one element and the timing is
        // of the plain, uncontended hand-over.
        queue->pushDroppingOldest (noteOn);
        benchmark::DoNotOptimize (queue->pop (out));
    }
}
BENCHMARK (midiNoteOnPushPop);

void midiSysexPushPop (benchmark::State& state)
{
    auto queue = std::make_unique<LockFreeQueue<juce::MidiMessage, QueueCapacities::midiInput>>();
    // Builds a sysex of exactly InlineMidiMessage::maxBytes bytes, opening with 0xf0, closing with
    // 0xf7 and zero in between. This is the longest message the inline type holds.
    std::uint8_t bytes[InlineMidiMessage::maxBytes] {};
    bytes[0] = 0xf0;
    bytes[InlineMidiMessage::maxBytes - 1] = 0xf7;
    const juce::MidiMessage sysex (bytes, InlineMidiMessage::maxBytes, 0.0);
    InlineMidiMessage out;
    for (auto _ : state)
    {
        queue->pushDroppingOldest (sysex);
        benchmark::DoNotOptimize (queue->pop (out));
    }
}
BENCHMARK (midiSysexPushPop);

void fullQueueDropOldest (benchmark::State& state)
{
    auto queue = std::make_unique<LockFreeQueue<std::int64_t, QueueCapacities::playerValues>>();
    std::int64_t value = 0;
    // Pushes rising values until push no longer returns 1. From then on, every timed
    // pushDroppingOldest meets a full queue and has to discard its oldest element.
    while (queue->push (value) == 1)
        ++value;
    for (auto _ : state)
        benchmark::DoNotOptimize (queue->pushDroppingOldest (++value));
}
BENCHMARK (fullQueueDropOldest);

void textPushPop (benchmark::State& state)
{
    auto queue = std::make_unique<LockFreeQueue<juce::String, QueueCapacities::scriptOutput>>();
    const juce::String line ("a line of script output");
    juce::String out;
    for (auto _ : state)
    {
        queue->pushDroppingOldest (line);
        benchmark::DoNotOptimize (queue->pop (out));
    }
}
BENCHMARK (textPushPop);
} // namespace

BENCHMARK_MAIN();
