#include "MidiProcessors/MidiMonitorProcessor.h"

namespace corvane
{
MidiMonitorProcessor::MidiMonitorProcessor() : MidiProcessor (midiMonitorView)
{
    messages.ensureSize (VorlanFrame::midiCapacityBytes);
}

void MidiMonitorProcessor::process (juce::AudioBuffer<float>&, VorlanFrame& frame)
{
    // writeMidi starts from the frame's own messages and touches only the
    // frame's legato work list, which the player's writeMidi clears before use.
    frame.writeMidi (monitorHeld, messages);
    frame.listNotes (monitorHeld);

    // The queue keeps the newest 49: older messages of a larger block would
    // only be pushed to be dropped again.
    constexpr int kept = QueueCapacities::midiMonitor - 1;
    int skip = 0;
    for ([[maybe_unused]] const auto event : messages)
        ++skip;
    skip -= kept;

    for (const auto event : messages)
    {
        if (skip-- > 0)
            continue;
        if (! slot.assign (event.data, event.numBytes, (double) event.samplePosition))
        {
            refused.store (refused.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            continue;
        }
        monitorQueue.pushDroppingOldest (slot);
    }
}

bool MidiMonitorProcessor::popMessage (juce::MidiMessage& out) { return monitorQueue.pop (out) != 0; }
} // namespace corvane
