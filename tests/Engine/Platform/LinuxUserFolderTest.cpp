#include "Engine/Platform/LinuxUserFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace corvane
{
namespace
{
int modeOf (const juce::File& folder)
{
    struct stat info {};
    return ::stat (folder.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
}

/** Sets XDG_DATA_HOME for one test and puts the old value back. */
class ScopedDataHome
{
public:
    explicit ScopedDataHome (const juce::File& folder)
    {
        if (const char* old = std::getenv ("XDG_DATA_HOME"))
            previous = old;
        ::setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedDataHome()
    {
        if (previous.has_value())
            ::setenv ("XDG_DATA_HOME", previous->c_str(), 1);
        else
            ::unsetenv ("XDG_DATA_HOME");
    }

private:
    std::optional<std::string> previous;
};
} // namespace

TEST (LinuxUserFolder, FollowsTheDataHomeRules)
{
    struct Case
    {
        const char* dataHome;
        const char* home;
        const char* expected;
    };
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
        const ScopedDataHome dataHome (root.getChildFile ("deep/er/data"));
        const auto folder = LinuxUserFolder::get();
        EXPECT_EQ (folder, root.getChildFile ("deep/er/data/Vennor"));
        EXPECT_TRUE (folder.isDirectory());
        EXPECT_EQ (modeOf (folder), 0700);
        EXPECT_EQ (modeOf (root.getChildFile ("deep")), 0700);
    }

    const auto shared = root.getChildFile ("shared");
    ASSERT_TRUE (shared.getChildFile ("Vennor").createDirectory());
    ::chmod (shared.getChildFile ("Vennor").getFullPathName().toRawUTF8(), 0755);
    {
        const ScopedDataHome dataHome (shared);
        EXPECT_EQ (LinuxUserFolder::get(), shared.getChildFile ("Vennor"));
        EXPECT_EQ (modeOf (shared.getChildFile ("Vennor")), 0755);
    }
    root.deleteRecursively();
}

TEST (LinuxUserFolder, ReportsAFolderThatCannotBeCreated)
{
    juce::TemporaryFile blocker;
    ASSERT_TRUE (blocker.getFile().replaceWithText ("a file where a folder should be"));
    EXPECT_FALSE (LinuxUserFolder::createPrivately (blocker.getFile().getChildFile ("Vennor")));
}
} // namespace corvane
