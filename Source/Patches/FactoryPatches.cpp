/*
 * Maps a product kind to its factory patch names and to its embedded resource set. It serves a
 * patch's text by looking up "<name>.vpatch" in that set and writes texts to files through
 * FactoryFileWriter. installFactoryPatchFiles walks getNames in order: it fetches each text with
 * getFactoryPatchText and passes it to writeFactoryPatchFile. replaceScriptPath stands apart from
 * these. It decodes a module state text with ModuleStateText, replaces the string after a leading
 * "filename" entry and encodes the result again.
 */
#include "Patches/FactoryPatches.h"

#include "Engine/Music/Tuning.h"
#include "Patches/EmbeddedFiles.h"
#include "Patches/ModuleStateText.h"

#include <FactoryBassPatchData.h>
#include <FactoryGuitarPatchData.h>

namespace corvane
{
namespace
{
// Two resource targets: both sets hold a "Bassline Playalong.vpatch".
const EmbeddedFiles bassFiles { FactoryBassPatchData::namedResourceList, FactoryBassPatchData::originalFilenames,
                                FactoryBassPatchData::namedResourceListSize, FactoryBassPatchData::getNamedResource };
const EmbeddedFiles guitarFiles { FactoryGuitarPatchData::namedResourceList, FactoryGuitarPatchData::originalFilenames,
                                  FactoryGuitarPatchData::namedResourceListSize, FactoryGuitarPatchData::getNamedResource };

// Only the guitar and bass kinds have an embedded set. Any other kind gives null, which
// getFactoryPatchText turns into an empty text.
const EmbeddedFiles* filesOf (int productKind)
{
    if (productKind == ProductKinds::guitar)
        return &guitarFiles;
    if (productKind == ProductKinds::bass)
        return &bassFiles;
    return nullptr;
}
} // namespace

const juce::StringArray& FactoryPatches::getNames (int productKind)
{
    static const juce::StringArray none;
    static const juce::StringArray bass { "Bassline Playalong", "Canon in D", "Bass Jazz", "Weeping",
                                          "Bass Synth", "Sub bass", "Drawbar Bass", "Glide Synth",
                                          "Deep Feedback", "Fretless Synth", "Percussive", "Pianoman" };
    static const juce::StringArray guitar { "Power Hi-Gain", "Rhodes", "Strum, I'll Sing for You", "Velocity Backing",
                                            "Double Lead", "Bass Strings", "Deep Steel Drum", "Acoustic Piano",
                                            "Bassline Playalong", "Deep Blues Banjo", "Deep Clean Pipes",
                                            "Deep Clean Tapping", "Deep Country", "Deep Driving Blues", "Deep Edge",
                                            "Deep Extreme", "Deep Jazzrock Dynamic", "Drawbar Organ", "Drawbar Rock",
                                            "Electric Piano", "Hexdrive Lead", "Deep Echo Dance", "Deep Jimmie",
                                            "Deep Reggae Dub Piano", "Deep Techno Fluty", "Rara Vevevuve RI" };
    if (productKind == ProductKinds::guitar)
        return guitar;
    if (productKind == ProductKinds::bass)
        return bass;
    return none;
}

juce::String getFactoryPatchText (int productKind, const juce::String& name)
{
    const auto* files = filesOf (productKind);
    // The name must match an entry of the kind's list exactly, case included. A file that the set
    // holds but the list does not name is never served.
    if (files == nullptr || ! FactoryPatches::getNames (productKind).contains (name))
        return {};
    // A listed name with no embedded file also gives the empty text.
    return files->findText (name + ".vpatch").value_or (juce::String());
}

void installFactoryPatchFiles (int productKind, const juce::File& folder, FactoryFileWriter::Mode mode)
{
    // A name whose text is empty is still written, as an empty file. Each write's result is not
    // checked, so one failed write does not stop the rest.
    for (const auto& name : FactoryPatches::getNames (productKind))
        writeFactoryPatchFile (name, getFactoryPatchText (productKind, name), folder, mode);
}

bool writeFactoryPatchFile (const juce::String& name, const juce::String& text, const juce::File& folder,
                            FactoryFileWriter::Mode mode)
{
    // Only the UTF-8 bytes are written, with no terminating zero byte, unlike script files.
    return FactoryFileWriter::write (folder.getChildFile (name + ".vpatch"), text.toRawUTF8(), text.getNumBytesAsUTF8(), mode);
}

juce::String replaceScriptPath (const juce::String& stateText, const juce::String& path)
{
    const auto bytes = ModuleStateText::decode (stateText);
    // Invalid text and an empty state both come back unchanged.
    if (! bytes.has_value() || bytes->isEmpty())
        return stateText;
    juce::MemoryInputStream in (*bytes, false);
    // The state must begin with the zero-terminated string "filename". The old path, the next
    // string, is read at the following line only to skip it.
    if (in.readString() != "filename")
        return stateText;
    in.readString();
    juce::MemoryBlock replaced;
    {
        juce::MemoryOutputStream out (replaced, false);
        out.writeString ("filename");
        out.writeString (path);
        // A count of -1 copies every byte left after the old path, unchanged.
        out.writeFromInputStream (in, -1);
    }
    return ModuleStateText::encode (replaced);
}
} // namespace corvane
