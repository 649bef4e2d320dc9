/*
 * Owns the audio system's single MIDI input: lists inputs by name, opens one by name with this
 * object as its callback, and hands each incoming message to queueIncomingMidi. The input is
 * stopped before it is released, both when replaced and in the destructor.
 */
#include "Engine/Devices/AudioSystemManager.h"

namespace corvane
{
AudioSystemManager::~AudioSystemManager()
{
    if (midiIn != nullptr)
        midiIn->stop();
    midiIn.reset();
}

juce::StringArray AudioSystemManager::getMidiInputNames()
{
    juce::StringArray names;
    for (const auto& info : juce::MidiInput::getAvailableDevices())
        names.add (info.name);
    return names;
}

juce::String AudioSystemManager::getMidiInputName() { return midiIn != nullptr ? midiIn->getName() : juce::String(); }

bool AudioSystemManager::setMidiInput (const juce::String& name)
{
    if (midiIn != nullptr)
        midiIn->stop();
    midiIn.reset();

    // Each exact match opens a device; a later match replaces the earlier one, never started, and
    // only the last is started below.
    for (const auto& info : juce::MidiInput::getAvailableDevices())
        if (info.name == name)
            if (auto opened = juce::MidiInput::openDevice (info.identifier, this))
                midiIn = std::move (opened);

    if (midiIn != nullptr)
        midiIn->start();

    return name.isEmpty() || midiIn != nullptr;
}

void AudioSystemManager::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    queueIncomingMidi (message);
}
} // namespace corvane
