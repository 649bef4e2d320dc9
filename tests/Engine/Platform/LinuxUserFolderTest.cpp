/*
 * Checks how LinuxUserFolder chooses and creates the per-user data folder. locate takes the
 * data-home and home values as given and uses the data home only when it is an absolute path;
 * otherwise it falls back to .local/share under home. get reads the environment, which
 * ScopedDataHome sets here for one scope, and creates missing folders with mode 0700 while leaving
 * existing folders as they are. createPrivately reports failure when the path cannot be made.
 */
#include "Engine/Platform/LinuxUserFolder.h"

#include "Support/ScopedDataHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace corvane
{
namespace
{
int modeOf (const juce::File& folder)
{
    struct stat info {};
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
    // type bits. A result of -1 means stat failed.
    return ::stat (folder.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
}

} // namespace

TEST (LinuxUserFolder, FollowsTheDataHomeRules)
{
    struct Case
    {
        const char* dataHome;
        const char* home;
        const char* expected;
    };
    // Unset, empty, relative and tilde data homes all fall back to home/.local/share. An absolute
    // data home keeps its spaces and loses its trailing slash.
    const Case cases[] = {
        { "/data/alice", "/home/alice", "/data/alice/Vennor" },
        { nullptr, "/home/alice", "/home/alice/.local/share/Vennor" },
        { "", "/home/alice", "/home/alice/.local/share/Vennor" },
        { "relative/data", "/home/alice", "/home/alice/.local/share/Vennor" },
        { "~/data", "/home/alice", "/home/alice/.local/share/Vennor" },
        { "/data/with blank/", "/home/alice", "/data/with blank/Vennor" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LinuxUserFolder::locate (c.dataHome, c.home).getFullPathName(), juce::String (c.expected))
            << "XDG_DATA_HOME=" << (c.dataHome != nullptr ? c.dataHome : "(unset)");
}

TEST (LinuxUserFolder, CreatesMissingFoldersPrivatelyAndLeavesExistingOnesAlone)
{
    juce::TemporaryFile scratch;
    const auto root = scratch.getFile();
    ASSERT_TRUE (root.createDirectory());

    {
        const test::ScopedDataHome dataHome (root.getChildFile ("deep/er/data"));
        const auto folder = LinuxUserFolder::get();
        EXPECT_EQ (folder, root.getChildFile ("deep/er/data/Vennor"));
        EXPECT_TRUE (folder.isDirectory());
        EXPECT_EQ (modeOf (folder), 0700);
        // Intermediate folders created along the way must be private too, not only the last one.
        EXPECT_EQ (modeOf (root.getChildFile ("deep")), 0700);
    }

    const auto shared = root.getChildFile ("shared");
    // A folder that already exists, opened up to 0755, must keep that mode after get.
    ASSERT_TRUE (shared.getChildFile ("Vennor").createDirectory());
    ::chmod (shared.getChildFile ("Vennor").getFullPathName().toRawUTF8(), 0755);
    {
        const test::ScopedDataHome dataHome (shared);
        EXPECT_EQ (LinuxUserFolder::get(), shared.getChildFile ("Vennor"));
        EXPECT_EQ (modeOf (shared.getChildFile ("Vennor")), 0755);
    }
    root.deleteRecursively();
}

TEST (LinuxUserFolder, ReportsAFolderThatCannotBeCreated)
{
    juce::TemporaryFile blocker;
    ASSERT_TRUE (blocker.getFile().replaceWithText ("a file where a folder should be"));
    // A regular file sits where the parent folder should be, so creating the folder cannot
    // succeed.
    EXPECT_FALSE (LinuxUserFolder::createPrivately (blocker.getFile().getChildFile ("Vennor")));
}
} // namespace corvane
