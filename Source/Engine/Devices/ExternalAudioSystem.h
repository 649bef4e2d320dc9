#pragma once

#include "Engine/Dsp/FloatRing.h"
#include "Engine/Realtime/LockFreeQueue.h"
#include "Engine/Realtime/MidiBlockCapacity.h"
#include "Engine/Realtime/QueueCapacities.h"
#include "Engine/Devices/MidiOutputRouteManager.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace corvane
{
class Processor2;

/** The device-independent half of the audio device layer.

    Once per audio block (audio thread) processBlock hands the input to the
    engine together with the MIDI that arrived since the last block, sends the
    MIDI the engine produced for immediate output to the chosen MIDI output port
    and records how much of the block's real-time budget the work took.

    Threads: processBlock on the audio device thread; queueIncomingMidi on the
    MIDI input thread; everything else on the message thread.
*/
class ExternalAudioSystem
{
public:
    static constexpr int maxBlockSize = 1024;
    static constexpr int midiQueueCapacity = QueueCapacities::midiInput;
    /** Room for what one block takes from the MIDI input's queue. */
    static constexpr int blockMidiCapacityBytes = MidiBlockCapacity::forQueuedMessages (midiQueueCapacity);
    static constexpr int cpuRingSize = 700;
    static constexpr int cpuWindowCap = 650;

    /** engine: not owned; gets prepare, release and every block. */
    ExternalAudioSystem (Processor2& engine, const juce::String& productName,
                         std::unique_ptr<MidiPortSystem> midiPorts = createSystemMidiPorts());
    virtual ~ExternalAudioSystem();

    virtual juce::String getStatusText();

    /** Share of the real-time budget over the last second of blocks (at most 650),
        the mean or the peak, never above 1. 0 before the first block. */
    virtual float getCpuLoad (bool peak);

    virtual MidiOutputDevice::Ptr getMidiOutputDevice();
    virtual juce::String getMidiOutputName();
    virtual bool setMidiOutputDevice (MidiOutputDevice::Ptr device);
    virtual bool openMidiOutput (const juce::String& name);

    /** Audio thread: one block through the engine (see the class comment).
        blockMidi comes empty and holds blockMidiCapacityBytes (ensureSize once),
        so that a block of long input messages does not grow it. */
    void processBlock (juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, juce::MidiBuffer& blockMidi);

    /** MIDI input thread: queues a message for the next block; a full queue loses its oldest. */
    void queueIncomingMidi (const juce::MidiMessage& message);

    int getBlocksPerSecond() const noexcept { return blocksPerSecond.load (std::memory_order_relaxed); }
    int getBlockSize() const noexcept { return blockSize.load (std::memory_order_relaxed); }
    int getSampleRateInUse() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

    /** The MIDI output ports and the open one. Message thread. */
    MidiOutputRouteManager& getMidiOutputRouteManager() noexcept { return routeManager; }

    /** Messages lost at the MIDI input because they were longer than a queue slot. */
    std::uint32_t getNumTooLongMidiMessages() const noexcept { return midiInput.getNumTooLong(); }

    /** True while no MIDI output is chosen: the engine then gets no immediate-MIDI buffer.
        Written by the controller on the message thread, read by the audio thread. */
    std::atomic<bool> midiOutputDisabled { true };

protected:
    Processor2& engine;
    std::atomic<int> sampleRate { 0 };
    std::atomic<int> blocksPerSecond { 200 };
    std::atomic<int> blockSize { 0 };
    std::atomic<int> inputChannels { 0 };
    std::atomic<int> outputChannels { 0 };

private:
    FloatRing<cpuRingSize> cpuLoad;
    LockFreeQueue<juce::MidiMessage, midiQueueCapacity> midiInput;
    MidiOutputRouteManager routeManager;
    juce::MidiBuffer immediateMidi;
};
} // namespace corvane
