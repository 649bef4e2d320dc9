/*
 * Runs each audio block through the engine with the MIDI queued since the previous block, and
 * sends the engine's immediate MIDI to the current output port. It records each block's processing
 * time, as a share of the block's real-time length, in a ring that getCpuLoad averages or peaks
 * over about one second of blocks. MIDI arrives from another thread through a lock-free queue, and
 * the block figures are published through relaxed atomics.
 */
#include "Engine/Devices/ExternalAudioSystem.h"

#include "Engine/Player/VorlanFrame.h"
#include "Engine/Processors/Processor2.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
ExternalAudioSystem::ExternalAudioSystem (Processor2& e, const juce::String& productName,
                                          std::unique_ptr<MidiPortSystem> midiPorts)
    : engine (e), routeManager (productName, std::move (midiPorts))
{
    // The engine writes its output MIDI through a note frame, which never holds more.
    immediateMidi.ensureSize ((size_t) VorlanFrame::midiCapacityBytes);
}

ExternalAudioSystem::~ExternalAudioSystem() = default;

juce::String ExternalAudioSystem::getStatusText() { return {}; }

float ExternalAudioSystem::getCpuLoad (bool peak)
{
    // One second of blocks, capped at 650 so the window stays inside the 700-entry ring; 44100 Hz
    // with 256-sample blocks gives 172.
    const int window = std::min (getBlocksPerSecond(), cpuWindowCap);
    // perSecond rounds to 0 only for blocks longer than two seconds.
    if (window <= 0)
        return 0.0f;

    float maximum = 0.0f, sum = 0.0f;
    for (int n = 0; n < window; ++n)
    {
        const float v = cpuLoad.ago (n);
        maximum = std::max (maximum, v);
        sum += v;
    }
    // A block that took longer than its own duration would read above 1.
    return std::min (1.0f, peak ? maximum : sum / (float) window);
}

MidiOutputDevice::Ptr ExternalAudioSystem::getMidiOutputDevice() { return routeManager.getCurrentDevice(); }
juce::String ExternalAudioSystem::getMidiOutputName() { return routeManager.getCurrentDeviceName(); }
bool ExternalAudioSystem::setMidiOutputDevice (MidiOutputDevice::Ptr d) { return routeManager.setCurrentDevice (std::move (d)); }
bool ExternalAudioSystem::openMidiOutput (const juce::String& name) { return routeManager.openDevice (name); }

void ExternalAudioSystem::queueIncomingMidi (const juce::MidiMessage& message)
{
    midiInput.pushDroppingOldest (message);
}

void ExternalAudioSystem::processBlock (juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                                        juce::MidiBuffer& blockMidi)
{
    output.clear();
    const double start = juce::Time::getMillisecondCounterHiRes();

    const int n = input.getNumSamples();
    const int rate = getSampleRateInUse();
    blockSize.store (n, std::memory_order_relaxed);
    inputChannels.store (input.getNumChannels(), std::memory_order_relaxed);
    outputChannels.store (output.getNumChannels(), std::memory_order_relaxed);

    // These fallbacks keep the division below finite while the rate or block length is unknown.
    double blockMs = 10.0;
    int perSecond = 100;
    if (rate >= 1 && n >= 1)
    {
        // Example: 256 samples at 44100 Hz gives 5.805 ms and floor (172.27 + 0.5) = 172 blocks
        // per second.
        blockMs = (double) n / (double) rate * 1000.0;
        perSecond = (int) std::floor (1000.0 / blockMs + 0.5);
    }
    blocksPerSecond.store (perSecond, std::memory_order_relaxed);

    // Every message of the block sits at position 0; the messages' own stamps are ignored.
    // At most a queue's worth per block, so that a flooding input cannot hold the block.
    InlineMidiMessage message;
    for (int taken = 0; taken < midiQueueCapacity && midiInput.pop (message) != 0; ++taken)
        blockMidi.addEvent (message.getRawData(), message.getRawDataSize(), 0);

    immediateMidi.clear();
    // While MIDI output is disabled, the engine gets a null pointer instead of the immediate-MIDI
    // buffer.
    engine.processTop (input, output, blockMidi, midiOutputDisabled.load (std::memory_order_relaxed) ? nullptr : &immediateMidi);
    blockMidi.clear();

    if (! immediateMidi.isEmpty())
    {
        // Without an open port the block's MIDI is discarded.
        if (auto device = routeManager.getCurrentDevice())
            for (const auto metadata : immediateMidi)
                device->sendMessageNow (metadata.getMessage());
    }

    const double end = juce::Time::getMillisecondCounterHiRes();
    // Example: 1.5 ms of work in a 5.805 ms block records about 0.26.
    cpuLoad.write ((float) ((end - start) / blockMs));
}
} // namespace corvane
