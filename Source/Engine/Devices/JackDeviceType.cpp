#include "Engine/Devices/JackDeviceType.h"

#include "Engine/Devices/JackDevice.h"

#include <jack/jack.h>

namespace corvane
{
namespace
{
/** The few JACK calls the port query needs, found at run time like the
    framework's own: the program runs without a JACK library, and under
    PipeWire's `pw-jack` the library found first is PipeWire's. */
struct JackLibrary
{
    JackLibrary()
    {
        if (! library.open ("libjack.so.0") && ! library.open ("libjack.so"))
            return;
        clientOpen = (decltype (clientOpen)) library.getFunction ("jack_client_open");
        clientClose = (decltype (clientClose)) library.getFunction ("jack_client_close");
        getPorts = (decltype (getPorts)) library.getFunction ("jack_get_ports");
        freeMemory = (decltype (freeMemory)) library.getFunction ("jack_free");
        sampleRate = (decltype (sampleRate)) library.getFunction ("jack_get_sample_rate");
    }

    bool usable() const
    {
        return clientOpen != nullptr && clientClose != nullptr && getPorts != nullptr && freeMemory != nullptr
               && sampleRate != nullptr;
    }

    juce::DynamicLibrary library;
    decltype (&jack_client_open) clientOpen = nullptr;
    decltype (&jack_client_close) clientClose = nullptr;
    decltype (&jack_get_ports) getPorts = nullptr;
    decltype (&jack_free) freeMemory = nullptr;
    decltype (&jack_get_sample_rate) sampleRate = nullptr;
};

juce::StringArray orderedAsIn (const juce::StringArray& order, const juce::StringArray& wanted)
{
    juce::StringArray result;
    for (const auto& name : order)
        if (wanted.contains (name))
            result.addIfNotAlreadyThere (name);
    return result;
}
} // namespace

JackDeviceType::JackDeviceType (std::unique_ptr<juce::AudioIODeviceType> frameworkType, ServerLooker l)
    : juce::AudioIODeviceType (frameworkType->getTypeName()),
      framework (std::move (frameworkType)),
      looker (l ? std::move (l) : ServerLooker (&JackDeviceType::lookAtServer))
{
    // The framework's devices tell their type when their connections change;
    // the device manager listens to this type.
    framework->addListener (this);
}

JackDeviceType::~JackDeviceType() { framework->removeListener (this); }

JackDeviceType::ServerView JackDeviceType::lookAtServer()
{
    static JackLibrary jack;
    ServerView view;
    if (! jack.usable())
        return view;

    jack_status_t status {};
    jack_client_t* client = jack.clientOpen ("CorvanePorts", JackNoStartServer, &status);
    if (client == nullptr)
        return view;

    view.sampleRate = (double) jack.sampleRate (client);
    // A capture port is one the program reads from: the server's output side.
    if (const char** ports = jack.getPorts (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsOutput))
    {
        for (const char** p = ports; *p != nullptr; ++p)
            view.physicalCapture.addIfNotAlreadyThere (juce::String::fromUTF8 (*p).upToFirstOccurrenceOf (":", false, false));
        jack.freeMemory (ports);
    }
    jack.clientClose (client);
    return view;
}

void JackDeviceType::scanForDevices()
{
    framework->scanForDevices();
    // The device manager scans twice in a row when it starts; each look at the
    // flags is a client coming and going on the server, which PipeWire's JACK
    // library in other programs copes with badly, so look again only when the
    // list of clients changed.
    const auto inputs = framework->getDeviceNames (true);
    if (! scanned || inputs != lastScannedInputs)
    {
        server = looker();
        server.physicalCapture = orderedAsIn (inputs, server.physicalCapture);
    }
    scanned = true;
    lastScannedInputs = inputs;
}

juce::StringArray JackDeviceType::getDeviceNames (bool wantInputNames) const
{
    if (! wantInputNames)
        return framework->getDeviceNames (false);

    auto offered = server.physicalCapture;
    for (const auto& name : orderedAsIn (framework->getDeviceNames (true), keptInputs))
        offered.addIfNotAlreadyThere (name);
    return offered;
}

int JackDeviceType::getDefaultDeviceIndex (bool forInput) const
{
    return forInput ? 0 : framework->getDefaultDeviceIndex (false);
}

int JackDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    if (auto* d = dynamic_cast<JackDevice*> (device))
        return getDeviceNames (asInput).indexOf (asInput ? d->inputName : d->outputName);
    return -1;
}

juce::AudioIODevice* JackDeviceType::createDevice (const juce::String& outputDeviceName,
                                                   const juce::String& inputDeviceName)
{
    // The framework's own condition for making a device.
    if (! framework->getDeviceNames (true).contains (inputDeviceName)
        && ! framework->getDeviceNames (false).contains (outputDeviceName))
        return nullptr;
    return new JackDevice (inputDeviceName, outputDeviceName, server.sampleRate,
                           [this, inputDeviceName, outputDeviceName] {
                               return std::unique_ptr<juce::AudioIODevice> (
                                   framework->createDevice (outputDeviceName, inputDeviceName));
                           });
}

void JackDeviceType::keepInput (const juce::String& clientName)
{
    if (clientName.isNotEmpty())
        keptInputs.addIfNotAlreadyThere (clientName);
}
} // namespace corvane
