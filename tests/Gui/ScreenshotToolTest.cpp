/*
 * Runs the screenshot tool on a temporary folder and checks that every screen listed by
 * screenshots::getScreens was written there as a loadable image of its listed width and height.
 */
#include "Screens.h"
#include "Support/ScopedGuiForTests.h"

#include <gtest/gtest.h>

namespace corvane
{
TEST (ScreenshotTool, WritesEveryListedScreenAtItsSize)
{
    if (! test::hasDisplay())
        GTEST_SKIP() << "the tool opens desktop windows: run under Xvfb";

    const juce::TemporaryFile folder;
    juce::ChildProcess tool;
    ASSERT_TRUE (tool.start (juce::StringArray { CORVANE_SCREENSHOTS_TOOL, folder.getFile().getFullPathName() }));
    // Output is collected before waiting so a nonzero exit code can be reported with what the tool
    // printed.
    const auto output = tool.readAllProcessOutput();
    ASSERT_TRUE (tool.waitForProcessToFinish (300000)); // a hang's bound: a loaded machine paints slowly
    ASSERT_EQ (tool.getExitCode(), 0u) << output;

    const auto& screens = screenshots::getScreens();
    ASSERT_FALSE (screens.empty());
    for (const auto& screen : screens)
    {
        const auto file = folder.getFile().getChildFile (screen.fileName);
        ASSERT_TRUE (file.existsAsFile()) << screen.fileName;
        const auto image = juce::ImageFileFormat::loadFrom (file);
        ASSERT_FALSE (image.isNull()) << screen.fileName;
        EXPECT_EQ (image.getWidth(), screen.width) << screen.fileName;
        EXPECT_EQ (image.getHeight(), screen.height) << screen.fileName;
    }
    // The temporary path was filled as a folder, so its contents are removed recursively.
    folder.getFile().deleteRecursively();
}
} // namespace corvane
