#include "Engine/Platform/FolderWalk.h"

#include <climits>
#include <cstdlib>

namespace corvane
{
namespace
{
struct Walk
{
    juce::StringArray patterns;
    bool recursive;
    int limit;
    juce::StringArray realPathsOnWalk;
    juce::Array<juce::File> found;

    bool full() const { return limit > 0 && found.size() >= limit; }

    bool matches (const juce::String& fileName) const
    {
        for (const auto& pattern : patterns)
            if (fileName.matchesWildcard (pattern, false))
                return true;
        return false;
    }

    bool isOnWalkOrAbove (const juce::String& realPath) const
    {
        const auto prefix = realPath.endsWithChar ('/') ? realPath : realPath + "/";
        for (const auto& onWalk : realPathsOnWalk)
            if (onWalk == realPath || onWalk.startsWith (prefix))
                return true;
        return false;
    }

    void visit (const juce::File& folder, const juce::String& realPath)
    {
        realPathsOnWalk.add (realPath);
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            if (full())
                break;
            const auto file = entry.getFile();
            if (entry.isDirectory())
            {
                if (! recursive)
                    continue;
                const auto childRealPath = FolderWalk::getRealPath (file);
                if (childRealPath.isNotEmpty() && ! isOnWalkOrAbove (childRealPath))
                    visit (file, childRealPath);
            }
            else if (matches (file.getFileName()))
            {
                found.add (file);
            }
        }
        realPathsOnWalk.remove (realPathsOnWalk.size() - 1);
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
    Walk walk { juce::StringArray::fromTokens (patterns, ";", ""), recursive, limit, {}, {} };
    walk.patterns.trim();
    walk.patterns.removeEmptyStrings();
    const auto realPath = getRealPath (folder);
    if (realPath.isNotEmpty() && folder.isDirectory())
        walk.visit (folder, realPath);
    return walk.found;
}
} // namespace corvane
