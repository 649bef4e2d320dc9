#include "Engine/Devices/MidiPortSystem.h"

namespace corvane
{
namespace
{
class FrameworkMidiPorts final : public MidiPortSystem
{
public:
    juce::Array<Port> listOutputs() override
    {
        juce::Array<Port> ports;
        for (const auto& info : juce::MidiOutput::getAvailableDevices())
            ports.add ({ info.name, info.identifier });
        return ports;
    }

    MidiOutputDevice::Ptr openOutput (const Port& port) override
    {
        return MidiOutputDevice::create (juce::MidiOutput::openDevice (port.identifier), port.name);
    }

    bool canCreateOwnPort() override
    {
        // Without a sequencer device the framework cannot publish a port; asking it
        // anyway would only log from deep inside ALSA.
        return juce::File ("/dev/snd/seq").exists();
    }

    MidiOutputDevice::Ptr createOwnPort (const juce::String& name) override
    {
        if (! canCreateOwnPort())
            return nullptr;
        return MidiOutputDevice::create (juce::MidiOutput::createNewDevice (name), name);
    }
};
} // namespace

std::unique_ptr<MidiPortSystem> createSystemMidiPorts() { return std::make_unique<FrameworkMidiPorts>(); }
} // namespace corvane
