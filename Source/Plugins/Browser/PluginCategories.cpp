/*
 * Sorts modules into the browser's category lists by format name and instrument flag, keeping the
 * order of the combined list.
 */
#include "Plugins/Browser/PluginCategories.h"

namespace corvane
{
namespace
{
// Returns a `PluginCategory` index, or -1 for a format that no list takes; VST and VST3 share the
// same lists.
int categoryOf (const juce::PluginDescription& description)
{
    const auto& format = description.pluginFormatName;
    if (format == "VST" || format == "VST3")
        return description.isInstrument ? vstInstrumentCategory : vstEffectCategory;
    if (format == "AudioUnit")
        return description.isInstrument ? audioUnitInstrumentCategory : audioUnitEffectCategory;
    if (format == "SFZ")
        return sfzCategory;
    if (format == "MidiMachine")
        return midiMachineCategory;
    if (format == "Cabinet")
        return cabinetCategory;
    if (format == "Reverb")
        return reverbCategory;
    return -1;
}
} // namespace

void distributeByCategory (const ModuleList& combined, PluginCategoryLists& lists)
{
    // Emptied first, so repeated calls do not pile up entries.
    for (auto& list : lists)
        list.clear();
    for (const auto& description : combined)
        if (const auto category = categoryOf (description); category >= 0)
            lists[(size_t) category].add (description);
}
} // namespace corvane
