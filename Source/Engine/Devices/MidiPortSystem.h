#pragma once

#include "Engine/Devices/MidiOutputDevice.h"

#include <juce_core/juce_core.h>

namespace corvane
{
/** The machine's MIDI output ports as the route manager sees them.

    Kept behind this small interface so that tests list and open fake ports; the
    real one is the framework's ALSA sequencer (createSystemMidiPorts).
    Message thread only.
*/
class MidiPortSystem
{
public:
    struct Port
    {
        juce::String name;
        juce::String identifier; // how the framework opens the port
    };

    virtual ~MidiPortSystem() = default;

    /** Every output port, in the system's order; may be slow. */
    virtual juce::Array<Port> listOutputs() = 0;

    /** Opens a listed port; none when it fails. */
    virtual MidiOutputDevice::Ptr openOutput (const Port& port) = 0;

    /** Whether the program can publish a port of its own (needs a MIDI sequencer). */
    virtual bool canCreateOwnPort() = 0;

    /** Creates the program's own output port under that name; none when it fails. */
    virtual MidiOutputDevice::Ptr createOwnPort (const juce::String& name) = 0;
};

/** The framework's ports (the ALSA sequencer on Linux). */
std::unique_ptr<MidiPortSystem> createSystemMidiPorts();
} // namespace corvane
