/*
 * Checks that tool-slot modules watch a player without changing what it produces. A reference
 * engine with no tool is rendered first, and every registered tool must then match its audio bit
 * for bit and its MIDI exactly. Further tests check that the MIDI monitor receives exactly the
 * MIDI the output sends, that the oscilloscope history tracks the master output, and that no tool
 * allocates once running.
 */
#include "Engine/EngineStubs.h"
#include "Engine/Music/Tuning.h"
#include "Engine/Processors/BuiltInModuleRegistry.h"
#include "Engine/Processors/ModuleSlot.h"
#include "Engine/RenderHarness.h"
#include "MidiProcessors/MidiMonitorProcessor.h"
#include "MidiProcessors/MidiProcessorModules.h"
#include "MidiProcessors/OscilloscopeProcessor.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace corvane
{
using namespace corvane::test;

namespace
{
constexpr int rate = 44100;
constexpr int blockSize = 256;

// Registry names passed to create after registerMidiProcessorModules has filled the registry.
const char* const toolNames[] = { "MIDI Monitor", "Poly Tuner", "Chord Wheel", "Waveform",
                                  "Keyboard", "Oscilloscope", "Frequency Response" };

// A mono 55 Hz tone at 0.4 plus a 165 Hz tone at 0.1, so the peak stays at or below 0.5.
juce::AudioBuffer<float> bassLikeInput (int length)
{
    juce::AudioBuffer<float> b (1, length);
    for (int i = 0; i < length; ++i)
        b.setSample (0, i, 0.4f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * i / rate)
                               + 0.1f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 165.0 * i / rate));
    return b;
}

// Positions are in samples. With 256-sample blocks, the events land in blocks 0, 2 (sample 700), 5
// (sample 1300) and 8 (sample 2100), so they span several blocks.
std::vector<TimedMidi> somePlaying()
{
    return { { 0, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90) },
             { 700, juce::MidiMessage::controllerEvent (1, 7, 64) },
             { 1300, juce::MidiMessage::noteOn (2, 45, (juce::uint8) 70) },
             { 2100, juce::MidiMessage::noteOff (1, 40) } };
}

/** An engine whose player sends the dry signal through an amp-slot effect,
    with tool (may be null) in the tool slot. */
VorlanEngine::Ptr engineWithTool (VSTHostProcessor::Ptr tool)
{
    VorlanEngine::Ptr engine (new VorlanEngine (juce::File(), {}));
    auto* player = engine->getPlayer (0);
    player->setVelocityGain (1.0f);
    // The 0.5 gain in the amp slot gives the reference engine an audible effect stage that each
    // tool has to leave untouched.
    player->getSlot (ampSlot).setProcessor (PerSampleEffect::gain (0.5f), 0);
    if (tool != nullptr)
        player->getSlot (toolSlot).setProcessor (tool, 0);
    return engine;
}

// Compares raw bytes with memcmp, so it is bit-exact: 0.0 and -0.0 count as different. Buffers of
// different shape are never equal.
bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace

TEST (ToolsInPlayer, EveryToolLeavesTheOutputBitForBitAsItWas)
{
    BuiltInModuleRegistry registry;
    registerMidiProcessorModules (registry);
    const auto input = bassLikeInput (20 * blockSize);

    auto reference = engineWithTool (nullptr);
    const auto expected = render (*reference, input, somePlaying(), rate, BlockPolicy::fixed (blockSize));
    // Rules out a test that passes trivially because both renders are silent.
    ASSERT_GT (expected.audio.getMagnitude (0, input.getNumSamples()), 0.0f);

    for (const char* name : toolNames)
    {
        SCOPED_TRACE (name);
        auto engine = engineWithTool (registry.create (name, ProductKinds::bass));
        const auto result = render (*engine, input, somePlaying(), rate, BlockPolicy::fixed (blockSize));
        EXPECT_TRUE (sameAudio (result.audio, expected.audio));
        EXPECT_TRUE (sameMidi (result.midi, expected.midi));
    }
}

TEST (ToolsInPlayer, MonitorReceivesTheChainsMidiAsTheOutputSendsIt)
{
    juce::ReferenceCountedObjectPtr<MidiMonitorProcessor> monitor (new MidiMonitorProcessor());
    auto engine = engineWithTool (monitor.get());
    const auto result = render (*engine, bassLikeInput (12 * blockSize), somePlaying(), rate, BlockPolicy::fixed (blockSize));
    // At least six output events are required, so the comparison below covers real traffic.
    ASSERT_GE (result.midi.size(), 6u);

    std::vector<TimedMidi> seen;
    juce::MidiMessage m;
    // The monitor returns messages without timestamps, so both sides set their time to 0 and only
    // order and content are compared.
    while (monitor->popMessage (m))
        seen.push_back ({ 0, m });
    std::vector<TimedMidi> sent;
    for (const auto& e : result.midi)
        sent.push_back ({ 0, e.message });
    EXPECT_TRUE (sameMidi (seen, sent));
}

TEST (ToolsInPlayer, OscilloscopeFollowsTheMasterSignal)
{
    juce::ReferenceCountedObjectPtr<OscilloscopeProcessor> scope (new OscilloscopeProcessor());
    auto engine = engineWithTool (scope.get());
    const int length = 20 * blockSize;
    const auto result = render (*engine, bassLikeInput (length), {}, rate, BlockPolicy::fixed (blockSize));
    // The tool sees the master signal before the master gain, which is still
    // gliding towards 1 here.
    const auto& history = scope->getHistory();
    // Entry historySize - i is matched with the output sample i from the end, so the newest
    // history sample lines up with the last rendered sample of channel 1. The 1e-3 tolerance
    // absorbs the gliding master gain.
    for (int i = 1; i <= 1000; ++i)
        ASSERT_NEAR (history[(size_t) (OscilloscopeProcessor::historySize - i)], result.audio.getSample (1, length - i), 1.0e-3) << i;
}

TEST (ToolsInPlayer, ToolsAllocateNothingInSteadyState)
{
    BuiltInModuleRegistry registry;
    registerMidiProcessorModules (registry);
    for (const char* name : toolNames)
    {
        SCOPED_TRACE (name);
        auto engine = engineWithTool (registry.create (name, ProductKinds::bass));
        // This test calls processTop directly rather than render, so the engine has to be prepared
        // here.
        engine->prepareToPlay (rate, blockSize);
        auto input = bassLikeInput (blockSize);
        juce::AudioBuffer<float> out (2, blockSize);
        juce::MidiBuffer blockIn, blockOut;
        // The MIDI buffers are reserved in advance so that their growth is never counted as a
        // tool's allocation.
        blockIn.ensureSize (1024);
        blockOut.ensureSize (VorlanFrame::midiCapacityBytes);
        std::size_t allocations = 0;
        // Pass 0 warms up any first-use allocations, and only pass 1 is counted.
        for (int pass = 0; pass < 2; ++pass)
        {
            for (int b = 0; b < 100; ++b)
            {
                blockIn.clear();
                // Each block strikes one of pitches 40 to 44, releases the pitch two steps further
                // on in that cycle, and moves controller 7 to the block index.
                blockIn.addEvent (juce::MidiMessage::noteOn (1, 40 + b % 5, (juce::uint8) 90), 0);
                blockIn.addEvent (juce::MidiMessage::noteOff (1, 40 + (b + 2) % 5), 0);
                blockIn.addEvent (juce::MidiMessage::controllerEvent (1, 7, b), 0);
                // A counter is created for each call, so it measures just that processTop call.
                AllocationCounter counter;
                engine->processTop (input, out, blockIn, &blockOut);
                if (pass == 1)
                    allocations += counter.allocations();
            }
        }
        EXPECT_EQ (allocations, 0u);
    }
}
} // namespace corvane
