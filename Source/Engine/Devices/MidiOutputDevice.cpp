/*
 * Wraps an opened framework MIDI output in a counted device; creating one from no port gives no
 * device, and a device built from a name alone ignores every message.
 */
#include "Engine/Devices/MidiOutputDevice.h"

namespace corvane
{
MidiOutputDevice::Ptr MidiOutputDevice::create (std::unique_ptr<juce::MidiOutput> output, const juce::String& name)
{
    if (output == nullptr)
        return nullptr;
    return new MidiOutputDevice (std::move (output), name);
}

MidiOutputDevice::MidiOutputDevice (const juce::String& portName) : name (portName) {}

MidiOutputDevice::MidiOutputDevice (std::unique_ptr<juce::MidiOutput> port, const juce::String& portName)
    : output (std::move (port)), name (portName)
{
}

MidiOutputDevice::~MidiOutputDevice() = default;

void MidiOutputDevice::sendMessageNow (const juce::MidiMessage& message)
{
    // Only the name-only constructor leaves the port null, so such devices drop each send.
    if (output != nullptr)
        output->sendMessageNow (message);
}
} // namespace corvane
