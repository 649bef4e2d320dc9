#pragma once

#include "Engine/Devices/MidiPortSystem.h"
#include "Engine/Processors/Processor2.h"
#include "EngineStubs.h"

namespace corvane::test
{
/** A machine without MIDI ports: nothing listed, nothing opens. */
class NoMidiPorts final : public MidiPortSystem
{
public:
    juce::Array<Port> listOutputs() override { return {}; }
    MidiOutputDevice::Ptr openOutput (const Port&) override { return nullptr; }
    bool canCreateOwnPort() override { return false; }
    MidiOutputDevice::Ptr createOwnPort (const juce::String&) override { return nullptr; }
};

/** The boilerplate of an engine double that the device layer drives. */
class StubEngine : public StubModule<Processor2>
{
public:
    juce::String getName() override { return "engine"; }
};
} // namespace corvane::test
