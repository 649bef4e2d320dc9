#pragma once

#include "Engine/Devices/ExternalAudioSystem.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace corvane
{
/** Adds the MIDI input device and declares the device operations that the audio
    interface panel uses; JuceAudioSystem implements them.

    Threads: handleIncomingMidiMessage on the MIDI input thread (it only queues);
    everything else on the message thread.
*/
class AudioSystemManager : public ExternalAudioSystem, public juce::MidiInputCallback
{
public:
    using ExternalAudioSystem::ExternalAudioSystem;
    ~AudioSystemManager() override;

    virtual std::unique_ptr<juce::XmlElement> createStateXml() = 0;
    virtual juce::String startAudio() = 0;
    virtual juce::String stopAudio() = 0;
    virtual void restartAudio() = 0;
    virtual juce::String getDeviceTypeName() = 0;
    virtual juce::StringArray getDeviceNames (bool inputs) = 0;
    virtual juce::String getCurrentDeviceName (bool input) = 0;
    virtual int getInputChannel() = 0;
    virtual int getOutputChannelPair() = 0;
    virtual juce::StringArray getInputChannelNames() = 0;
    virtual juce::StringArray getOutputChannelNames() = 0;
    virtual int getSampleRate() = 0;
    virtual int getBufferSize() = 0;
    virtual juce::String setDevices (const juce::String& inputName, const juce::String& outputName) = 0;
    virtual juce::String setInputChannel (int channel) = 0;
    virtual juce::String setOutputChannelPair (int firstChannel) = 0;
    virtual juce::String setSampleRate (int rate, int bufferSize) = 0;
    virtual juce::String setBufferSize (int bufferSize) = 0;

    /** The names of the MIDI inputs a controller can be chosen from, in the
        system's order. */
    virtual juce::StringArray getMidiInputNames();

    /** "" when no MIDI input is open. */
    virtual juce::String getMidiInputName();

    /** Closes the open input, then opens every input of that exact name (the last
        one wins). True for "" or when an input is open; false when nothing matched. */
    virtual bool setMidiInput (const juce::String& name);

    /** Message thread, about once a second: lets the layer notice a device
        that has stopped delivering blocks. */
    virtual void watchDelivery() {}

    /** What keeps the input from reaching the engine, in words for the user
        ("" when nothing does). */
    virtual juce::String getDeviceProblem() const { return {}; }

    virtual bool hasControlPanel() { return false; }
    virtual juce::String showControlPanel() { return "No control panel available for this driver"; }

    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double) override {}

protected:
    /** The MIDI of the block being processed; reserved so the audio thread does not grow it. */
    juce::MidiBuffer blockMidi;

private:
    std::unique_ptr<juce::MidiInput> midiIn;
};
} // namespace corvane
