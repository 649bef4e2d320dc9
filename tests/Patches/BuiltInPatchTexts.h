#pragma once

#include <juce_core/juce_core.h>

namespace corvane::test
{
/** The two built-in patches, "Test Piano" and "Rhodes", as patch file texts. */
inline juce::String patchText (std::initializer_list<std::pair<const char*, const char*>> keys)
{
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<patch>\r\n");
    for (const auto& [key, value] : keys)
        text << "  <" << key << " value=\"" << value << "\"/>\r\n";
    return text + "</patch>\r\n";
}

inline juce::String testPianoText()
{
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
        { "instrument-state-64", "76......DtdT7C6QgqO....+....7yiBWeOWOJL+jBWO5C...vO...f+....7SamumO....+HjbocFZzAfauA...Pn....gB...A....." },
        { "instrument-32", "MDA Piano" },
        { "instrument-state-32", "76......DtdT7C6QgqO....+....7yiBWeOWOJL+jBWO5C...vO...f+....7SamumO....+HjbocFZzAfauA...Pn....gB...A....." },
        { "reverb", "Reverb" },
        { "reverb-state", "13.kQqpdC5ijo.YCWOp9." },
        { "description", "The built-in Piano." },
    });
}

inline juce::String rhodesText()
{
    return patchText ({
        { "instrument-gain", "1" },
        { "instrument-32", "MDA E-Piano" },
        { "instrument-64", "MDA E-Piano" },
        { "velocity-tone", "0.75" },
        { "tool", "Keyboard" },
        { "description", "The built-in Rhodes instrument." },
        { "midimachine2", "Transposer" },
        { "midimachine2-state", "20.....+....7C................" },
        { "instrument-state-32", "76..........7C...vO....+....7C...vOlYlI+....5C...vO....+....7iAAVgO......Eagkla.7labITcowFYywkUoMWcgw1TzA" },
        { "instrument-state-64", "76..........7C...vO....+....7C...vOlYlI+....5C...vO....+....7iAAVgO......Eagkla.7labITcowFYywkUoMWcgw1TzA" },
        { "reverb", "Reverb" },
        { "reverb-state", "13.k0MeWHGV+.iI....+." },
    });
}
} // namespace corvane::test
