/*
 * Fixed-array MIDI message. assign copies raw bytes after checking fits, toMidiMessage rebuilds a
 * framework message, and hasSameBytes compares only the first size bytes.
 */
#include "Engine/Realtime/InlineMidiMessage.h"

#include <algorithm>
#include <cstring>

namespace corvane
{
InlineMidiMessage::InlineMidiMessage() noexcept
{
    bytes[0] = 0xf0;
    bytes[1] = 0xf7;
    size = 2;
}

bool InlineMidiMessage::assign (const std::uint8_t* data, int numBytes, double newTimeStamp) noexcept
{
    // Checked before any byte is written, so a refused assign leaves bytes, size and time stamp
    // untouched.
    if (data == nullptr || ! fits (numBytes))
        return false;

    // Example: a 3-byte message after a 5-byte one zeroes bytes 3 and 4, so the array holds only
    // the current content.
    std::memcpy (bytes.data(), data, (size_t) numBytes);
    // Clear what a longer earlier message left behind, so a slot never carries stale bytes.
    if (numBytes < size)
        std::fill (bytes.begin() + numBytes, bytes.begin() + size, std::uint8_t {});
    size = numBytes;
    timeStamp = newTimeStamp;
    return true;
}

bool InlineMidiMessage::assign (const juce::MidiMessage& message) noexcept
{
    return assign (message.getRawData(), message.getRawDataSize(), message.getTimeStamp());
}

juce::MidiMessage InlineMidiMessage::toMidiMessage() const
{
    return juce::MidiMessage (bytes.data(), size, timeStamp);
}

bool InlineMidiMessage::hasSameBytes (const InlineMidiMessage& other) const noexcept
{
    return size == other.size && std::memcmp (bytes.data(), other.bytes.data(), (size_t) size) == 0;
}
} // namespace corvane
