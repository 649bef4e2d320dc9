/*
 * Tests openUrl through a scoped recording launcher, whose folder, message log and launch output
 * the fixture exposes. A test calls openUrl and then waits for a given number of launches. Each
 * launch yields its argument followed by "end". A separate test maps screen classes to size
 * factors.
 */
#include "Gui/OpenUrl.h"
#include "Gui/RecordingLauncher.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
class RecordingLauncher : public ::testing::Test
{
protected:
    juce::File record() const { return launcher.record(); }
    juce::StringArray waitForLaunchers (int count) { return launcher.waitForLaunchers (count); }

    test::ScopedRecordingLauncher launcher;
    const juce::File& folder = launcher.folder;
    juce::StringArray& logged = launcher.logged;
};
} // namespace

TEST_F (RecordingLauncher, RefusesEverythingButWebAddressesAsText)
{
    // Refused are non-web schemes, local paths, addresses holding a blank or a tab, a bare scheme
    // and the empty string.
    for (const auto* address : { "javascript:alert(1)", "ftp://vennor.example/", "file:///etc/passwd", "/etc/passwd",
                                 "https://vennor.example/a b", "https://vennor.example/\ttab", "https://", "" })
    {
        SCOPED_TRACE (address);
        EXPECT_FALSE (openUrl (juce::String (address)));
    }
    EXPECT_FALSE (openUrl (folder.getChildFile ("missing.png")));
    // Eight refused strings plus the missing file give nine log entries, one per refusal.
    EXPECT_EQ (logged.size(), 9);
    EXPECT_TRUE (logged[0].startsWith ("Refused to open"));
    EXPECT_TRUE (waitForLaunchers (0).isEmpty());
}

TEST_F (RecordingLauncher, HandsTheAddressOverUnchangedAsOneArgument)
{
    // What a shell would run, written without a blank.
    const juce::String address ("https://vennor.example/?q=\"x\"&b=`touch${IFS}y`&c=$(touch${IFS}x)");
    // The address has quotes, backticks and $() forms; the checks below need it to arrive verbatim
    // as one line, with neither x nor y created in the folder.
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
    // A blank in a file name is accepted, unlike in a web address.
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
    // Class 0 gets the same factor as class 3.
    EXPECT_EQ (platformSizeFactor (0), 2.0f);
}
} // namespace corvane
