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
    /** The client names that own physical audio ports of a direction
        (capture: the ports a program reads from), in the server's order. */
    using PhysicalClientLister = std::function<juce::StringArray (bool capture)>;

    /** frameworkType: the framework's JACK type (not null). lister: empty for the running JACK server's. */
    explicit JackDeviceType (std::unique_ptr<juce::AudioIODeviceType> frameworkType, PhysicalClientLister lister = {});
    ~JackDeviceType() override;

    /** The JACK server's clients with physical audio ports; empty without a server. */
    static juce::StringArray listPhysicalClients (bool capture);

    void scanForDevices() override;
    /** Inputs: the clients with physical capture ports, then the kept ones, each only while listed. */
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                       const juce::String& inputDeviceName) override;

    /** Every client with output ports, as the framework lists them. */
    juce::StringArray getAllInputNames() const { return framework->getDeviceNames (true); }
    /** Offers a saved or chosen input to the device manager from now on. */
    void keepInput (const juce::String& clientName);
    bool hasPhysicalCapture() const noexcept { return ! physicalCapture.isEmpty(); }

private:
    void audioDeviceListChanged() override { callDeviceChangeListeners(); }

    std::unique_ptr<juce::AudioIODeviceType> framework;
    PhysicalClientLister lister;
    juce::StringArray physicalCapture, keptInputs, lastScannedInputs;
    bool scanned = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackDeviceType)
};
} // namespace corvane
