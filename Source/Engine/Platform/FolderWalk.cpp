/*
 * Walks a folder tree depth first and collects the entries that a predicate accepts as items. Walk
 * holds the rules, the results and a stack of the real paths of the folders being listed: run
 * resolves the start folder and calls visit, which reads one listing and hands each entry to take.
 * take either records the entry or, for a folder that is not an item in a recursive walk, calls
 * visit on it again. findFiles builds wildcard rules and may set a limit, while findItems passes
 * the caller's rules with no limit.
 */
#include "Engine/Platform/FolderWalk.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace corvane
{
namespace
{
struct Walk
{
    FolderWalk::ItemRules rules;
    bool recursive;
    int limit;
    juce::StringArray realPathsOnWalk;
    juce::Array<juce::File> found;
    bool stopped = false;

    // A limit of 0 or below never ends the walk; only shouldStop can.
    bool over() const { return stopped || (limit > 0 && found.size() >= limit); }

    bool isOnWalkOrAbove (const juce::String& realPath) const
    {
        // The appended "/" keeps "/a/b" from counting as above "/a/bc". The root "/" already ends
        // with one, so it matches every path on the walk and is never entered as a sub-folder.
        const auto prefix = realPath.endsWithChar ('/') ? realPath : realPath + "/";
        for (const auto& onWalk : realPathsOnWalk)
            if (onWalk == realPath || onWalk.startsWith (prefix))
                return true;
        return false;
    }

    /** False once the walk is over. */
    bool take (const juce::File& entry, bool isFolder)
    {
        // Checked for each entry, so a limit reached inside a sub-folder also ends every enclosing
        // listing once control returns to it.
        if (over())
            return false;
        if (rules.isItem (entry, isFolder))
        {
            found.add (entry);
        }
        else if (isFolder && recursive)
        {
            const auto childRealPath = FolderWalk::getRealPath (entry);
            // An empty real path (a dangling link or a link loop) is skipped like a folder already
            // on the walk.
            if (childRealPath.isNotEmpty() && ! isOnWalkOrAbove (childRealPath))
                visit (entry, childRealPath);
        }
        return true;
    }

    void visit (const juce::File& folder, const juce::String& realPath)
    {
        // Setting stopped makes over() true, so every enclosing listing loop breaks as well.
        if (rules.shouldStop != nullptr && rules.shouldStop())
        {
            stopped = true;
            return;
        }
        // Only the chain from the start folder down to this one is on the stack. Two links to one
        // sibling folder are therefore both entered, on separate paths.
        realPathsOnWalk.add (realPath);
        const juce::RangedDirectoryIterator listing (folder, false, "*", juce::File::findFilesAndDirectories);
        if (rules.sortedByName)
        {
            // A directory iterator yields entries in no set order, so the whole listing is
            // collected before it is sorted.
            std::vector<std::pair<juce::File, bool>> entries;
            for (const auto& entry : listing)
                entries.emplace_back (entry.getFile(), entry.isDirectory());
            std::sort (entries.begin(), entries.end(),
                       [] (const auto& a, const auto& b) { return a.first.getFileName() < b.first.getFileName(); });
            for (const auto& [entry, isFolder] : entries)
                if (! take (entry, isFolder))
                    break;
        }
        else
        {
            for (const auto& entry : listing)
                if (! take (entry.getFile(), entry.isDirectory()))
                    break;
        }
        // Pops the path pushed above, and does so even when the walk ended early.
        realPathsOnWalk.remove (realPathsOnWalk.size() - 1);
    }

    juce::Array<juce::File> run (const juce::File& folder)
    {
        const auto realPath = FolderWalk::getRealPath (folder);
        // An unresolvable start folder, or one that is not a directory, gives an empty result.
        if (realPath.isNotEmpty() && folder.isDirectory())
            visit (folder, realPath);
        return found;
    }
};
} // namespace

juce::String FolderWalk::getRealPath (const juce::File& folder)
{
    char resolved[PATH_MAX];
    if (::realpath (folder.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};
    return juce::String::fromUTF8 (resolved);
}

juce::Array<juce::File> FolderWalk::findFiles (const juce::File& folder, const juce::String& patterns, bool recursive,
                                               int limit)
{
    // For example, " *.wav;;*.aif " gives the two patterns "*.wav" and "*.aif" once the tokens are
    // trimmed and the empty one is removed.
    auto wildcards = juce::StringArray::fromTokens (patterns, ";", "");
    wildcards.trim();
    wildcards.removeEmptyStrings();
    ItemRules rules;
    rules.sortedByName = false;
    // Folders are never items here, so a recursive search enters every sub-folder it can. The
    // false argument makes the match case-sensitive.
    rules.isItem = [wildcards] (const juce::File& entry, bool isFolder)
    {
        if (isFolder)
            return false;
        for (const auto& pattern : wildcards)
            if (entry.getFileName().matchesWildcard (pattern, false))
                return true;
        return false;
    };
    return Walk { std::move (rules), recursive, limit, {}, {} }.run (folder);
}

juce::Array<juce::File> FolderWalk::findItems (const juce::File& folder, const ItemRules& rules, bool recursive)
{
    return Walk { rules, recursive, 0, {}, {} }.run (folder);
}
} // namespace corvane
