#include "Gui/OpenUrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace corvane
{
namespace
{
/** A launcher named "xdg-open" first on PATH that writes its arguments, one
    a line, into a file; PATH is restored afterwards. */
class RecordingLauncher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("launcher");
        folder.createDirectory();
        folder.setAsCurrentWorkingDirectory();
        const auto script = folder.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" + record().getFullPathName()
                                + "\"; done\nprintf 'end\\n' >> \"" + record().getFullPathName() + "\"\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        savedPath = std::getenv ("PATH");
        ::setenv ("PATH", (folder.getFullPathName() + ":" + savedPath).toRawUTF8(), 1);
        setOpenUrlLog ([this] (const juce::String& line) { logged.add (line); });
    }

    void TearDown() override
    {
        setOpenUrlLog ({});
        ::setenv ("PATH", savedPath.toRawUTF8(), 1);
        juce::File::getSpecialLocation (juce::File::tempDirectory).setAsCurrentWorkingDirectory();
        folder.deleteRecursively();
    }

    juce::File record() const { return folder.getChildFile ("arguments.txt"); }

    /** The launchers' argument lines once `count` launchers have written
        theirs and every launcher has been reaped. */
    juce::StringArray waitForLaunchers (int count)
    {
        juce::StringArray lines;
        for (int i = 0; i < 500; ++i)
        {
            lines.clear();
            lines.addLines (record().loadFileAsString());
            lines.removeEmptyStrings();
            if (reapUrlLaunchers() == 0
                && std::count (lines.begin(), lines.end(), juce::String ("end")) == count)
                break;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return lines;
    }

    juce::File folder;
    juce::String savedPath;
    juce::StringArray logged;
};
} // namespace

TEST_F (RecordingLauncher, RefusesEverythingButWebAddressesAsText)
{
    for (const auto* address : { "javascript:alert(1)", "ftp://vennor.example/", "file:///etc/passwd", "/etc/passwd",
                                 "https://vennor.example/a b", "https://vennor.example/\ttab", "https://", "" })
    {
        SCOPED_TRACE (address);
        EXPECT_FALSE (openUrl (juce::String (address)));
    }
    EXPECT_FALSE (openUrl (folder.getChildFile ("missing.png")));
    EXPECT_EQ (logged.size(), 9);
    EXPECT_TRUE (logged[0].startsWith ("Refused to open"));
    EXPECT_TRUE (waitForLaunchers (0).isEmpty());
}

TEST_F (RecordingLauncher, HandsTheAddressOverUnchangedAsOneArgument)
{
    // What a shell would run, written without a blank.
    const juce::String address ("https://vennor.example/?q=\"x\"&b=`touch${IFS}y`&c=$(touch${IFS}x)");
    ASSERT_TRUE (openUrl (address));
    const auto lines = waitForLaunchers (1);
    EXPECT_EQ (lines, juce::StringArray (address, juce::String ("end")));
    EXPECT_FALSE (folder.getChildFile ("x").exists());
    EXPECT_FALSE (folder.getChildFile ("y").exists());
    EXPECT_EQ (reapUrlLaunchers(), 0);
    EXPECT_TRUE (logged.isEmpty());
}

TEST_F (RecordingLauncher, OpensExistingFilesAndFolders)
{
    const auto picture = folder.getChildFile ("shot one.png");
    picture.replaceWithText ("png");
    ASSERT_TRUE (openUrl (picture));
    ASSERT_TRUE (openUrl (folder));
    const auto lines = waitForLaunchers (2);
    EXPECT_EQ (lines.size(), 4);
    EXPECT_TRUE (lines.contains (picture.getFullPathName()));
    EXPECT_TRUE (lines.contains (folder.getFullPathName()));
}

TEST (PlatformSizeFactor, ByScreenClass)
{
    EXPECT_EQ (platformSizeFactor (1), 1.0f);
    EXPECT_EQ (platformSizeFactor (2), 1.75f);
    EXPECT_EQ (platformSizeFactor (3), 2.0f);
    EXPECT_EQ (platformSizeFactor (0), 2.0f);
}
} // namespace corvane
