/*
 * Fills the six lists behind the slot menus. rebuild clears them and adds, in this order: built-in
 * MIDI machines and the user's Lua scripts; built-in instruments, scripted effect modules,
 * built-in effects, seeded cabinets, the built-in reverb and the tools; screened plug-in
 * descriptions, sorted and routed by category; then SFZ banks and impulse files from folders.
 * Folder access, settings and logging all go through the Environment functions given at
 * construction. An exception while reading screened plug-ins is logged, and the steps after it
 * still run.
 */
#include "Application/ModuleCatalogue.h"

#include "Application/ModuleFactory.h"
#include "Effects/Convolution/ConvolverEffect.h"
#include "Effects/Convolution/ReverbEffect.h"
#include "Effects/Scripted/ScriptedEffects.h"
#include "Engine/Platform/FolderWalk.h"
#include "Engine/Platform/GuardedXmlReader.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Instruments/Sfz/SFZSamplerSynth.h"
#include "MidiProcessors/Lua/LuaMidiProcessor.h"

#include <exception>

namespace corvane
{
namespace
{
// A null module adds nothing; otherwise the module fills in its own description.
void addDescriptionOf (ModuleList& list, VSTHostProcessor* module)
{
    if (module == nullptr)
        return;
    juce::PluginDescription description;
    module->fillInPluginDescription (description);
    list.add (description);
}

void addBuiltIn (ModuleList& list, const juce::String& name)
{
    // The module is created only to ask it for its description.
    addDescriptionOf (list, createBuiltInModule (name).get());
}

template <typename Module, typename... Args>
void addDescribed (ModuleList& list, Args&&... args)
{
    // The arguments are forwarded to the module's constructor, and the module is held through
    // VSTHostProcessor::Ptr while its description is read.
    const VSTHostProcessor::Ptr module = new Module (std::forward<Args> (args)...);
    addDescriptionOf (list, module.get());
}
/** The document element of a screened description file, or null for a file
    that is too large, nested too deep, or does not parse whole (the framework
    hands back the part before an error). */
std::unique_ptr<juce::XmlElement> readDescriptionFile (const juce::File& file)
{
    // The size and depth guard runs before JUCE parses, so a file it rejects is never handed to
    // XmlDocument.
    const auto checked = GuardedXmlReader::readFile (file, { ModuleCatalogue::maxDescriptionBytes,
                                                             ModuleCatalogue::maxDescriptionDepth });
    if (! checked)
        return nullptr;
    // A file that passes the guard is read a second time here for the actual parse.
    juce::XmlDocument document (file);
    auto element = document.getDocumentElement();
    return document.getLastParseError().isEmpty() ? std::move (element) : nullptr;
}
} // namespace

const juce::StringArray ModuleCatalogue::skippedScriptNames { "Arpeggiator", "MIDI Monitor", "MIDI Delay Effect",
                                                              "Microtonal", "Transposer" };

ModuleCatalogue::ModuleCatalogue (Environment env) : environment (std::move (env)) {}

// Slot 5 and any negative or unlisted slot fall to the instrument list.
ModuleList& ModuleCatalogue::getListForSlot (int slot)
{
    switch (slot)
    {
        case 0: case 1: case 2: case 3: return midiMachineList;
        case 4: return toolList;
        case 6: case 7: case 8: case 9: case 11: return effectList;
        case 10: case 12: return cabinetList;
        case 13: return reverbList;
        default: return instrumentList;
    }
}

void ModuleCatalogue::rebuild()
{
    // Clearing first makes rebuild a full replacement rather than an append.
    for (auto* list : { &midiMachineList, &toolList, &instrumentList, &effectList, &cabinetList, &reverbList })
        list->clear();

    discoverMidiMachines (midiMachineList);
    // Built-ins come before screened plug-ins, so they head each list in the order added.
    addBuiltIns();

    environment.log ("Reading plugins List");
    // Only the screening step is guarded; the SFZ, cabinet and reverb steps below run even after
    // it throws.
    try
    {
        distributeScreenedPlugins();
    }
    catch (const std::exception& e)
    {
        environment.log ("Error while building list of plugins!");
        environment.log ("   " + juce::String (e.what()));
    }
    catch (...)
    {
        environment.log ("Error while building list of plugins!");
        environment.log ("   Unknown exception");
    }

    environment.log ("  - Sfz samplebanks");
    loadSfzSampleBanks (instrumentList);
    environment.log ("  - Cabinets");
    loadCabinetFolder (cabinetList);
    environment.log ("  - Reverbs");
    loadReverbFolder (reverbList);
}

void ModuleCatalogue::addBuiltIns()
{
    for (const auto* name : { "MDA E-Piano", "MDA Piano", "JX10 AM Synth", "DX10 FM Synth" })
        addBuiltIn (instrumentList, name);

    addScriptedModules();

    for (const auto* name : { "Zuvu Vaderiduz", "Rara Vevevuve RI", "Direct", "Tube Amp", "Solid State Amp",
                              "VD1 Overdrive", "VS9 Screamer", "Chorus", "Delay", "Flanger" })
        addBuiltIn (effectList, name);

    // Each cabinet seed becomes one ConvolverEffect, described by its name, the cabinet kind and
    // the seed.
    for (const auto& cabinet : CabinetSeeds)
        addDescribed<ConvolverEffect> (cabinetList, juce::String (cabinet.name), (int) CabinetKind::cabinet, cabinet.seed,
                                       true, 0, 0);

    // One reverb without a file is always offered.
    addDescribed<ReverbEffect> (reverbList, false, 0, 0);

    for (const auto* name : { "Poly Tuner", "Chord Wheel", "Keyboard", "Waveform", "MIDI Monitor" })
        addBuiltIn (toolList, name);
}

void ModuleCatalogue::addScriptedModules()
{
    const auto folder = environment.userFolder ("Modules");
    // Only the top level of "Modules" is searched. The product kind is passed narrowed to 8 bits.
    for (const auto& file : FolderWalk::findFiles (folder, "*.so", false))
        addDescriptionOf (effectList, createScriptedEffect ((std::uint8_t) getProductKind(), file).get());
}

void ModuleCatalogue::distributeScreenedPlugins()
{
    ModuleList screened;
    loadKnownPluginFiles (screened);
    // Sorting before routing keeps each list's plug-ins in name order after its built-ins.
    screened.sortByName();
    for (const auto& description : screened)
    {
        // The category checks come before isInstrument, so an instrument whose category is
        // "Cabinet" lands in the cabinet list.
        if (description.category == "MidiMachine")
            midiMachineList.add (description);
        else if (description.category == "Cabinet")
            cabinetList.add (description);
        else if (description.category == "Reverb")
            reverbList.add (description);
        else if (description.isInstrument)
            instrumentList.add (description);
        else
            effectList.add (description);
    }
}

void ModuleCatalogue::discoverMidiMachines (ModuleList& list)
{
    for (const auto* name : { "Bassline", "Transposer", "Sustain", "Arpeggiator" })
        addBuiltIn (list, name);

    const auto folder = environment.userFolder ("MIDIMachines");
    for (const auto& file : FolderWalk::findFiles (folder, "*.lua", false))
    {
        const auto name = file.getFileNameWithoutExtension();
        // The true argument makes the match ignore case, so "arpeggiator.lua" is skipped too.
        if (! skippedScriptNames.contains (name, true))
            list.add (makeMidiMachineDescription (file));
    }
}

void ModuleCatalogue::rediscoverMidiMachines()
{
    // Only this list is cleared; the other five lists keep their entries.
    midiMachineList.clear();
    discoverMidiMachines (midiMachineList);
}

void ModuleCatalogue::loadKnownPluginFiles (ModuleList& list)
{
    const auto folder = environment.userFolder ("Plugins64");
    // A missing "Plugins64" folder leaves the list as it was.
    if (! folder.isDirectory())
        return;
    for (const auto* pattern : { "VST_*.txt", "VST3_*.txt", "AudioUnit_*.txt" })
    {
        // Each pattern is searched recursively, so files in subfolders count.
        for (const auto& file : FolderWalk::findFiles (folder, pattern, true))
        {
            juce::PluginDescription description;
            // A description is added only when the guarded read returns an element and JUCE
            // accepts it as a plug-in description.
            if (auto element = readDescriptionFile (file); element != nullptr && description.loadFromXml (*element))
                list.add (description);
        }
    }
}

void ModuleCatalogue::addBankFolder (ModuleList& list, const juce::File& folder)
{
    environment.log ("Loading SFZ samplebanks from: " + folder.getFullPathName());
    // The search is recursive and stops after maxFilesPerFolder matches, with one SFZSamplerSynth
    // built per file to read its description.
    for (const auto& file : FolderWalk::findFiles (folder, "*.sfz", true, maxFilesPerFolder))
    {
        environment.log ("  - " + file.getFileNameWithoutExtension());
        addDescribed<SFZSamplerSynth> (list, file.getFullPathName());
    }
}

void ModuleCatalogue::loadSfzSampleBanks (ModuleList& list)
{
    const auto banks = environment.userFolder ("SampleBanks");
    // When the default banks folder is missing, the "sfzs" folder is not tried either.
    if (banks.getFullPathName().isEmpty() || ! banks.isDirectory())
        return;
    addBankFolder (list, banks);

    const auto chosen = environment.setting ("sfzs");
    // A relative or non-directory "sfzs" setting is ignored.
    if (chosen.isNotEmpty() && juce::File::isAbsolutePath (chosen) && juce::File (chosen).isDirectory())
        addBankFolder (list, juce::File (chosen));
}

void ModuleCatalogue::addImpulseFolder (ModuleList& list, const juce::String& settingKey, const juce::String& title,
                                        bool reverb)
{
    const auto path = environment.setting (settingKey);
    // The setting must name an existing absolute directory; otherwise nothing is added or logged.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).isDirectory())
        return;
    const juce::File folder (path);
    environment.log ("Loading " + title + " from: " + folder.getFullPathName());
    for (const auto& file : FolderWalk::findFiles (folder, "*.wav", true, maxFilesPerFolder))
    {
        // Each .wav becomes a ReverbEffect or a ConvolverEffect built on the file, with the same
        // trailing arguments as the built-in reverb and cabinets.
        if (reverb)
            addDescribed<ReverbEffect> (list, file, false, 0, 0);
        else
            addDescribed<ConvolverEffect> (list, file, true, 0, 0);
    }
}

// Cabinet files come only from the "cabinets" setting, not from a user folder.
void ModuleCatalogue::loadCabinetFolder (ModuleList& list) { addImpulseFolder (list, "cabinets", "Cabinets", false); }

void ModuleCatalogue::loadReverbFolder (ModuleList& list) { addImpulseFolder (list, "reverbs", "Reverbs", true); }
} // namespace corvane
