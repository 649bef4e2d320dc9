/*
 * Checks patch names and lists a folder's patches. resolve, isReservedName and isBuiltInName are
 * independent checks, and scanPatchFolder builds the name list.
 */
#include "Patches/PatchLibrary.h"

namespace corvane
{
std::optional<juce::File> PatchLibrary::resolve (const juce::File& folder, const juce::String& name)
{
    if (name.isEmpty())
        return std::nullopt;
    const auto file = folder.getChildFile (name + extension);
    // A name such as "../x" lands beside the folder, not inside it, and is refused.
    if (! file.isAChildOf (folder))
        return std::nullopt;
    return file;
}

bool PatchLibrary::isReservedName (const juce::String& name)
{
    return name.isEmpty() || name.equalsIgnoreCase ("default") || name.startsWithIgnoreCase ("test ");
}

bool PatchLibrary::isBuiltInName (const juce::String& name)
{
    const auto lower = name.toLowerCase();
    return lower == "default" || lower == "test piano" || lower == "rhodes";
}

void scanPatchFolder (const juce::File& folder, const juce::String& defaultName, juce::StringArray& names)
{
    juce::Array<juce::File> files;
    // "Default" is always listed first, whether or not its file exists.
    files.add (folder.getChildFile (juce::String ("Default") + PatchLibrary::extension));
    const auto defaultFile = folder.getChildFile (defaultName + PatchLibrary::extension);
    // The default name is added here only when its file is missing, because the search below lists
    // an existing one.
    if (! defaultFile.existsAsFile())
        files.add (defaultFile);
    // The search runs through all subfolders, skips hidden files and does not follow symlink
    // cycles.
    files.addArray (folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true,
                                           juce::String ("*") + PatchLibrary::extension,
                                           juce::File::FollowSymlinks::noCycles));

    for (const auto& file : files)
    {
        auto name = file.getRelativePathFrom (folder);
        // The relative path keeps its subfolder. For example, "Bass/Deep.vpatch" becomes
        // "Bass/Deep", with only the text from the last "." onwards removed.
        if (name.endsWith (PatchLibrary::extension))
            name = name.upToLastOccurrenceOf (".", false, false);
        names.add (name);
    }
}
} // namespace corvane
