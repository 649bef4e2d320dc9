#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace corvane
{
/** Patch names and their files in the patches folder.

    A name is a path relative to the folder without ".vpatch". Names come from
    outside (the share text, the patch editor), so every operation turns a name
    into a file through resolve, which keeps it inside the folder.

    Any thread; blocking file I/O.
*/
class PatchLibrary
{
public:
    static constexpr const char* extension = ".vpatch";

    /** The file of a name, or nothing for the empty name and for any name whose
        file ("." and ".." resolved, "~" and absolute names taken as such) does
        not lie inside the folder. */
    static std::optional<juce::File> resolve (const juce::File& folder, const juce::String& name);

    /** Names saving refuses: empty, "default" in any case, or starting with
        "test " in any case (the built-in patches' names). */
    static bool isReservedName (const juce::String& name);

    /** Whether a name (any case) is one of the built-in patches'. */
    static bool isBuiltInName (const juce::String& name);
};

/** Appends the patch names of a folder: "Default" and the edition default name
    first (unless a file of the default name exists, which the search lists),
    then every "*.vpatch" file of the folder and its sub-folders (hidden ones
    skipped), as paths relative to the folder without the extension. */
void scanPatchFolder (const juce::File& folder, const juce::String& defaultName, juce::StringArray& names);
} // namespace corvane
