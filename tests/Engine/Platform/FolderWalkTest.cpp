/*
 * Builds a scratch tree of files, folders and symbolic links, then checks FolderWalk. findFiles
 * lists files that match any of several ';'-separated patterns. It descends only when asked, stops
 * at a limit, and never lists folders whose names match. Links that lead back to the root or
 * above, that loop or that dangle are not followed, while a link to a sibling folder is walked and
 * its files are reported under the link's path. findItems asks rules.isItem about each entry,
 * lists item folders without entering them, takes each folder's entries in name order and polls
 * rules.shouldStop as folders are read.
 */
#include "Engine/Platform/FolderWalk.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace corvane
{
namespace
{
class FolderWalkTest : public ::testing::Test
{
protected:
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("walk-" + juce::Uuid().toString());

    void SetUp() override { ASSERT_TRUE (root.createDirectory()); }
    void TearDown() override { root.deleteRecursively (false); }

    // Creates an empty file and any missing parent folders, so a path like sub/d.wav sets up its
    // folder too.
    juce::File file (const juce::String& path)
    {
        auto f = root.getChildFile (path);
        EXPECT_TRUE (f.getParentDirectory().createDirectory());
        EXPECT_TRUE (f.create());
        return f;
    }

    void link (const juce::String& path, const juce::String& target)
    {
        // symlink stores the target as given, so a relative target such as .. is resolved from the
        // link's own folder.
        ASSERT_EQ (::symlink (target.toRawUTF8(), root.getChildFile (path).getFullPathName().toRawUTF8()), 0);
    }

    juce::StringArray relativeNames (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;
        for (const auto& f : files)
            names.add (f.getRelativePathFrom (root));
        // A case-sensitive sort, so comparisons do not depend on the order of the walk.
        names.sort (false);
        return names;
    }
};
} // namespace

// Patterns compare letter case as the file system does.
TEST_F (FolderWalkTest, FindsMatchingFilesInSubFoldersOnlyWhenRecursiveAndNotFoldersOfThoseNames)
{
    file ("a.wav");
    file ("b.WAV");
    file ("c.txt");
    file ("sub/d.wav");
    ASSERT_TRUE (root.getChildFile ("folder.wav").createDirectory());

    // Non-recursive stays at the top. folder.wav matches the pattern but is a folder, so it is not
    // listed.
    EXPECT_EQ (relativeNames (FolderWalk::findFiles (root, "*.wav", false)), juce::StringArray ("a.wav"));
    EXPECT_EQ (relativeNames (FolderWalk::findFiles (root, "*.wav", true)), juce::StringArray ("a.wav", "sub/d.wav"));
    // sub matches sub* but is a folder, and sub/d.wav matches neither pattern.
    EXPECT_EQ (relativeNames (FolderWalk::findFiles (root, "*.txt;sub*", true)), juce::StringArray ("c.txt"));
    EXPECT_TRUE (FolderWalk::findFiles (root.getChildFile ("missing"), "*", true).isEmpty());
    // A missing root and a root that is a file both yield nothing.
    EXPECT_TRUE (FolderWalk::findFiles (root.getChildFile ("a.wav"), "*", true).isEmpty());
}

TEST_F (FolderWalkTest, TheLimitCountsMatchingFilesOnly)
{
    for (int i = 0; i < 5; ++i)
    {
        file ("x" + juce::String (i) + ".wav");
        file ("y" + juce::String (i) + ".txt");
    }
    EXPECT_EQ (FolderWalk::findFiles (root, "*.wav", true, 3).size(), 3);
    // A limit of 0 returns all five, and the five .txt files never count towards the limit.
    EXPECT_EQ (FolderWalk::findFiles (root, "*.wav", true, 0).size(), 5);
}

TEST_F (FolderWalkTest, LinksBackUpTheWalkLoopsAndDanglingLinksAreNotEntered)
{
    file ("top.sfz");
    file ("sub/inner.sfz");
    file ("other/elsewhere.sfz");
    // back, back2 and slash all lead to the root or one of its ancestors. loopA and loopB point at
    // each other, and dangling has no target.
    link ("sub/back", root.getFullPathName());
    link ("sub/back2", "..");
    link ("sub/slash", "/");
    link ("loopA", root.getChildFile ("loopB").getFullPathName());
    link ("loopB", root.getChildFile ("loopA").getFullPathName());
    link ("dangling", "/no/such/folder");
    link ("sideways", root.getChildFile ("other").getFullPathName());

    // Only sideways is entered, so other/elsewhere.sfz appears a second time under the link's
    // path.
    EXPECT_EQ (relativeNames (FolderWalk::findFiles (root, "*.sfz", true)),
               juce::StringArray ("other/elsewhere.sfz", "sideways/elsewhere.sfz", "sub/inner.sfz", "top.sfz"));
}

// Plug-in bundles are folders: an item folder is listed and not entered, each
// folder's entries come in name order, and paths are those walked, links kept.
TEST_F (FolderWalkTest, ItemsAreSortedNotEnteredReportedAsFoundAndTheWalkStopsAtAFolder)
{
    // Creates a folder named B.item holding a file also named like an item. B.item is not entered,
    // so the inner one is never listed.
    file ("b/B.item/Contents/inner.item");
    file ("a/Z.item");
    // Z.item is created before A.item, so the expected order checks name order, not creation
    // order.
    file ("a/A.item");
    file ("a/plain.txt");
    link ("c", root.getChildFile ("a").getFullPathName());
    // up points at the root's parent and is not entered.
    link ("up", "..");

    FolderWalk::ItemRules rules;
    rules.isItem = [] (const juce::File& entry, bool) { return entry.hasFileExtension (".item"); };
    const auto items = FolderWalk::findItems (root, rules, true);
    EXPECT_EQ (relativeNames (items), juce::StringArray ("a/A.item", "a/Z.item", "b/B.item", "c/A.item", "c/Z.item"));
    juce::StringArray inOrder;
    for (const auto& item : items)
        inOrder.add (item.getRelativePathFrom (root));
    EXPECT_EQ (inOrder, juce::StringArray ("a/A.item", "a/Z.item", "b/B.item", "c/A.item", "c/Z.item"));
    // The path keeps the link c rather than resolving it to a.
    EXPECT_EQ (items[3], root.getChildFile ("c/A.item"));

    // Non-recursive sees only the top level, which holds no items.
    EXPECT_EQ (relativeNames (FolderWalk::findItems (root, rules, false)), juce::StringArray());

    int foldersRead = 0;
    rules.shouldStop = [&foldersRead] { return ++foldersRead > 2; };
    // The third call returns true and the walk ends. The two items of a, found before that, are
    // kept; the one in b is not.
    EXPECT_EQ (relativeNames (FolderWalk::findItems (root, rules, true)), juce::StringArray ("a/A.item", "a/Z.item"));
    EXPECT_EQ (foldersRead, 3);
}
} // namespace corvane
