#pragma once

#include "Engine/Devices/MidiOutputDevice.h"
#include "Engine/Devices/MidiPortSystem.h"

#include <juce_events/juce_events.h>

#include <map>
#include <memory>

namespace corvane
{
/** Keeps the list of MIDI output ports up to date, holds the one port the user
    chose and hands it to the audio thread, which sends each block's MIDI at once.

    The program's own port (product name + " out") is reported and stored under
    the alias "virtualmidi"; the framework never lists it among the system's
    outputs, so the listing carries an entry of its own for it whenever the
    machine can publish ports.

    Threads: everything runs on the message thread except getCurrentDevice, which
    the audio thread calls once per block with MIDI to send. A replaced device is
    kept in a retirement list until only that list holds it, so the audio thread
    never drops the last reference and never closes a port.
*/
class MidiOutputRouteManager
{
public:
    struct DeviceEntry
    {
        juce::String name;
        int index = 0;              // position in the system's port list, skipped ports included
        juce::String identifier;    // how the framework opens the port
        bool ownPort = false;       // the program's own published port
    };

    static constexpr const char* alias = "virtualmidi";

    MidiOutputRouteManager (const juce::String& productName, std::unique_ptr<MidiPortSystem> ports);
    ~MidiOutputRouteManager();

    /** Audio thread: a new reference to the current device, or none. */
    MidiOutputDevice::Ptr getCurrentDevice() const;

    /** "" without a device, "virtualmidi" for the program's own port, else the port's name. */
    juce::String getCurrentDeviceName() const;

    /** Makes the device current unless one of the same name already is (then the
        given one is released); none makes no device current. Always true. */
    bool setCurrentDevice (MidiOutputDevice::Ptr device);

    /** Opens a port by its listed name (or the alias); "" closes the current one.
        False, with a log line, when the name is not listed or the port fails to open. */
    bool openDevice (const juce::String& name);

    /** Refreshes and returns index -> name for the output chooser; the own port
        is listed under the alias, as getCurrentDeviceName reports it. */
    std::map<int, juce::String> getDeviceList();

    /** Takes the finder's latest listing; drops the current device when it is no longer listed. */
    void refreshDeviceList();

    /** The periodic lister. Despite the name it has no thread: its timer runs on the message thread. */
    class FindMIDIDevicesThread : public juce::Timer
    {
    public:
        FindMIDIDevicesThread (MidiPortSystem& ports, const juce::String& ownPortName);
        ~FindMIDIDevicesThread() override;

        void timerCallback() override;
        juce::Array<DeviceEntry> getList() const;

    private:
        MidiPortSystem& ports;
        juce::String ownPortName;
        juce::CriticalSection lock;
        juce::Array<DeviceEntry> list;
    };

    /** The lister, so that a listing can be asked for without waiting for its timer. */
    FindMIDIDevicesThread& getFinder() noexcept { return finder; }

private:
    void replaceCurrent (MidiOutputDevice::Ptr device);
    void releaseRetiredDevices();
    juce::String ownPortName() const { return productName + " out"; }

    juce::String productName;
    std::unique_ptr<MidiPortSystem> ports;
    FindMIDIDevicesThread finder;
    juce::Array<DeviceEntry> deviceList;

    // Guards only the pointer copy and the swap, never a send or a deletion.
    mutable juce::SpinLock currentLock;
    MidiOutputDevice::Ptr current;
    juce::ReferenceCountedArray<MidiOutputDevice> retired;
};
} // namespace corvane
