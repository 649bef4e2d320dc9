#pragma once

#include "Application/ModuleList.h"

#include <functional>

namespace corvane
{
/** The six lists from which every slot list offers modules: the built-in
    MIDI machines, tools, instruments, effects, cabinets and reverb, the
    user's Lua scripts, scripted effect modules, SFZ banks, impulse files from
    the user's folders, and the external plug-ins the scanner screened.

    What it reads of the controller comes in as functions, so the catalogue can
    be built over any folders: the user folder of a name (created when
    missing), a settings text and the log.

    Message thread.
*/
class ModuleCatalogue
{
public:
    struct Environment
    {
        std::function<juce::File (const juce::String& name)> userFolder;
        std::function<juce::String (const juce::String& key)> setting;
        std::function<void (const juce::String& line)> log;
    };

    /** Script names in "MIDIMachines" that are never listed (any case): the
        built-in machines and tools of the same names take their place. */
    static const juce::StringArray skippedScriptNames;

    explicit ModuleCatalogue (Environment environment);
    virtual ~ModuleCatalogue() = default;

    /** Clears and refills the six lists. */
    void rebuild();

    /** The list offered for a module slot: 0-3 MIDI machines, 4 tools, 6-9 and
        11 effects, 10 and 12 cabinets, 13 reverb, any other instruments. */
    ModuleList& getListForSlot (int slot);

    /** The built-in MIDI machines, then the user's scripts. */
    void discoverMidiMachines (ModuleList& list);
    /** Clears the MIDI-machine list and discovers again (external MIDI machines are not restored). */
    void rediscoverMidiMachines();
    /** Every readable screened plug-in description of "Plugins64". */
    virtual void loadKnownPluginFiles (ModuleList& list);
    void loadSfzSampleBanks (ModuleList& list);
    void loadCabinetFolder (ModuleList& list);
    void loadReverbFolder (ModuleList& list);

    /** At most this many matching files are taken from each impulse or bank folder. */
    static constexpr int maxFilesPerFolder = 1000;
    /** Screened description files larger or nested deeper are no description. */
    static constexpr juce::int64 maxDescriptionBytes = 1 << 20;
    static constexpr int maxDescriptionDepth = 32;

    ModuleList midiMachineList, toolList, instrumentList, effectList, cabinetList, reverbList;

private:
    void addBuiltIns();
    void addScriptedModules();
    void distributeScreenedPlugins();
    void addBankFolder (ModuleList& list, const juce::File& folder);
    void addImpulseFolder (ModuleList& list, const juce::String& settingKey, const juce::String& title, bool reverb);

    Environment environment;
};
} // namespace corvane
