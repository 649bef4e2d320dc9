#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace corvane
{
/** A MIDI message stored inside the object: up to maxBytes bytes, never on the heap.

    This is what a MIDI queue slot holds. Copying one is a plain memory copy, so a
    message of any length up to maxBytes (system exclusive included) crosses a
    thread boundary without allocating on either side; a longer message does not
    fit and is refused by assign(). The default value is the framework's default
    message (F0 F7) so that an untouched slot reads like a default juce::MidiMessage.

    Plain value type, no thread affinity.
*/
class InlineMidiMessage
{
public:
    /** The longest message a slot holds, in bytes. Long enough for the system
        exclusive messages of controllers and pedals; longer ones are dropped. */
    static constexpr int maxBytes = 256;

    InlineMidiMessage() noexcept;

    /** True when a message of numBytes bytes (at least one) can be held. */
    static bool fits (int numBytes) noexcept { return numBytes >= 1 && numBytes <= maxBytes; }

    /** Replaces the content by numBytes raw bytes; false (and no change) when they do not fit. */
    bool assign (const std::uint8_t* data, int numBytes, double timeStamp) noexcept;

    /** Replaces the content by a framework message; false (and no change) when it does not fit. */
    bool assign (const juce::MidiMessage& message) noexcept;

    const std::uint8_t* getRawData() const noexcept { return bytes.data(); }
    int getRawDataSize() const noexcept { return size; }
    double getTimeStamp() const noexcept { return timeStamp; }

    /** A framework message with the same bytes and time stamp. Allocates when the
        message is longer than the framework keeps inline (8 bytes): not for the
        audio thread when system exclusive may arrive. */
    juce::MidiMessage toMidiMessage() const;

    /** Same bytes (the time stamp is not compared). */
    bool hasSameBytes (const InlineMidiMessage& other) const noexcept;

private:
    std::array<std::uint8_t, maxBytes> bytes {};
    int size = 0;
    double timeStamp = 0.0;
};
} // namespace corvane
