/*
 * Holds the 90 help pages. The title of id n is `helpTitles[n]`, and its text is the embedded
 * resource file named by n padded to two digits. `helpTable` builds the map once on first call and
 * hands out the same read-only instance afterwards. `fillHelpPlaceholders` substitutes the product
 * and instrument words into a title or text when a page is shown.
 */
#include "Gui/HelpTable.h"

#include "GuiTexts.h"

namespace corvane
{
namespace
{
/** The titles by id, as the interface names its pages. */
const char* const helpTitles[] = {
    "Introduction", "Introduction", "Standalone", "Standalone with Digital Audio Workstation",
    "Plugin to Digital Audio Workstation", "Using with GarageBand (or other DAWs)", "Tracking Issues",
    "Tracking Issues", "Tracking Issues", "About Tarnwick & Corvane", "Getting started", "The Rig",
    "Contextual Help", "Host information", "The Rack", "Parameters", "Setup", "The MIDI stack", "The output stack",
    "The Navigator", "Audio Interface", "Setup your audio interface", "Audio Input Channel", "Buffer Size",
    "Audio Device Selector", "MIDI Controller", "Instance name", "Host", "Input channels", "Audio System",
    "Tracking", "Noise Gate", "Sensitivity", "Tuning", "Note Buttons", "Tools & Visualisations", "Patch", "Patch",
    "Recognition Type", "Multi-channel MIDI", "Sustain Pedal", "MIDI Learn", "Bends", "Pitch Shift",
    "Octave Shift", "Legato", "Aftertouch", "MIDI Machines", "MIDI Velocity", "Velocity Tone", "Velocity Gain",
    "Velocity Curve", "MIDI Output", "Not used", "Not used", "Panic", "Instrument Gain", "Radiriredu",
    "%Instrument%/Amp", "%instrument%/Amp", "Effects", "Cabinet", "Effect Gain", "Effects", "Reset Setup",
    "Instrument", "Instruments", "Instrument Fx", "Output Settings", "CPU Usage", "Mixer", "Cabinet", "Mix",
    "Cabinet", "Reverb", "Effect", "Plugin Categories", "Plugin List", "Options", "User Interface", "Script",
    "Apply", "Panic", "New", "Rename", "Delete", "Script Editor", "MIDI Machine Selector", "Console", "Keyboard",
};

constexpr int numHelpEntries = (int) std::size (helpTitles);
// Ties the title count to the ids 0..89, so adding or removing a title without matching the ids
// fails to compile.
static_assert (numHelpEntries == 90);

/** The embedded text of one id ("07.txt"); empty when the build lacks it. */
juce::String embeddedHelpText (int id)
{
    // For example id 7 gives "07.txt" and id 42 gives "42.txt". `paddedLeft` only pads, so a
    // three-digit id keeps all its digits.
    const auto fileName = juce::String (id).paddedLeft ('0', 2) + ".txt";
    // A linear search by original file name; the resource's generated name is then used to fetch
    // its bytes.
    for (int i = 0; i < GuiTexts::namedResourceListSize; ++i)
    {
        if (fileName != GuiTexts::originalFilenames[i])
            continue;
        int size = 0;
        const auto* data = GuiTexts::getNamedResource (GuiTexts::namedResourceList[i], size);
        // The resource bytes are decoded as UTF-8 using the size the lookup reported.
        return juce::String::fromUTF8 (data, size);
    }
    // A missing text stops a debug build here; a release build gets an empty page text.
    jassertfalse;
    return {};
}
} // namespace

// Writes keys 0..89, replacing entries already there and leaving any other keys untouched.
void buildHelpTable (HelpTable& table)
{
    for (int id = 0; id < numHelpEntries; ++id)
        table[id] = HelpEntry (id, helpTitles[id], embeddedHelpText (id));
}

const HelpTable& helpTable()
{
    // Complete before the first reader sees it; read-only ever after.
    static const HelpTable table = [] {
        HelpTable built;
        buildHelpTable (built);
        return built;
    }();
    return table;
}

juce::String fillHelpPlaceholders (const juce::String& text, const juce::String& productName,
                                   const juce::String& instrumentWord)
{
    // Example: "Bass" fills "%instrument%" with "bass guitar" and "%Instrument%" with "Bass";
    // "Guitar" gives "guitar" and "Guitar".
    auto lower = instrumentWord.toLowerCase();
    if (lower == "bass")
        lower << " guitar";
    return text.replace ("%product%", productName).replace ("%instrument%", lower).replace ("%Instrument%", instrumentWord);
}
} // namespace corvane
