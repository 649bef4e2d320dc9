/*
 * Offers the MIDI output ports to a plug-in list and opens or closes the output when an item is
 * picked.
 */
#include "Gui/TWPluginListPopulatorMidi.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Devices/MidiOutputRouteManager.h"

#include <map>

namespace corvane
{
int TWPluginListPopulatorMidi::populate (juce::StringArray& names)
{
    std::map<int, juce::String> devices;
    controller.getMidiOutputDevices (devices);
    auto* audio = controller.getAudioSystem();
    const auto current = audio != nullptr ? audio->getMidiOutputName() : juce::String();

    int position = -1;
    // The map iterates in ascending key order. The current output is matched by its real name,
    // before the program's own port is renamed for display.
    for (const auto& [index, name] : devices)
    {
        if (name == current)
            position = names.size();
        names.add (name == MidiOutputRouteManager::alias ? juce::String (virtualOutputItem) : name);
    }
    return position;
}

juce::String TWPluginListPopulatorMidi::choose (TWPluginList&, const juce::String& name)
{
    if (name.isEmpty())
    {
        // The "None" pick arrives as an empty name and closes the output.
        controller.setMidiOutputDevice (nullptr);
        return {};
    }
    juce::String device = name;
    // The display name of the program's own port goes back to its real name before opening.
    if (name == virtualOutputItem)
        device = MidiOutputRouteManager::alias;
    else if (name == "None")
        device = {};
    return controller.openMidiOutput (device) ? juce::String() : "Could not open midi device: " + device;
}

juce::String TWPluginListPopulatorMidi::clear (TWPluginList&)
{
    return controller.setMidiOutputDevice (nullptr) ? juce::String() : "Could not close midi device";
}
} // namespace corvane
