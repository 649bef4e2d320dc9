#include "Engine/Devices/JackDeviceType.h"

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
    }

    bool usable() const
    {
        return clientOpen != nullptr && clientClose != nullptr && getPorts != nullptr && freeMemory != nullptr;
    }

    juce::DynamicLibrary library;
    decltype (&jack_client_open) clientOpen = nullptr;
    decltype (&jack_client_close) clientClose = nullptr;
    decltype (&jack_get_ports) getPorts = nullptr;
    decltype (&jack_free) freeMemory = nullptr;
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

JackDeviceType::JackDeviceType (std::unique_ptr<juce::AudioIODeviceType> frameworkType, PhysicalClientLister l)
    : juce::AudioIODeviceType (frameworkType->getTypeName()),
      framework (std::move (frameworkType)),
      lister (l ? std::move (l) : PhysicalClientLister (&JackDeviceType::listPhysicalClients))
{
    // The framework's devices tell their type when their connections change;
    // the device manager listens to this type.
    framework->addListener (this);
}

JackDeviceType::~JackDeviceType() { framework->removeListener (this); }

juce::StringArray JackDeviceType::listPhysicalClients (bool capture)
{
    static JackLibrary jack;
    juce::StringArray clients;
    if (! jack.usable())
        return clients;

    jack_status_t status {};
    jack_client_t* client = jack.clientOpen ("CorvanePorts", JackNoStartServer, &status);
    if (client == nullptr)
        return clients;

    // A capture port is one the program reads from: the server's output side.
    const unsigned long flags = JackPortIsPhysical | (capture ? JackPortIsOutput : JackPortIsInput);
    if (const char** ports = jack.getPorts (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags))
    {
        for (const char** p = ports; *p != nullptr; ++p)
            clients.addIfNotAlreadyThere (juce::String::fromUTF8 (*p).upToFirstOccurrenceOf (":", false, false));
        jack.freeMemory (ports);
    }
    jack.clientClose (client);
    return clients;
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
        physicalCapture = orderedAsIn (inputs, lister (true));
    scanned = true;
    lastScannedInputs = inputs;
}

juce::StringArray JackDeviceType::getDeviceNames (bool wantInputNames) const
{
    if (! wantInputNames)
        return framework->getDeviceNames (false);

    auto offered = physicalCapture;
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
    const int index = framework->getIndexOfDevice (device, asInput);
    if (! asInput || index < 0)
        return index;
    return getDeviceNames (true).indexOf (framework->getDeviceNames (true)[index]);
}

juce::AudioIODevice* JackDeviceType::createDevice (const juce::String& outputDeviceName,
                                                   const juce::String& inputDeviceName)
{
    return framework->createDevice (outputDeviceName, inputDeviceName);
}

void JackDeviceType::keepInput (const juce::String& clientName)
{
    if (clientName.isNotEmpty())
        keptInputs.addIfNotAlreadyThere (clientName);
}
} // namespace corvane
