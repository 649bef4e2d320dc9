/*
 * Holds the fixed list of example script names and serves each listed name's text from the
 * embedded script resources. install writes every listed script into a folder through
 * writeScriptFile, in list order. A name may carry a "Helpers/" prefix. The lookup uses only the
 * part after the last "/", while the file is written under the full name, and so into a subfolder.
 */
#include "Patches/FactoryScripts.h"

#include "Patches/EmbeddedFiles.h"

#include <FactoryScriptData.h>

namespace corvane
{
namespace
{
const EmbeddedFiles scriptFiles { FactoryScriptData::namedResourceList, FactoryScriptData::originalFilenames,
                                  FactoryScriptData::namedResourceListSize, FactoryScriptData::getNamedResource };
} // namespace

const juce::StringArray& FactoryScripts::getNames()
{
    static const juce::StringArray names { "Auto Mod Wheel",
                                           "Auto Vibrato",
                                           "Add Bass Note",
                                           "Harmonizer",
                                           "Machine Gun",
                                           "Palm Mute Dynamics",
                                           "Dynamics",
                                           "Scale Filter",
                                           "Helpers/Chords",
                                           "Helpers/Scales",
                                           "Channel Select",
                                           "Channel Split",
                                           "Lowest note in bassrange",
                                           "Fixed Velocity" };
    return names;
}

juce::String FactoryScripts::getText (const juce::String& name)
{
    // The match is exact and case-sensitive. Any other name gives "" without a lookup.
    if (! getNames().contains (name))
        return {};
    // The helpers' files are embedded under their own file names.
    return scriptFiles.findText (name.fromLastOccurrenceOf ("/", false, false) + ".lua").value_or (juce::String());
}

void FactoryScripts::install (const juce::File& folder, FactoryFileWriter::Mode mode)
{
    for (const auto& name : getNames())
        writeScriptFile (folder, name, getText (name), mode);
}

bool writeScriptFile (const juce::File& folder, const juce::String& name, const juce::String& text,
                      FactoryFileWriter::Mode mode)
{
    juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    bytes.append ("", 1); // the script reader stops at the zero byte
    // The size includes the appended zero, so the text "abc" writes 4 bytes.
    return FactoryFileWriter::write (folder.getChildFile (name + ".lua"), bytes.getData(), bytes.getSize(), mode);
}
} // namespace corvane
