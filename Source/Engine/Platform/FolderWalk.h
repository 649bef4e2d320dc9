#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace corvane
{
/** Finds the files matching wildcard patterns in a folder, optionally with its
    sub-folders, without ever entering a folder twice on one path.

    Content folders are the user's: a symbolic link back to a folder already on
    the walk (or to any folder above one, such as "/") would otherwise make a
    recursive search run to the kernel's link limit, and two such links in one
    folder multiply that beyond any end. Each sub-folder's real path is compared
    with the real paths of the folders on the walk; one that is the same folder
    or lies above one of them, or whose real path cannot be resolved (a dangling
    link or a link loop), is not entered.

    Paths are reported as found (through the links walked), not as real paths.
    Files come in the order the directory listing yields them, or sorted by name
    when asked, a sub-folder's files at the place where the sub-folder was met.
    Any thread; blocking I/O.
*/
class FolderWalk
{
public:
    /** patterns: ";"-separated wildcards, e.g. "*.wav" or "VST_*.txt;VST3_*.txt".
        limit: stop after that many matching files (0 = no limit). */
    static juce::Array<juce::File> findFiles (const juce::File& folder, const juce::String& patterns, bool recursive,
                                              int limit = 0);

    /** What a walk for items (files or folders, such as plug-in bundles) takes. */
    struct ItemRules
    {
        /** Whether an entry, file or folder, is an item; a folder that is one is not entered. */
        std::function<bool (const juce::File& entry, bool isFolder)> isItem;
        /** Each folder's entries in name order, so that walks of one tree list alike. */
        bool sortedByName = true;
        /** Asked before each folder is read; true ends the walk with what it found so far. */
        std::function<bool()> shouldStop;
    };

    static juce::Array<juce::File> findItems (const juce::File& folder, const ItemRules& rules, bool recursive);

    /** The folder's real path (links resolved), or "" when it cannot be resolved. */
    static juce::String getRealPath (const juce::File& folder);
};
} // namespace corvane
