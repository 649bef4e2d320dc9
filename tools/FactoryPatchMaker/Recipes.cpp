/*
 * Holds the factory recipes of the guitar and bass sets as aggregate tables of Recipe and
 * RecipeModule values. Small helpers build the modules that recur. They turn octaves, keys and
 * tempos into the normalised 0-1 values that PatchMaker::make hands to setParameter. Slots come
 * from the Slot enum, and the cabinet strings are full module names passed to loadModule
 * unchanged. getRecipes owns both tables as function-local statics and returns them by reference.
 */
#include "PatchMaker.h"

namespace corvane
{
namespace
{
// Cabinets by the names and seeds the patches load them by.
constexpr const char* cabinet1 = "Cabinet 1 (1_1801053456648607582)";
// Used by "Power Hi-Gain" and "Velocity Backing". Like every cabinet here, the whole string,
// suffix included, must be a loadable module name, or make fails with that module's load error.
constexpr const char* cabinet1Bright = "Cabinet 1 (1_1681741292344781854)";
// Used only by "Double Lead".
constexpr const char* cabinet1Small = "Cabinet 1 (1_1051946620467486232)";
// Used only by the guitar set's "Bassline Playalong".
constexpr const char* cabinet2 = "Cabinet 2 (1_1681741292344781854)";
// Loaded by several guitar recipes, in either the ampCabinet or the reverbCabinet slot; no bass
// recipe uses it.
constexpr const char* cabinet5 = "Cabinet 5 (1_1801053456648607582)";
// Used only by "Deep Steel Drum".
constexpr const char* cabinet6 = "Cabinet 6 (1_2352597776958060087)";
// Used only by "Deep Jimmie".
constexpr const char* customCabinet = "Custom Cabinet (1_7914439748186176772)";

// Slot indices handed to loadModule and getSlotProcessor. Slot 3 has no name here;
// PatchMaker::make scans slots 0-3 for Lua scripts, which covers machine1 to machine3.
enum Slot
{
    // The machine slots take Sustain, Bassline, Add Bass Note, transposers and arpeggiators.
    // transposer also starts here before at moves it.
    machine1 = 0,
    machine2 = 1,
    machine3 = 2,
    // Keyboards, tuners, chord wheels and the MIDI monitor go here.
    tool = 4,
    // Left empty by recipes such as "Deep Feedback" and "Deep Clean Pipes".
    instrument = 5,
    // Takes effects such as Flanger, Delay and a Tube Amp in the recipes.
    instrumentEffect = 6,
    stompEffect = 7,
    // Holds whatever the recipe puts in it, not only amps: "Direct", "Delay", "Chorus" and "VS9
    // Screamer" are all loaded here.
    amp = 8,
    ampEffect = 9,
    // Both ampCabinet and reverbCabinet take the cabinet names above, and no recipe fills both of
    // them.
    ampCabinet = 10,
    // Delays from echo and Tube Amps are loaded here.
    masterEffect = 11,
    reverbCabinet = 12,
    // Only room fills this slot.
    reverb = 13
};

// Room Size and Dry / Wet are passed through as given. The defaults 0.45 and 0.25 are what the
// bass "Bassline Playalong" gets from room(). "Dry / Wet" is spaced, unlike echo's "Dry/Wet".
// setUpModule compares names exactly, so each must match its module's own spelling.
RecipeModule room (float size = 0.45f, float wet = 0.25f) { return { reverb, "Reverb", nullptr, { { "Room Size", size }, { "Dry / Wet", wet } } }; }
// Octaves map onto 0-1 in quarter steps around 0.5: -1 gives 0.25, 0 gives 0.5 and 1 gives 0.75,
// so -2 and 2 reach the ends. Semitones map in 24ths around 0.5: 0 gives 0.5 and 12 gives 1.0.
// Slot 0 is only a starting value; every recipe places the result with at.
RecipeModule transposer (int octaves, int semitones = 0)
{
    return { 0, "Transposer", nullptr, { { "Octaves", (float) octaves * 0.25f + 0.5f }, { "Semitones", (float) semitones / 24.0f + 0.5f } } };
}
// Time, feedback and wet are already normalised and pass through unchanged. For example, "Deep
// Country" gives 0.12, 0.0 and 0.3.
RecipeModule echo (int slot, float time, float feedback, float wet)
{
    return { slot, "Delay", nullptr, { { "Delay Time", time }, { "Feedback", feedback }, { "Dry/Wet", wet } } };
}
// Loads the named program first and then sets Drive over it, in the order setUpModule applies
// them.
RecipeModule tube (int slot, const char* program, float drive)
{
    return { slot, "Tube Amp", program, { { "Drive", drive } } };
}
// Both always use the stompEffect slot and set only a program. The program name must be one the
// module lists, or make fails with "no program".
RecipeModule vaderiduz (const char* program) { return { stompEffect, "Zuvu Vaderiduz", program }; }
RecipeModule vevevuve (const char* program) { return { stompEffect, "Rara Vevevuve RI", program }; }
/** Arpeggiator and chord wheel in a major key (0 = C). */
RecipeModule arpeggiator (int slot, int key, float bpm)
{
    // Key and tempo become fractions. Key 2 (D) gives 2/11 ≈ 0.18, key 7 gives 7/11 ≈ 0.64 and key
    // 11 gives 1.0. A bpm of 80 gives 0.4, 140 gives 0.7 and 200 gives 1.0.
    return { slot, "Arpeggiator", nullptr, { { "Tonic/Root", (float) key / 11.0f }, { "Mode", 0.0f }, { "BPM", bpm / 200.0f } } };
}
// Fixed to the tool slot, with Root on the same key/11 scale as the arpeggiator. The recipes pair
// the two with equal keys: 2 in "Canon in D", 0 in "Percussive" and 7 in "Pianoman".
RecipeModule chordWheel (int key) { return { tool, "Chord Wheel", nullptr, { { "Root", (float) key / 11.0f }, { "Mode", 0.0f } } }; }
// Takes the module by value and returns the copy with only its slot replaced, so a helper's fixed
// slot can be moved, as in at(machine2, transposer(1)).
RecipeModule at (int slot, RecipeModule module)
{
    module.slot = slot;
    return module;
}
} // namespace

// Both tables are function-local statics, built once on the first call and shared by reference
// after that. The kind is matched exactly, and any kind other than 10 or 20 gets the empty list.
const std::vector<Recipe>& getRecipes (int productKind)
{
    // Fields go in order: name, modules, controls and description, then the defaulted midiLearn,
    // masterWet and guitarTuning. Recipes that stop after the description keep the header's
    // default guitar tuning. "Canon in D" passes 0, so its patch has no "tuning-guitar". "Bassline
    // Playalong" sets masterWet, which writes master-wet 0.5. "Weeping" sets legato 250.0, which
    // is stored as the integer 250.
    static const std::vector<Recipe> bass {
        { "Bassline Playalong",
          { { machine1, "Bassline" }, { machine2, "Add Bass Note" }, { instrument, "JX10 AM Synth", "Analog Bass" },
            { instrumentEffect, "Flanger", nullptr, { { "mix", 0.3f } } }, { stompEffect, "VS9 Screamer", nullptr, { { "Drive", 0.3f }, { "Tone", 0.4f } } }, echo (amp, 0.4f, 0.3f, 0.3f), { ampCabinet, cabinet1 },
            room(), { tool, "Keyboard" } },
          { { "noise-gate", 0.35f }, { "velocity-gain", 0.6f }, { "instrument-gain", 0.8f }, { "amp-gain", 0.7f }, { "master-mix", 0.6f } },
          "Play a bass line and hear it doubled an octave below by a synth bass, with a flanged and delayed edge.",
          { { "instrument-gain-cc", 22 } },
          true },
        { "Canon in D",
          { at (machine2, transposer (1)), arpeggiator (machine3, 2, 80.0f), { instrument, "DX10 FM Synth", "Harp" }, { amp, "Direct" },
            room (0.7f, 0.35f), chordWheel (2) },
          { { "velocity-gain", 0.55f }, { "instrument-gain", 0.7f }, { "master-mix", 0.7f } },
          "Each bass note starts a harp arpeggio an octave up, in the key of D major: play the canon's bass line and let the harp run.",
          {},
          false,
          0 },
        { "Bass Jazz",
          { at (machine2, transposer (0)), { instrument, "JX10 AM Synth", "Soft Pick Bass" }, { stompEffect, "Rara Vevevuve RI" },
            { masterEffect, "Tube Amp" }, { reverbCabinet, cabinet1 }, room (0.35f, 0.2f) },
          { { "velocity-gain", 0.6f }, { "velocity-tone", 0.6f }, { "instrument-gain", 0.6f }, { "master-mix", 0.45f } },
          "A warm, round synth bass under the bass's own tone, for walking lines." },
        { "Weeping",
          { { machine1, "Sustain" }, at (machine2, transposer (1)), { machine3, "Add Bass Note" }, { instrument, "JX10 AM Synth", "Synth Strings" },
            { ampEffect, "Chorus" }, { ampCabinet, cabinet1 }, room (0.8f, 0.4f), { tool, "Keyboard" } },
          { { "legato", 250.0f }, { "instrument-gain", 0.75f }, { "master-mix", 0.65f } },
          "Slow strings an octave up over a low string pad that swell and glide from note to note. Play slowly.",
          { { "master-mix-cc", 22 } } },
        { "Bass Synth",
          { { machine1, "Sustain" }, at (machine2, transposer (0)), { machine3, "Add Bass Note" }, { instrument, "JX10 AM Synth", "Analog Bass 2" },
            { ampEffect, "Chorus" }, { ampCabinet, cabinet1 }, room (0.3f, 0.15f), { tool, "Poly Tuner" } },
          { { "velocity-gain", 0.6f }, { "instrument-gain", 0.9f }, { "master-mix", 0.7f } },
          "A fat analogue synth bass with its sub octave, blended with the chorused bass." },
        { "Sub bass",
          { { machine1, "Sustain" }, at (machine2, transposer (-1)), { instrument, "JX10 AM Synth", "Sine Infra-Bass" }, { amp, "Direct" },
            { reverbCabinet, cabinet1 }, room (0.2f, 0.1f), { tool, "MIDI Monitor" } },
          { { "instrument-gain", 1.1f }, { "master-mix", 0.5f } },
          "A sine sub bass an octave below what you play, for a floor under the bass. Best on a big system." },
        { "Drawbar Bass",
          { { machine3, "Sustain" }, { instrument, "JX10 AM Synth", "Leslie Organ" }, vevevuve ("Natural"),
            { masterEffect, "Tube Amp" }, { reverbCabinet, cabinet1 }, room (0.5f, 0.25f) },
          { { "instrument-gain", 0.7f }, { "master-mix", 0.6f } },
          "An organ's pedal bass with a rotating speaker, played from the bass strings.",
          { { "amp-gain-cc", 64 } } },
        { "Glide Synth",
          { at (machine2, transposer (0)), { machine3, "Add Bass Note" }, { instrument, "JX10 AM Synth", "Mono Glide" },
            echo (instrumentEffect, 0.3f, 0.2f, 0.25f), tube (amp, "Clean", 0.2f), { ampCabinet, cabinet1 }, room (0.4f, 0.2f) },
          { { "instrument-gain", 0.8f }, { "master-mix", 0.6f } },
          "Another bass synth with a glide/legato feel." },
        { "Deep Feedback",
          { vevevuve ("Feedback"), { amp, "VS9 Screamer", nullptr, { { "Drive", 0.8f } } }, echo (masterEffect, 0.6f, 0.55f, 0.4f), room (0.6f, 0.3f) },
          { { "noise-gate", 0.3f }, { "amp-gain", 1.2f }, { "master-mix", 0.0f } },
          "No instrument: the bass itself through an overdrive into a long echo. Let notes ring to build up the feedback." },
        { "Fretless Synth",
          { { machine1, "Sustain" }, at (machine2, transposer (0)), { machine3, "Add Bass Note" }, { instrument, "JX10 AM Synth", "Fretless Bass" },
            room (0.45f, 0.25f), { tool, "Poly Tuner" } },
          { { "legato", 100.0f }, { "instrument-gain", 0.85f }, { "master-mix", 0.75f } },
          "A singing fretless-style synth that slides between the notes you play." },
        { "Percussive",
          { { machine1, "Sustain" }, arpeggiator (machine2, 0, 140.0f), at (machine3, transposer (1)), { instrument, "DX10 FM Synth", "Tinkle" },
            { amp, "Direct" }, room (0.5f, 0.3f), chordWheel (0) },
          { { "velocity-gain", 0.6f }, { "instrument-gain", 0.6f }, { "master-mix", 0.6f } },
          "Bell-like FM arpeggios an octave above the bass, driven by each note you play." },
        { "Pianoman",
          { { machine1, "Sustain" }, arpeggiator (machine2, 7, 100.0f), at (machine3, transposer (1)), { instrument, "MDA Piano" },
            { amp, "Direct" }, room (0.5f, 0.3f), chordWheel (7) },
          { { "noise-gate", 0.24f }, { "velocity-gain", 0.65f }, { "velocity-curve", 1.0f }, { "instrument-gain", 0.31f },
            { "master-mix", 0.51f }, { "master-gain", 2.0f } },
          "Piano arpeggios over your bass line: the arpeggiator and the chord wheel are set to G major. The space bar or a sustain pedal toggles the sustain.",
          { { "master-gain-cc", 64 } } },
    };

    // "Rhodes" passes nullptr as its description, so make removes the description key that Default
    // carries. "Deep Jimmie" gives its own guitarTuning instead of the default. Polyphony and
    // pitch-bends values here are written as integers. "master-sync" in "Rhodes" is not an integer
    // key, so it is stored as a float value.
    static const std::vector<Recipe> guitar {
        { "Power Hi-Gain",
          { at (machine1, transposer (-1)), { instrument, "JX10 AM Synth", "Power PWM" }, vaderiduz ("Fat and edgy"),
            { amp, "VD1 Overdrive", nullptr, { { "Drive", 0.85f }, { "Tone", 0.6f } } }, tube (ampEffect, "Overdrive", 0.7f), echo (masterEffect, 0.35f, 0.2f, 0.25f), { reverbCabinet, cabinet1Bright },
            room (0.5f, 0.2f), { tool, "Keyboard" } },
          { { "pitch-bends", 1.0f }, { "amp-gain", 1.3f }, { "instrument-gain", 0.7f }, { "master-mix", 0.4f } },
          "High-gain power chords with a synth an octave below for weight.",
          { { "amp-gain-cc", 22 } } },
        { "Rhodes",
          { { instrument, "MDA E-Piano" }, { tool, "Keyboard" } },
          { { "velocity-tone", 0.75f }, { "master-sync", 20.0f }, { "master-gain", 1.12f } },
          nullptr },
        { "Strum, I'll Sing for You",
          { { instrument, "JX10 AM Synth", "Soft E.Piano" }, { instrumentEffect, "Delay" }, { stompEffect, "Rara Vevevuve RI" },
            { masterEffect, "Delay" }, { reverbCabinet, cabinet1 }, room (0.6f, 0.3f), { tool, "Keyboard" } },
          { { "instrument-gain", 0.6f }, { "master-mix", 0.5f } },
          "Strum chords and a soft electric piano follows them, for accompanying a song." },
        { "Velocity Backing",
          { { instrument, "JX10 AM Synth", "Velocity Backing [QK]" }, { instrumentEffect, "Delay" }, { amp, "Tube Amp" },
            { ampCabinet, cabinet1Bright }, room (0.45f, 0.25f), { tool, "Keyboard" } },
          { { "velocity-gain", 0.7f }, { "instrument-gain", 0.7f }, { "master-mix", 0.55f } },
          "A backing synth whose brightness follows how hard you pick." },
        { "Double Lead",
          { at (machine1, transposer (1)), { instrument, "JX10 AM Synth", "Hard Lead [QK]" }, { amp, "Tube Amp" },
            { ampCabinet, cabinet1Small }, room (0.4f, 0.2f), { tool, "Poly Tuner" } },
          { { "polyphony", 1.0f }, { "pitch-bends", 1.0f }, { "instrument-gain", 0.7f }, { "master-mix", 0.5f } },
          "Single-note lead lines doubled by a synth lead an octave up; bends are followed." },
        { "Bass Strings",
          { at (machine2, transposer (-1)), { instrument, "JX10 AM Synth", "Synth Strings 2" }, { instrumentEffect, "Delay" },
            { stompEffect, "Zuvu Vaderiduz" }, { masterEffect, "Tube Amp" }, { reverbCabinet, cabinet5 }, room (0.7f, 0.35f),
            { tool, "Keyboard" } },
          { { "instrument-gain", 0.75f }, { "master-mix", 0.6f } },
          "Low strings an octave below the guitar for a big, slow backdrop." },
        { "Deep Steel Drum",
          { { machine1, "Sustain" }, { stompEffect, "Zuvu Vaderiduz" }, { amp, "Tube Amp" }, { ampCabinet, cabinet6 },
            { masterEffect, "Delay" }, room (0.5f, 0.3f), { tool, "Poly Tuner" } },
          { { "amp-gain", 1.1f }, { "master-mix", 0.0f } },
          "The guitar alone with a bright, ringing amp and echo; pick near the bridge for a steel-drum bite." },
        { "Acoustic Piano",
          { { machine1, "Sustain" }, at (machine2, transposer (0)), { instrument, "MDA Piano" }, room (0.55f, 0.3f) },
          { { "instrument-gain", 0.7f }, { "master-mix", 1.0f } },
          "The built-in piano played from the guitar. A sustain pedal or the space bar holds the notes.",
          { { "instrument-gain-cc", 22 } } },
        { "Bassline Playalong",
          { { machine1, "Bassline" }, { instrument, "JX10 AM Synth", "Analog Bass" }, { stompEffect, "Chorus" }, { amp, "Delay" },
            { ampCabinet, cabinet2 }, room (0.4f, 0.2f), { tool, "Keyboard" } },
          { { "instrument-gain", 0.85f }, { "master-mix", 0.55f } },
          "Play chords and a synth bass plays their lowest notes under the chorused guitar.",
          {},
          true },
        { "Deep Blues Banjo",
          { at (machine1, transposer (0)), { instrument, "DX10 FM Synth", "FM Guitar" }, { stompEffect, "Zuvu Vaderiduz" },
            { amp, "Tube Amp" }, { ampCabinet, cabinet5 }, { masterEffect, "Delay" }, room (0.35f, 0.2f), { tool, "Keyboard" } },
          { { "instrument-gain", 0.6f }, { "master-mix", 0.45f } },
          "A plucked FM banjo twang over a bluesy overdriven guitar.",
          {},
          true },
        { "Deep Clean Pipes",
          { vaderiduz ("Flat / dry"), echo (masterEffect, 0.45f, 0.4f, 0.35f), room (0.8f, 0.45f) },
          { { "master-mix", 0.0f } },
          "A clean guitar in a large, echoing hall." },
        { "Deep Clean Tapping",
          { vaderiduz ("Odd dynamic short"), echo (masterEffect, 0.2f, 0.15f, 0.25f), room (0.5f, 0.3f), { tool, "Poly Tuner" } },
          { { "master-mix", 0.0f }, { "amp-gain", 0.9f } },
          "A clean, compressed guitar with short echoes for tapped lines." },
        { "Deep Country",
          { vaderiduz ("Even compressed long"), { ampCabinet, cabinet5 }, echo (masterEffect, 0.12f, 0.0f, 0.3f), room (0.3f, 0.2f) },
          { { "master-mix", 0.0f } },
          "A twangy clean guitar with a slap-back echo." },
        { "Deep Driving Blues",
          { vaderiduz ("Thin compressed long"), tube (ampEffect, "Crunch", 0.55f), { ampCabinet, cabinet5 }, echo (masterEffect, 0.3f, 0.15f, 0.2f),
            room (0.4f, 0.2f), { tool, "Poly Tuner" } },
          { { "master-mix", 0.0f }, { "amp-gain", 1.1f } },
          "A driven tube amp for blues leads; dig in to make it growl.",
          { { "amp-gain-cc", 22 } } },
        { "Deep Edge",
          { { machine1, "Sustain" }, { instrument, "JX10 AM Synth", "Echo Pad [QK]" }, { instrumentEffect, "Flanger" },
            { stompEffect, "Zuvu Vaderiduz" }, { ampEffect, "Flanger" }, { ampCabinet, cabinet5 }, { masterEffect, "Delay" },
            room (0.6f, 0.3f), { tool, "Poly Tuner" } },
          { { "instrument-gain", 0.5f }, { "master-mix", 0.35f } },
          "Flanged, echoing guitar with a pad behind it, for rhythmic arpeggios." },
        { "Deep Extreme",
          { vaderiduz ("Odd and edgy"), tube (amp, "Overdrive", 1.0f), { ampEffect, "Chorus" }, { ampCabinet, cabinet5 },
            echo (masterEffect, 0.4f, 0.3f, 0.3f), room (0.45f, 0.2f) },
          { { "master-mix", 0.0f }, { "amp-gain", 1.4f } },
          "As much drive as the amp gives, widened by a chorus." },
        { "Deep Jazzrock Dynamic",
          { { machine1, "Sustain" }, { instrument, "MDA E-Piano", "Mellow" }, { stompEffect, "Zuvu Vaderiduz" }, { amp, "Tube Amp" },
            { ampEffect, "Chorus" }, { ampCabinet, cabinet5 }, { masterEffect, "Delay" }, room (0.4f, 0.25f) },
          { { "velocity-gain", 0.7f }, { "instrument-gain", 0.55f }, { "master-mix", 0.4f } },
          "A mellow electric piano that follows your dynamics, over a warm chorused guitar." },
        { "Drawbar Organ",
          { { machine2, "Add Bass Note" }, { machine3, "Sustain" }, { instrument, "JX10 AM Synth", "Click Organ" },
            tube (instrumentEffect, "Clean", 0.3f), vevevuve ("Natural"), { reverbCabinet, cabinet5 }, room (0.5f, 0.25f) },
          { { "instrument-gain", 0.7f }, { "master-mix", 0.8f } },
          "A drawbar organ with a bass note an octave below each note, through a small tube amp." },
        { "Drawbar Rock",
          { { machine1, "Sustain" }, { instrument, "JX10 AM Synth", "Hard Organ" }, tube (instrumentEffect, "Crunch", 0.5f),
            { stompEffect, "Zuvu Vaderiduz" }, { amp, "VS9 Screamer" }, { ampEffect, "Tube Amp" }, { masterEffect, "Delay" },
            { reverbCabinet, cabinet5 }, room (0.45f, 0.2f) },
          { { "instrument-gain", 0.65f }, { "amp-gain", 1.2f }, { "master-mix", 0.5f } },
          "A driven rock organ next to a screaming guitar.",
          { { "master-mix-cc", 22 } } },
        { "Electric Piano",
          { { machine1, "Sustain" }, { instrument, "MDA E-Piano", "Bright" }, { stompEffect, "Rara Vevevuve RI" },
            { reverbCabinet, cabinet1 }, room (0.45f, 0.25f), { tool, "Keyboard" } },
          { { "instrument-gain", 0.8f }, { "master-mix", 0.8f } },
          "A bright electric piano played from the guitar, with a little of the guitar mixed in." },
        { "Hexdrive Lead",
          { vaderiduz ("Oboey"), { amp, "Chorus", nullptr, { { "Depth", 0.35f }, { "Dry/Wet", 0.5f } } }, echo (masterEffect, 0.38f, 0.35f, 0.35f), room (0.5f, 0.25f) },
          { { "pitch-bends", 1.0f }, { "master-mix", 0.0f }, { "amp-gain", 1.2f } },
          "A singing lead tone with chorus and echo." },
        { "Deep Echo Dance",
          { { machine1, "Sustain" }, at (machine2, transposer (0)), { machine3, "Add Bass Note" }, { instrument, "JX10 AM Synth", "Bubble" },
            { instrumentEffect, "Flanger" }, { stompEffect, "Zuvu Vaderiduz" }, { ampCabinet, cabinet1 }, { masterEffect, "Delay" },
            room (0.5f, 0.3f), { tool, "Poly Tuner" } },
          { { "instrument-gain", 0.6f }, { "master-mix", 0.5f } },
          "Bubbling synth notes with their octave below and long echoes, for dance grooves." },
        { "Deep Jimmie",
          { { instrument, "JX10 AM Synth", "Monosynth" }, vaderiduz ("Fat and edgy"), tube (amp, "Crunch", 0.7f),
            { ampCabinet, customCabinet }, { masterEffect, "Delay" }, room (0.4f, 0.2f), { tool, "Poly Tuner" } },
          { { "instrument-gain", 0.4f }, { "amp-gain", 1.2f }, { "master-mix", 0.3f } },
          "Classic rock riffs in drop-D tuning: tune the low E string down to D.",
          {},
          false,
          71005504512 },
        { "Deep Reggae Dub Piano",
          { { machine1, "Sustain" }, at (machine2, transposer (0)), { machine3, "Add Bass Note" }, { instrument, "MDA Piano", "Dark" },
            { stompEffect, "Zuvu Vaderiduz" }, { masterEffect, "Delay" }, room (0.5f, 0.3f), { tool, "Poly Tuner" } },
          { { "instrument-gain", 0.6f }, { "master-mix", 0.6f } },
          "Offbeat chords doubled by a dark piano and dub echoes." },
        { "Deep Techno Fluty",
          { vaderiduz ("fluty alt"), { ampCabinet, cabinet5 }, echo (masterEffect, 0.25f, 0.45f, 0.35f), room (0.6f, 0.35f) },
          { { "master-mix", 0.0f } },
          "A soft, flute-like guitar tone with tempo echoes; play with the neck pickup." },
        { "Rara Vevevuve RI",
          { vevevuve ("Harmonic"), echo (masterEffect, 0.3f, 0.2f, 0.2f), room (0.45f, 0.25f) },
          { { "master-mix", 0.0f } },
          "The guitar through the fuzz pedal, with a touch of echo." },
    };

    // Empty fallback for any other kind; makeSets only ever asks for 10 and 20.
    static const std::vector<Recipe> none;
    return productKind == 10 ? guitar : productKind == 20 ? bass : none;
}
} // namespace corvane
