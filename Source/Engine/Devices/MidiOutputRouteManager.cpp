/*
 * Lists MIDI output ports on a five-second message-thread timer, opens the one chosen by name and
 * publishes it to the audio thread through a spin-locked pointer. openDevice refreshes the cached
 * listing from the finder, maps the alias back to the own port's name, opens the port through the
 * port system and hands it to setCurrentDevice. A replaced device goes into a retired array and is
 * released there only once no other reference remains, so the message thread does the closing.
 */
#include "Engine/Devices/MidiOutputRouteManager.h"

namespace corvane
{
MidiOutputRouteManager::FindMIDIDevicesThread::FindMIDIDevicesThread (MidiPortSystem& portSystem,
                                                                      const juce::String& ownName)
    : ports (portSystem), ownPortName (ownName)
{
}

MidiOutputRouteManager::FindMIDIDevicesThread::~FindMIDIDevicesThread() { stopTimer(); }

void MidiOutputRouteManager::FindMIDIDevicesThread::timerCallback()
{
    // Listing can be slow: do it outside the lock.
    const auto listed = ports.listOutputs();
    const bool ownPortPossible = ports.canCreateOwnPort();

    const juce::ScopedLock sl (lock);
    list.clearQuick();
    // Skipped ports still use up their position i, so the indices in the listing can have gaps.
    for (int i = 0; i < listed.size(); ++i)
    {
        const auto lower = listed[i].name.toLowerCase();
        if (lower.contains ("microsoft") || lower == "<error>")
            continue;
        list.add ({ listed[i].name, i, listed[i].identifier, false });
    }

    // The own port takes index listed.size(), one past the last system port, so it never shares an
    // index with a listed port.
    if (ownPortPossible)
        list.add ({ ownPortName, listed.size(), {}, true });
}

juce::Array<MidiOutputRouteManager::DeviceEntry> MidiOutputRouteManager::FindMIDIDevicesThread::getList() const
{
    const juce::ScopedLock sl (lock);
    return list;
}

MidiOutputRouteManager::MidiOutputRouteManager (const juce::String& product, std::unique_ptr<MidiPortSystem> portSystem)
    : productName (product), ports (std::move (portSystem)), finder (*ports, product + " out")
{
    // One listing at once, so an openDevice before the first timer tick already finds ports.
    finder.timerCallback();
    finder.startTimer (5000);
}

MidiOutputRouteManager::~MidiOutputRouteManager()
{
    finder.stopTimer();
    deviceList.clear();
    replaceCurrent (nullptr);
    retired.clear();
}

MidiOutputDevice::Ptr MidiOutputRouteManager::getCurrentDevice() const
{
    const juce::SpinLock::ScopedLockType sl (currentLock);
    return current;
}

juce::String MidiOutputRouteManager::getCurrentDeviceName() const
{
    const auto device = getCurrentDevice();
    if (device == nullptr)
        return {};
    // The own port is reported under the alias, which is also how openDevice and getDeviceList
    // name it.
    if (device->getName() == ownPortName())
        return alias;
    return device->getName();
}

void MidiOutputRouteManager::replaceCurrent (MidiOutputDevice::Ptr device)
{
    MidiOutputDevice::Ptr old;
    {
        const juce::SpinLock::ScopedLockType sl (currentLock);
        // Both moves happen under the lock, but the old device is retired outside it, so the spin
        // lock never covers a release.
        old = std::move (current);
        current = std::move (device);
    }
    if (old != nullptr)
        retired.add (old.get());
    // Dropping the local reference first lets the old device's count reach one, so it can close in
    // this same call when the audio thread no longer holds it.
    old = nullptr;
    releaseRetiredDevices();
}

void MidiOutputRouteManager::releaseRetiredDevices()
{
    // A retired device still referenced elsewhere (the audio thread mid-send) waits
    // for the next call; the one whose only holder is this list closes here.
    for (int i = retired.size(); --i >= 0;)
        if (retired.getObjectPointerUnchecked (i)->getReferenceCount() == 1)
            retired.remove (i);
}

bool MidiOutputRouteManager::setCurrentDevice (MidiOutputDevice::Ptr device)
{
    releaseRetiredDevices();

    if (device == nullptr)
    {
        replaceCurrent (nullptr);
        return true;
    }

    bool sameName = false;
    if (const auto existing = getCurrentDevice())
        sameName = existing->getName() == device->getName();
    // On a matching name the running device stays and the given reference is released when this
    // returns.
    if (! sameName)
        replaceCurrent (std::move (device));
    return true;
}

bool MidiOutputRouteManager::openDevice (const juce::String& name)
{
    // Asking again for the current name, the alias included, is a no-op that reports success.
    if (name == getCurrentDeviceName())
        return true;

    if (name.isEmpty())
    {
        setCurrentDevice (nullptr);
        return true;
    }

    refreshDeviceList();

    const auto wanted = (name == alias) ? ownPortName() : name;
    const DeviceEntry* entry = nullptr;
    for (const auto& e : deviceList)
        if (e.name == wanted)
        {
            entry = &e;
            break;
        }

    if (entry == nullptr)
    {
        juce::Logger::writeToLog ("MIDI output not found: " + name);
        return false;
    }

    auto device = entry->ownPort ? ports->createOwnPort (entry->name)
                                 : ports->openOutput ({ entry->name, entry->identifier });
    if (device == nullptr)
    {
        // Reporting success here would make the caller store a port that is not open.
        setCurrentDevice (nullptr);
        juce::Logger::writeToLog ("Error opening MIDI output: " + name);
        return false;
    }

    setCurrentDevice (std::move (device));
    return true;
}

std::map<int, juce::String> MidiOutputRouteManager::getDeviceList()
{
    refreshDeviceList();
    std::map<int, juce::String> result;
    for (const auto& e : deviceList)
        result[e.index] = e.ownPort ? juce::String (alias) : e.name;
    return result;
}

void MidiOutputRouteManager::refreshDeviceList()
{
    releaseRetiredDevices();
    deviceList = finder.getList();

    juce::String currentName;
    if (const auto device = getCurrentDevice())
        currentName = device->getName();
    else
        return;

    for (const auto& e : deviceList)
        if (e.name == currentName)
            return;

    // The current device is missing from the fresh listing, for example an unplugged port, so it
    // is retired.
    setCurrentDevice (nullptr);
}
} // namespace corvane
