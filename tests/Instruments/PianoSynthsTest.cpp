/*
 * Checks the piano and electric-piano modules: their names, program lists, parameter names and
 * texts, parameter layouts, and how the built-in module registry creates and orders them. layoutOf
 * asks a module for its parameter layout at a given row count.
 */
#include "Engine/Processors/BuiltInModuleRegistry.h"
#include "Instruments/EPianoSynth.h"
#include "Instruments/InstrumentModules.h"
#include "Instruments/PianoSynth.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
    // Collects the layout that getParameterLayout writes for the given number of rows.
    std::vector<int> layoutOf (ProgrammedSynth& module, int rows)
    {
        std::vector<int> out;
        module.getParameterLayout (rows, out);
        return out;
    }
} // namespace

TEST (PianoSynths, NamesProgramsAndDescriptions)
{
    PianoSynth piano;
    EPianoSynth ePiano;

    EXPECT_EQ (piano.getName(), "MDA Piano");
    EXPECT_EQ (piano.getDescriptiveName(), "Piano");
    EXPECT_EQ (ePiano.getName(), "MDA E-Piano");
    EXPECT_EQ (ePiano.getDescriptiveName(), "E-Piano/Rhodes");

    EXPECT_EQ (piano.getNumPrograms(), 8);
    EXPECT_EQ (piano.getProgramName (0), "Bright");
    EXPECT_EQ (piano.getProgramName (7), "Broken");
    // Index 8 is past the eight programs 0 to 7, so the name falls back to "Default", as -1 and 5
    // do for the five electric-piano programs.
    EXPECT_EQ (piano.getProgramName (8), "Default");
    EXPECT_EQ (ePiano.getNumPrograms(), 5);
    EXPECT_EQ (ePiano.getProgramName (4), "Tremolo");
    EXPECT_EQ (ePiano.getProgramName (-1), "Default");
    EXPECT_EQ (ePiano.getProgramName (5), "Default");

    juce::PluginDescription d;
    ePiano.fillInPluginDescription (d);
    EXPECT_EQ (d.name, "MDA E-Piano");
    EXPECT_EQ (d.descriptiveName, "E-Piano/Rhodes");
    EXPECT_EQ (d.fileOrIdentifier, "MDA E-Piano");
    EXPECT_TRUE (d.isInstrument);
}

TEST (PianoSynths, ParameterNamesTextsAndUnits)
{
    PianoSynth piano;
    EPianoSynth ePiano;

    EXPECT_EQ (piano.getNumParameters(), 12);
    EXPECT_EQ (piano.getParameterName (10), "Random Detuning");
    EXPECT_EQ (piano.getParameterName (11), "Stretch Tuning");
    // Index 40 is past the 12 parameters and still yields the last parameter's name.
    EXPECT_EQ (piano.getParameterName (40), "Stretch Tuning");
    EXPECT_EQ (ePiano.getParameterName (11), "Overdrive");
    EXPECT_EQ (ePiano.getParameterName (3), "Treble Boost");

    const std::pair<int, const char*> pianoTexts[] = {
        { 0, "50 %" }, { 2, "+0.0 %" }, { 4, "20 %" }, { 7, "100 %" }, { 8, "16 voices" }, { 9, "+0.0 cents" }, { 10, "3.0 cents" }, { 11, "+0.0 cents" },
    };
    for (const auto& [index, text] : pianoTexts)
        EXPECT_EQ (piano.getParameterText (index), text) << index;

    const std::pair<int, const char*> ePianoTexts[] = {
        { 2, "0 %" }, { 4, "Pan 0 %" }, { 5, "4.19 Hz" }, { 7, "100 %" }, { 8, "16 voices" }, { 9, "0 cents" }, { 10, "1.1 cents" }, { 11, "0.0 %" },
    };
    for (const auto& [index, text] : ePianoTexts)
        EXPECT_EQ (ePiano.getParameterText (index), text) << index;

    // Program 4 changes parameter 4's text from a pan reading to a tremolo reading.
    ePiano.setCurrentProgram (4);
    EXPECT_EQ (ePiano.getParameterText (4), "Trem 50 %");
}

TEST (PianoSynths, LayoutsAreTheSameForAnyRows)
{
    PianoSynth piano;
    EPianoSynth ePiano;
    // Expected orders for 3 rows, negative entries included.
    EXPECT_EQ (layoutOf (piano, 3), (std::vector<int> { 0, 1, -1, 2, 3, -2, 4, 5, -1, 6, 7, -2, 8, -1, 9, 10, 11 }));
    EXPECT_EQ (layoutOf (ePiano, 3), (std::vector<int> { 0, 1, -1, 6, 7, -2, 2, 3, -1, 4, 5, -2, 9, 10, -1, 11, -1, 8 }));
    // Row counts of 0, 2, 5 and 9 must give the same layout as 3.
    for (const int rows : { 0, 2, 5, 9 })
    {
        EXPECT_EQ (layoutOf (piano, rows), layoutOf (piano, 3)) << rows;
        EXPECT_EQ (layoutOf (ePiano, rows), layoutOf (ePiano, 3)) << rows;
    }
}

TEST (PianoSynths, RegisteredByTheirExactNamesBeforeTheOtherSynthesisers)
{
    BuiltInModuleRegistry registry;
    registerInstrumentModules (registry);

    const std::pair<const char*, const char*> names[] = {
        { "mda Piano", "MDA Piano" }, { "MDA Piano", "MDA Piano" }, { "mda ePiano", "MDA E-Piano" }, { "MDA E-Piano", "MDA E-Piano" },
    };
    // Each module is created from both a lower-case and a capitalised alias, and the created
    // module reports its display name.
    for (const auto& [asked, made] : names)
    {
        const auto module = registry.create (asked, 20);
        ASSERT_NE (module, nullptr) << asked;
        EXPECT_EQ (module->getName(), made);
    }
    // Matching is exact: a case change that isn't in the table gives null.
    EXPECT_EQ (registry.create ("mda piano", 20), nullptr);
    EXPECT_EQ (registry.create ("MDA ePiano", 20), nullptr);

    // After the pad synthesiser, before the JX10 and DX10.
    std::vector<juce::String> order;
    for (const auto& entry : registry.getEntries())
        order.push_back (entry.name);
    const std::vector<juce::String> expected { "Nimbrel", "mda Piano", "MDA Piano", "mda ePiano", "MDA E-Piano", "mda JX10" };
    ASSERT_GE (order.size(), expected.size());
    // Only the first six registered names are compared; the entries after them are free.
    EXPECT_EQ (std::vector<juce::String> (order.begin(), order.begin() + (long) expected.size()), expected);
}
} // namespace corvane
