/*
 * Expected contents of each factory patch for the bass and guitar sets, used as test data. Each
 * Makeup gives a patch name, the display name held in each occupied slot, and a masterWet flag.
 * rack() expands those slots into a fixed list of 14 names indexed by slot. bassSet and guitarSet
 * return function-local static vectors that are built on the first call and shared by every later
 * caller. Tests can iterate a set and compare a patch's rack against rack() directly. Entries may
 * be listed in any order, because rack() places each one by its slot number.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace corvane::test
{
/** What a factory patch holds, slot by slot, as the product's tables give it
    (typed here from them, not from the maker's recipes). */
struct Makeup
{
    // The patch's name. The same name can appear in both sets with different slots, as "Bassline
    // Playalong" does, so each set is looked up on its own.
    const char* name;
    // Pairs of slot number and display name. Any slot left out reads as "". One display name can
    // fill two slots of the same patch, as "Flanger" does at 6 and 9 in "Deep Edge". Cabinet
    // names, including the bracketed part, are compared as whole strings.
    std::vector<std::pair<int, const char*>> slots;
    // False unless given. Only "Bassline Playalong" in both sets and "Deep Blues Banjo" in the
    // guitar set set it to true.
    bool masterWet = false;

    /** Display names of slots 0-13 ("" for an empty slot). */
    juce::StringArray rack() const
    {
        // The list starts with one empty string per slot, so every slot has an index even when the
        // patch leaves it empty.
        juce::StringArray names;
        // The bound 13 is inclusive, giving 14 entries, which matches the slot numbering listed
        // above bassSet.
        for (int slot = 0; slot <= 13; ++slot)
            names.add ({});
        // Each entry overwrites its slot's empty string by index. If a slot were listed twice, the
        // later entry would win.
        for (const auto& [slot, name] : slots)
            names.set (slot, name);
        // Example: "Deep Feedback" gives "Rara Vevevuve RI" at 7, "VS9 Screamer" at 8, "Delay" at
        // 11, "Reverb" at 13 and "" in the other ten slots.
        return names;
    }
};

// Slots: 0-3 MIDI machines, 4 tool, 5 instrument, 6 instrument effect, 7 stomp effect,
// 8 amp, 9 amp effect, 10 amp cabinet, 11 master effect, 12 reverb cabinet, 13 reverb.
inline const std::vector<Makeup>& bassSet()
{
    // Twelve bass patches. Not every patch fills slot 5: "Deep Feedback" has no instrument and no
    // slot-4 tool, so both read "".
    static const std::vector<Makeup> set {
        { "Bassline Playalong", { { 5, "JX10 AM Synth" }, { 0, "Bassline" }, { 1, "Add Bass Note" }, { 6, "Flanger" }, { 7, "VS9 Screamer" },
                                  { 8, "Delay" }, { 10, "Cabinet 1 (1_1801053456648607582)" }, { 13, "Reverb" }, { 4, "Keyboard" } }, true },
        { "Canon in D", { { 5, "DX10 FM Synth" }, { 1, "Transposer" }, { 2, "Arpeggiator" }, { 8, "Direct" }, { 13, "Reverb" }, { 4, "Chord Wheel" } } },
        { "Bass Jazz", { { 5, "JX10 AM Synth" }, { 1, "Transposer" }, { 7, "Rara Vevevuve RI" }, { 11, "Tube Amp" },
                         { 12, "Cabinet 1 (1_1801053456648607582)" }, { 13, "Reverb" } } },
        { "Weeping", { { 5, "JX10 AM Synth" }, { 0, "Sustain" }, { 1, "Transposer" }, { 2, "Add Bass Note" }, { 9, "Chorus" },
                       { 10, "Cabinet 1 (1_1801053456648607582)" }, { 13, "Reverb" }, { 4, "Keyboard" } } },
        { "Bass Synth", { { 5, "JX10 AM Synth" }, { 0, "Sustain" }, { 1, "Transposer" }, { 2, "Add Bass Note" }, { 9, "Chorus" },
                          { 10, "Cabinet 1 (1_1801053456648607582)" }, { 13, "Reverb" }, { 4, "Poly Tuner" } } },
        { "Sub bass", { { 5, "JX10 AM Synth" }, { 0, "Sustain" }, { 1, "Transposer" }, { 8, "Direct" },
                        { 12, "Cabinet 1 (1_1801053456648607582)" }, { 13, "Reverb" }, { 4, "MIDI Monitor" } } },
        { "Drawbar Bass", { { 5, "JX10 AM Synth" }, { 2, "Sustain" }, { 7, "Rara Vevevuve RI" }, { 11, "Tube Amp" },
                            { 12, "Cabinet 1 (1_1801053456648607582)" }, { 13, "Reverb" } } },
        { "Glide Synth", { { 5, "JX10 AM Synth" }, { 1, "Transposer" }, { 2, "Add Bass Note" }, { 6, "Delay" }, { 8, "Tube Amp" },
                           { 10, "Cabinet 1 (1_1801053456648607582)" }, { 13, "Reverb" } } },
        { "Deep Feedback", { { 7, "Rara Vevevuve RI" }, { 8, "VS9 Screamer" }, { 11, "Delay" }, { 13, "Reverb" } } },
        { "Fretless Synth", { { 5, "JX10 AM Synth" }, { 0, "Sustain" }, { 1, "Transposer" }, { 2, "Add Bass Note" }, { 13, "Reverb" },
                              { 4, "Poly Tuner" } } },
        { "Percussive", { { 5, "DX10 FM Synth" }, { 0, "Sustain" }, { 1, "Arpeggiator" }, { 2, "Transposer" }, { 8, "Direct" },
                          { 13, "Reverb" }, { 4, "Chord Wheel" } } },
        { "Pianoman", { { 5, "MDA Piano" }, { 0, "Sustain" }, { 1, "Arpeggiator" }, { 2, "Transposer" }, { 8, "Direct" }, { 13, "Reverb" },
                        { 4, "Chord Wheel" } } },
    };
    // A reference to the static, which stays valid for the rest of the program.
    return set;
}

inline const std::vector<Makeup>& guitarSet()
{
    // Twenty-six guitar patches. "Rhodes" fills only slots 4 and 5. "Rara Vevevuve RI" is both a
    // patch name here and a slot display name in several patches, so a test must not confuse the
    // two.
    static const std::vector<Makeup> set {
        { "Power Hi-Gain", { { 5, "JX10 AM Synth" }, { 0, "Transposer" }, { 7, "Zuvu Vaderiduz" }, { 8, "VD1 Overdrive" }, { 9, "Tube Amp" },
                             { 11, "Delay" }, { 12, "Cabinet 1 (1_1681741292344781854)" }, { 13, "Reverb" }, { 4, "Keyboard" } } },
        { "Rhodes", { { 5, "MDA E-Piano" }, { 4, "Keyboard" } } },
        { "Strum, I'll Sing for You", { { 5, "JX10 AM Synth" }, { 6, "Delay" }, { 7, "Rara Vevevuve RI" }, { 11, "Delay" },
                                        { 12, "Cabinet 1 (1_1801053456648607582)" }, { 13, "Reverb" }, { 4, "Keyboard" } } },
        { "Velocity Backing", { { 5, "JX10 AM Synth" }, { 6, "Delay" }, { 8, "Tube Amp" }, { 10, "Cabinet 1 (1_1681741292344781854)" },
                                { 13, "Reverb" }, { 4, "Keyboard" } } },
        { "Double Lead", { { 5, "JX10 AM Synth" }, { 0, "Transposer" }, { 8, "Tube Amp" }, { 10, "Cabinet 1 (1_1051946620467486232)" },
                           { 13, "Reverb" }, { 4, "Poly Tuner" } } },
        { "Bass Strings", { { 5, "JX10 AM Synth" }, { 1, "Transposer" }, { 6, "Delay" }, { 7, "Zuvu Vaderiduz" }, { 11, "Tube Amp" },
                            { 12, "Cabinet 5 (1_1801053456648607582)" }, { 13, "Reverb" }, { 4, "Keyboard" } } },
        { "Deep Steel Drum", { { 0, "Sustain" }, { 7, "Zuvu Vaderiduz" }, { 8, "Tube Amp" }, { 10, "Cabinet 6 (1_2352597776958060087)" },
                               { 11, "Delay" }, { 13, "Reverb" }, { 4, "Poly Tuner" } } },
        { "Acoustic Piano", { { 5, "MDA Piano" }, { 0, "Sustain" }, { 1, "Transposer" }, { 13, "Reverb" } } },
        { "Bassline Playalong", { { 5, "JX10 AM Synth" }, { 0, "Bassline" }, { 7, "Chorus" }, { 8, "Delay" },
                                  { 10, "Cabinet 2 (1_1681741292344781854)" }, { 13, "Reverb" }, { 4, "Keyboard" } }, true },
        { "Deep Blues Banjo", { { 5, "DX10 FM Synth" }, { 0, "Transposer" }, { 7, "Zuvu Vaderiduz" }, { 8, "Tube Amp" },
                                { 10, "Cabinet 5 (1_1801053456648607582)" }, { 11, "Delay" }, { 13, "Reverb" }, { 4, "Keyboard" } }, true },
        { "Deep Clean Pipes", { { 7, "Zuvu Vaderiduz" }, { 11, "Delay" }, { 13, "Reverb" } } },
        { "Deep Clean Tapping", { { 7, "Zuvu Vaderiduz" }, { 11, "Delay" }, { 13, "Reverb" }, { 4, "Poly Tuner" } } },
        { "Deep Country", { { 7, "Zuvu Vaderiduz" }, { 10, "Cabinet 5 (1_1801053456648607582)" }, { 11, "Delay" }, { 13, "Reverb" } } },
        { "Deep Driving Blues", { { 7, "Zuvu Vaderiduz" }, { 9, "Tube Amp" }, { 10, "Cabinet 5 (1_1801053456648607582)" }, { 11, "Delay" },
                                  { 13, "Reverb" }, { 4, "Poly Tuner" } } },
        { "Deep Edge", { { 5, "JX10 AM Synth" }, { 0, "Sustain" }, { 6, "Flanger" }, { 7, "Zuvu Vaderiduz" }, { 9, "Flanger" },
                         { 10, "Cabinet 5 (1_1801053456648607582)" }, { 11, "Delay" }, { 13, "Reverb" }, { 4, "Poly Tuner" } } },
        { "Deep Extreme", { { 7, "Zuvu Vaderiduz" }, { 8, "Tube Amp" }, { 9, "Chorus" }, { 10, "Cabinet 5 (1_1801053456648607582)" },
                            { 11, "Delay" }, { 13, "Reverb" } } },
        { "Deep Jazzrock Dynamic", { { 5, "MDA E-Piano" }, { 0, "Sustain" }, { 7, "Zuvu Vaderiduz" }, { 8, "Tube Amp" }, { 9, "Chorus" },
                                     { 10, "Cabinet 5 (1_1801053456648607582)" }, { 11, "Delay" }, { 13, "Reverb" } } },
        { "Drawbar Organ", { { 5, "JX10 AM Synth" }, { 1, "Add Bass Note" }, { 2, "Sustain" }, { 6, "Tube Amp" }, { 7, "Rara Vevevuve RI" },
                             { 12, "Cabinet 5 (1_1801053456648607582)" }, { 13, "Reverb" } } },
        { "Drawbar Rock", { { 5, "JX10 AM Synth" }, { 0, "Sustain" }, { 6, "Tube Amp" }, { 7, "Zuvu Vaderiduz" }, { 8, "VS9 Screamer" },
                            { 9, "Tube Amp" }, { 11, "Delay" }, { 12, "Cabinet 5 (1_1801053456648607582)" }, { 13, "Reverb" } } },
        { "Electric Piano", { { 5, "MDA E-Piano" }, { 0, "Sustain" }, { 7, "Rara Vevevuve RI" }, { 12, "Cabinet 1 (1_1801053456648607582)" },
                              { 13, "Reverb" }, { 4, "Keyboard" } } },
        { "Hexdrive Lead", { { 7, "Zuvu Vaderiduz" }, { 8, "Chorus" }, { 11, "Delay" }, { 13, "Reverb" } } },
        { "Deep Echo Dance", { { 5, "JX10 AM Synth" }, { 0, "Sustain" }, { 1, "Transposer" }, { 2, "Add Bass Note" }, { 6, "Flanger" },
                               { 7, "Zuvu Vaderiduz" }, { 10, "Cabinet 1 (1_1801053456648607582)" }, { 11, "Delay" }, { 13, "Reverb" },
                               { 4, "Poly Tuner" } } },
        { "Deep Jimmie", { { 5, "JX10 AM Synth" }, { 7, "Zuvu Vaderiduz" }, { 8, "Tube Amp" }, { 10, "Custom Cabinet (1_7914439748186176772)" },
                           { 11, "Delay" }, { 13, "Reverb" }, { 4, "Poly Tuner" } } },
        { "Deep Reggae Dub Piano", { { 5, "MDA Piano" }, { 0, "Sustain" }, { 1, "Transposer" }, { 2, "Add Bass Note" }, { 7, "Zuvu Vaderiduz" },
                                     { 11, "Delay" }, { 13, "Reverb" }, { 4, "Poly Tuner" } } },
        { "Deep Techno Fluty", { { 7, "Zuvu Vaderiduz" }, { 10, "Cabinet 5 (1_1801053456648607582)" }, { 11, "Delay" }, { 13, "Reverb" } } },
        { "Rara Vevevuve RI", { { 7, "Rara Vevevuve RI" }, { 11, "Delay" }, { 13, "Reverb" } } },
    };
    // Returned the same way as bassSet, so both sets are built once and can be compared across
    // tests without copying.
    return set;
}
} // namespace corvane::test
