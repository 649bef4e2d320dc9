#pragma once

#include "Patches/FactoryFileWriter.h"

namespace corvane
{
/** The page the example machines name as their link: the maker's page about
    MIDI machines. The script editor's template for new machines names it too. */
inline constexpr const char* midiMachinesPageAddress = "https://vennor.example/midi-machines";

/** The example MIDI-machine scripts the program ships: twelve machines and the
    two helper files they include ("Helpers/Scales", "Helpers/Chords").

    Message thread (install); the texts from any thread.
*/
class FactoryScripts
{
public:
    /** The script names, in the order they are written. */
    static const juce::StringArray& getNames();

    /** The text of the script of that exact name; "" for any other name. */
    static juce::String getText (const juce::String& name);

    /** Writes every script into the folder (normally "MIDIMachines"), in order. */
    static void install (const juce::File& folder, FactoryFileWriter::Mode mode);
};

/** Writes the folder's child "<name>.lua" (a name may hold "/" for a
    subfolder, created with its parents): the text's UTF-8 bytes and one zero
    byte, through FactoryFileWriter. False when it was not written. */
bool writeScriptFile (const juce::File& folder, const juce::String& name, const juce::String& text,
                      FactoryFileWriter::Mode mode = FactoryFileWriter::Mode::replaceExisting);
} // namespace corvane
