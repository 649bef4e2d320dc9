#pragma once

#include "Engine/Devices/AudioDeviceChoice.h"
#include "Engine/Devices/AudioSystemManager.h"

#include <functional>

namespace corvane
{
class JackDeviceType;

/** The audio device layer over the framework's device manager.

    On Linux the device types are "JACK" and "ALSA". The type is chosen before
    anything is opened: a saved type is kept; with none saved, JACK when a JACK
    server answers, else ALSA (opening ALSA while JACK holds the card would fail
    and leave the program without a device).

    Both types are this program's own (JackDeviceType, AlsaDeviceType): JACK's
    default input is a sound card or nothing, never another program, and an
    ALSA device that delivers nothing never blocks or aborts the program. A
    device that gives no blocks while the audio runs is found by
    `watchDelivery`, which the controller calls about once a second; the log
    and the status text then say so. An ALSA device that stopped for good (its
    card unplugged) is told the same way with its cause, and choosing it again
    opens it afresh; an ALSA device whose thread was refused real-time
    priority is logged once.

    Which devices play, and what plays in their place while they do not
    open, is the AudioDeviceChoice's: this class hands the panel's settings
    to it and tells its problems. The error of a failed open is the device
    problem until a device opens.

    Threads: the framework's callbacks as their names say (the block callback on
    the audio device thread); every other operation on the message thread.
*/
class JuceAudioSystem : public AudioSystemManager, public juce::AudioIODeviceCallback
{
public:
    /** Fills the list of device types the manager offers, in order of preference. */
    using DeviceTypeFactory = std::function<void (juce::OwnedArray<juce::AudioIODeviceType>&)>;

    /** The machine's types: JACK and ALSA, the preferred one first. */
    static void createSystemDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types, bool savedTypeGiven);

    /** savedState: the "audiosystem" settings XML or null. log: not owned, may be null. */
    JuceAudioSystem (Processor2& engine, const juce::String& productName, const juce::XmlElement* savedState,
                     juce::Logger* log, DeviceTypeFactory deviceTypes = {},
                     std::unique_ptr<MidiPortSystem> midiPorts = createSystemMidiPorts());
    ~JuceAudioSystem() override;

    juce::String getStatusText() override;

    /** How long a started device may give no block before it counts as not delivering. */
    static constexpr juce::uint32 deliveryLimitMs = 2000;

    /** Message thread, about once a second: notices a device that stopped
        giving blocks while the audio runs, or gives them again, and a device
        that stopped for good (an ALSA card unplugged), and logs it. */
    void watchDelivery() override;

    /** What keeps the input from reaching the engine, for the status and the
        audio panel's warning, the first that applies: a device that stopped
        for good (with its cause), no device opened (with the errors), a
        fallback playing in place of the chosen devices (naming them and
        their error, and saying when it delivers no audio), a device that
        delivers no audio, no device open at all, a chosen input channel the
        device opened without, or no JACK input (none chosen, or a server
        without a sound card, whose JACK device then has no input port at
        all). "" when nothing does. */
    juce::String getDeviceProblem() const override;

    /** The chosen devices with their settings, also while they have not
        opened (their card away, a fallback playing in their place). */
    std::unique_ptr<juce::XmlElement> createStateXml() override;
    /** Hands the blocks to the engine from now on and opens the chosen
        devices when none plays, or a fallback when they do not open.
        Returns the error of a failed open, "" once a device is open. */
    juce::String startAudio() override;
    juce::String stopAudio() override;
    /** The audio panel's reset: closes the device, looks for the chosen
        type's devices again and opens the chosen ones, with what the setters
        changed meanwhile, or a fallback while they still do not open; a
        failure is logged. With nothing chosen it opens default devices. */
    void restartAudio() override;
    juce::String getDeviceTypeName() override;
    juce::StringArray getDeviceNames (bool inputs) override;
    juce::String getCurrentDeviceName (bool input) override;
    int getInputChannel() override;
    int getOutputChannelPair() override;
    juce::StringArray getInputChannelNames() override;
    juce::StringArray getOutputChannelNames() override;
    int getSampleRate() override;
    int getBufferSize() override;
    juce::String setDevices (const juce::String& inputName, const juce::String& outputName) override;
    juce::String setInputChannel (int channel) override;
    juce::String setOutputChannelPair (int firstChannel) override;
    juce::String setSampleRate (int rate, int bufferSize) override;
    juce::String setBufferSize (int bufferSize) override;

    /** No JACK or ALSA device has a driver control panel. */
    bool hasControlPanel() override { return false; }
    juce::String showControlPanel() override;

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String& errorMessage) override;

    /** Why no device opened at construction; "" once one opens. */
    const juce::String& getInitialisationError() const noexcept { return initialisationError; }
    /** Why the devices last chosen did not open while a fallback plays in
        their place; "" when none plays. */
    juce::String getFallbackError() const { return choice.getFallbackError(); }
    int getCallbackCount() const noexcept { return callbackCount.load (std::memory_order_relaxed); }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }

private:
    class DeviceManager : public juce::AudioDeviceManager
    {
    public:
        explicit DeviceManager (DeviceTypeFactory f) : factory (std::move (f)) {}
        void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override { factory (types); }

    private:
        DeviceTypeFactory factory;
    };

    using Setup = juce::AudioDeviceManager::AudioDeviceSetup;

    void writeLog (const juce::String& line);
    /** Opens the chosen devices or a fallback, with a new delivery watch. */
    void reopen();
    /** After the devices changed: the start's error is gone once one is open;
        the JACK notice. Returns `error`, the change's answer. */
    juce::String afterChange (const juce::String& error);
    bool deviceIsOpen() const;
    /** Why the current device stopped for good, "" when it did not. */
    juce::String deviceFailure() const;
    /** The JACK type when it is the current one, else null. */
    JackDeviceType* currentJackType() const;
    void updateInputNotice();

    juce::Logger* log;
    std::atomic<int> callbackCount { 0 };
    std::atomic<juce::uint64> deliveredBlocks { 0 };
    std::atomic<juce::uint32> deviceStarts { 0 };
    bool audioStarted = false;
    bool notDelivering = false;
    bool failureLogged = false;
    bool realtimeRefusalLogged = false;
    juce::uint64 watchedBlocks = 0;
    juce::uint32 watchedStarts = 0;
    juce::uint32 lastDeliveryMs = 0;
    juce::String inputNotice, loggedInputNotice;
    JackDeviceType* jackType = nullptr;
    juce::String initialisationError;
    juce::CriticalSection deviceErrorLock;
    juce::String lastDeviceError;
    DeviceManager deviceManager;
    AudioDeviceChoice choice;
    juce::AudioBuffer<float> inputBlock, outputBlock;
};
} // namespace corvane
