/*
 * Checks distributeByCategory, which splits one combined ModuleList into the per-category lists of
 * a PluginCategoryLists. Each format and instrument flag lands in at most one list, and format
 * names must match exactly, so unknown or differently cased formats land nowhere. Every list is
 * emptied before it is filled, and each list keeps the order of the combined list.
 */
#include "Plugins/Browser/PluginCategories.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
// Derives the file path from the name, so each name gives a distinct file.
juce::PluginDescription typeOf (const juce::String& name, const juce::String& format, bool instrument)
{
    juce::PluginDescription d;
    d.name = name;
    d.pluginFormatName = format;
    d.isInstrument = instrument;
    d.fileOrIdentifier = "/plugins/" + name;
    return d;
}

juce::StringArray namesIn (const ModuleList& list) { return list.getNames(); }
} // namespace

TEST (PluginCategoriesTest, EachFormatAndInstrumentFlagLandsInItsOneList)
{
    struct Case
    {
        const char* format;
        bool instrument;
        int category; // -1: no list
    };
    // Lower-case vst3, Built-in and the empty format fall into no list, which shows that format
    // names are compared exactly.
    const Case cases[] = {
        { "VST3", true, vstInstrumentCategory },         { "VST3", false, vstEffectCategory },
        { "VST", true, vstInstrumentCategory },          { "VST", false, vstEffectCategory },
        { "AudioUnit", true, audioUnitInstrumentCategory }, { "AudioUnit", false, audioUnitEffectCategory },
        { "SFZ", true, sfzCategory },                    { "MidiMachine", false, midiMachineCategory },
        { "Cabinet", false, cabinetCategory },           { "Reverb", false, reverbCategory },
        { "vst3", true, -1 },                            { "Built-in", true, -1 },
        { "Built-in", false, -1 },                       { "", false, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.format) + (c.instrument ? " instrument" : " effect"));
        ModuleList combined;
        combined.add (typeOf ("Only", c.format, c.instrument));
        PluginCategoryLists lists;
        lists[reverbCategory].add (typeOf ("Stale", "Reverb", false)); // every list starts afresh
        distributeByCategory (combined, lists);
        // Checks every list, so the test fails if a type lands in two lists or if the stale Reverb
        // entry survives.
        for (int category = 0; category < numPluginCategories; ++category)
            EXPECT_EQ (lists[(size_t) category].size(), category == c.category ? 1 : 0) << "list " << category;
    }
}

TEST (PluginCategoriesTest, ListsKeepTheCombinedOrder)
{
    ModuleList combined;
    for (const auto* name : { "Beta", "Synth 10", "alpha", "Synth 2" })
        combined.add (typeOf (name, "VST3", juce::String (name).startsWith ("Synth")));
    // Sorted before splitting, so the lists can show that the split keeps the combined order:
    // alpha, Beta, Synth 2, Synth 10.
    combined.sortByName();
    PluginCategoryLists lists;
    distributeByCategory (combined, lists);
    EXPECT_EQ (namesIn (combined), juce::StringArray ({ "alpha", "Beta", "Synth 2", "Synth 10" }));
    EXPECT_EQ (namesIn (lists[vstInstrumentCategory]), juce::StringArray ({ "Synth 2", "Synth 10" }));
    EXPECT_EQ (namesIn (lists[vstEffectCategory]), juce::StringArray ({ "alpha", "Beta" }));
}
} // namespace corvane
