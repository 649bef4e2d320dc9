#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

namespace corvane
{
/** The "JACK" device type: the framework's JACK type, with a safe choice of
    input for the device manager.

    The framework lists every client that has output ports as an input and
    takes the first as the default, which on PipeWire's JACK can be another
    program or a sink's monitor, so the program would listen to itself or a
    web browser. Here the device manager is offered as inputs only the
    clients with physical audio capture ports (the sound cards), plus the
    inputs that were saved or chosen by the user (`keepInput`); its default
    is thus the first sound card, or no input at all. The selector still
    lists every client (`getAllInputNames`).

    Message thread only.
*/
class JackDeviceType : public juce::AudioIODeviceType, private juce::AudioIODeviceType::Listener
{
public:
    /** What one look at the server tells: the clients that own physical
        audio capture ports (the ports a program reads from), in the server's
        order, and the server's rate in Hz (0 without a server). */
    struct ServerView
    {
        juce::StringArray physicalCapture;
        double sampleRate = 0.0;
    };
    using ServerLooker = std::function<ServerView()>;

    /** frameworkType: the framework's JACK type (not null). looker: empty for the running JACK server. */
    explicit JackDeviceType (std::unique_ptr<juce::AudioIODeviceType> frameworkType, ServerLooker looker = {});
    ~JackDeviceType() override;

    /** The running JACK server, through a client of its own that comes and goes. */
    static ServerView lookAtServer();

    void scanForDevices() override;
    /** Inputs: the clients with physical capture ports, then the kept ones, each only while listed. */
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    /** A JackDevice, which becomes the framework's device (a JACK client) once used. */
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                       const juce::String& inputDeviceName) override;

    /** Every client with output ports, as the framework lists them. */
    juce::StringArray getAllInputNames() const { return framework->getDeviceNames (true); }
    /** Offers a saved or chosen input to the device manager from now on. */
    void keepInput (const juce::String& clientName);
    bool hasPhysicalCapture() const noexcept { return ! server.physicalCapture.isEmpty(); }

private:
    void audioDeviceListChanged() override { callDeviceChangeListeners(); }

    std::unique_ptr<juce::AudioIODeviceType> framework;
    ServerLooker looker;
    ServerView server;
    juce::StringArray keptInputs, lastScannedInputs;
    bool scanned = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackDeviceType)
};
} // namespace corvane
