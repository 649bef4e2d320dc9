/*
 * Builds the texts of the built-in patches on demand. findText matches the name and hands
 * patchText a list of key-value pairs. patchText writes each pair as one empty element named by
 * the key, with the value in its value attribute, all inside a patch root. Each instrument state
 * is a shared constant, so both instrument keys of a patch load the same state text.
 */
#include "Patches/BuiltInPatches.h"

namespace corvane
{
namespace
{
juce::String patchText (std::initializer_list<std::pair<const char*, const char*>> keys)
{
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<patch>\n");
    // Elements appear in the order of the list, and each value is inserted as written.
    for (const auto& [key, value] : keys)
        text << "  <" << key << " value=\"" << value << "\"/>\n";
    return text + "</patch>\n";
}

const char* const pianoState = "76......DtdT7C6QgqO....+....7yiBWeOWOJL+jBWO5C...vO...f+....7SamumO....+HjbocFZzAfauA...Pn....gB...A.....";
const char* const ePianoState = "76..........7C...vO....+....7C...vOlYlI+....5C...vO....+....7iAAVgO......Eagkla.7labITcowFYywkUoMWcgw1TzA";
} // namespace

std::optional<juce::String> BuiltInPatches::findText (const juce::String& name)
{
    // Names are compared exactly and case-sensitively, so only these spellings select a built-in
    // patch.
    if (name.isEmpty() || name == "Default")
        return patchText ({ { "description", "The Default patch has no modules loaded and thus will not output any sound. Add modules above." } });

    // Both instrument slots, 64 and 32, name the same module and share pianoState. The state
    // strings are stored as given and are never parsed here.
    if (name == "Test Piano")
        return patchText ({
            { "tool", "Keyboard" },
            { "polyphony", "6" },
            { "velocity-gain", "0.5" },
            { "velocity-tone", "0.54000002145767211914" },
            { "velocity-curve", "0" },
            { "instrument-gain", "0.62000000476837158203" },
            { "amp-gain", "0.68000000715255737305" },
            { "master-mix", "0.75" },
            { "master-gain", "1.75" },
            { "midimachine1", "Sustain" },
            { "midimachine1-state", "8.Jb8H7....7C" },
            { "midimachine2", "Transposer" },
            { "midimachine2-state", "20....f9....7C.....DHP.7......" },
            { "instrument-64", "MDA Piano" },
            { "instrument-state-64", pianoState },
            { "reverb", "Reverb" },
            { "reverb-state", "13.kQqpdC5ijo.YCWOp9." },
            { "instrument-32", "MDA Piano" },
            { "instrument-state-32", pianoState },
            { "description", "The built-in Piano." },
        });

    // Unlike Test Piano, this patch sets only the second MIDI machine slot and fewer gains, so
    // every other key is absent from its text.
    if (name == "Rhodes")
        return patchText ({
            { "instrument-gain", "1" },
            { "instrument-32", "MDA E-Piano" },
            { "instrument-64", "MDA E-Piano" },
            { "velocity-tone", "0.75" },
            { "tool", "Keyboard" },
            { "description", "The built-in Rhodes instrument." },
            { "midimachine2", "Transposer" },
            { "midimachine2-state", "20.....+....7C................" },
            { "instrument-state-32", ePianoState },
            { "instrument-state-64", ePianoState },
            { "reverb", "Reverb" },
            { "reverb-state", "13.k0MeWHGV+.iI....+." },
        });

    // Any other name yields nothing, so the caller can look for a patch file instead.
    return std::nullopt;
}
} // namespace corvane
