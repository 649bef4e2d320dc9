#pragma once

#include "Patches/FactoryFileWriter.h"

namespace corvane
{
/** The factory patch sets: the guitar edition's 26 patches (product kind 10)
    and the bass edition's 12 (kind 20), saved patches of the program held as
    texts and written as ordinary patch files.

    Message thread (writing); the texts from any thread.
*/
class FactoryPatches
{
public:
    /** The patch names of the kind's set in the order they are written; none for other kinds. */
    static const juce::StringArray& getNames (int productKind);
};

/** Writes the kind's set into the folder in order (10 the guitar set, 20 the
    bass set, anything else nothing); the patch list is not rescanned. */
void installFactoryPatchFiles (int productKind, const juce::File& folder,
                               FactoryFileWriter::Mode mode = FactoryFileWriter::Mode::replaceExisting);

/** Writes the text's UTF-8 bytes to "<name>.vpatch" in the folder through
    FactoryFileWriter. False when it was not written. */
bool writeFactoryPatchFile (const juce::String& name, const juce::String& text, const juce::File& folder,
                            FactoryFileWriter::Mode mode = FactoryFileWriter::Mode::replaceExisting);

/** The text of the factory patch of that exact name in the kind's set; "" when there is none. */
juce::String getFactoryPatchText (int productKind, const juce::String& name);

/** A Lua MIDI machine's state text with the script path it names replaced by
    path; any other text as it is. The factory texts name their scripts inside
    the user folder ("MIDIMachines/Add Bass Note.lua"); loading ignores the path. */
juce::String replaceScriptPath (const juce::String& stateText, const juce::String& path);
} // namespace corvane
