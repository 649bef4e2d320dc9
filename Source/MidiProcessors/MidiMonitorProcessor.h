#pragma once

#include "Engine/Processors/MidiProcessor.h"
#include "Engine/Realtime/LockFreeQueue.h"
#include "Engine/Realtime/QueueCapacities.h"

#include <atomic>

namespace corvane
{
/** "MIDI Monitor": hands the MIDI that the chain's frame stands for to the
    monitor view.

    Each block it turns the frame into MIDI exactly as the player's MIDI
    output will (the frame's own messages, note-offs, bends, note-ons and
    pressure against the notes of its previous block) and pushes every message
    in order into a queue of 49, dropping the oldest when the view falls
    behind. Its own output frame is not used.

    Threads: process on the audio thread (the queue's one writer);
    popMessage on the message thread (the view, its one reader).
*/
class MidiMonitorProcessor : public MidiProcessor
{
public:
    MidiMonitorProcessor();

    juce::String getName() override { return "MIDI Monitor"; }

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) override;

    /** The oldest waiting message, with its sample position as time stamp;
        false when none waits. Message thread. */
    bool popMessage (juce::MidiMessage& out);

    /** Messages refused for being longer than a queue slot holds. Any thread. */
    std::uint32_t getRefusedMessages() const noexcept { return refused.load (std::memory_order_relaxed); }

private:
    LockFreeQueue<juce::MidiMessage, QueueCapacities::midiMonitor> monitorQueue;
    VorlanFrame::NoteKeyList monitorHeld;
    juce::MidiBuffer messages;
    InlineMidiMessage slot;
    std::atomic<std::uint32_t> refused { 0 };
};
} // namespace corvane
