#pragma once

#include "Engine/Realtime/InlineMidiMessage.h"

#include <cstdint>

namespace corvane
{
/** The room, in bytes, that a block's juce::MidiBuffer needs so that taking
    messages from the MIDI queues never grows it on the audio thread.

    The buffer keeps each event as its sample position (32 bits), its size
    (16 bits) and its bytes, and a queue slot holds at most
    InlineMidiMessage::maxBytes; a buffer reserved for n queued messages
    therefore holds any n of them, system exclusive of the longest kind
    included.

    Plain constants, no thread affinity.
*/
struct MidiBlockCapacity
{
    /** What the buffer stores for an event besides the message's own bytes. */
    static constexpr int eventOverheadBytes = (int) (sizeof (std::int32_t) + sizeof (std::uint16_t));

    /** Room for numMessages messages of up to a queue slot's length. */
    static constexpr int forQueuedMessages (int numMessages) noexcept
    {
        return numMessages * (eventOverheadBytes + InlineMidiMessage::maxBytes);
    }
};
} // namespace corvane
