/*
 * Checks FactoryFileWriter against real files in a fresh temporary folder for each test: the two
 * write modes, read-only targets, paths blocked by a folder or a file, and a write cut short by a
 * file-size limit inside a child process. Each test ends by listing every file left in the folder,
 * so a stray side file would fail it.
 */
#include "Patches/FactoryFileWriter.h"
#include "Patches/FactoryScripts.h"
#include "Support/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace corvane
{
namespace
{
using Mode = FactoryFileWriter::Mode;

class FactoryFileWriterTest : public ::testing::Test
{
protected:
    // ctest runs test processes side by side: a random name keeps their folders apart.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("factory-" + juce::Uuid().toString());

    // The folder is only named at construction; a test whose folder cannot be created stops here.
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override
    {
        // One test leaves a read-only file behind, so write bits are restored before the recursive
        // delete.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*"))
            file.setReadOnly (false);
        folder.deleteRecursively();
    }

    static bool write (const juce::File& file, const juce::String& text, Mode mode)
    {
        // The byte count comes from the UTF-8 form, so text with multi-byte characters is passed
        // whole.
        return FactoryFileWriter::write (file, text.toRawUTF8(), text.getNumBytesAsUTF8(), mode);
    }

    /** Every file left in the folder, hidden ones included. */
    juce::StringArray filesLeft() const
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*"))
            names.add (file.getRelativePathFrom (folder));
        // Sorting keeps the comparison with an expected array independent of the order the folder
        // is listed in.
        names.sort (false);
        return names;
    }
};

TEST_F (FactoryFileWriterTest, ModesDecideWhetherAnExistingFileIsReplaced)
{
    const auto file = folder.getChildFile ("Sub/Deeper/Patch.vpatch");
    EXPECT_TRUE (write (file, "first", Mode::onlyMissing)); // folders made with their parents
    // onlyMissing reports false for a file that already exists and leaves its text alone.
    EXPECT_FALSE (write (file, "second", Mode::onlyMissing));
    EXPECT_EQ (file.loadFileAsString(), "first");
    EXPECT_TRUE (write (file, "third", Mode::replaceExisting));
    EXPECT_EQ (file.loadFileAsString(), "third");
    EXPECT_EQ (filesLeft(), juce::StringArray ("Sub/Deeper/Patch.vpatch"));
}

TEST_F (FactoryFileWriterTest, AFileWithoutWriteBitsIsKept)
{
    const auto file = folder.getChildFile ("Kept.lua");
    ASSERT_TRUE (file.replaceWithText ("mine"));
    ASSERT_TRUE (file.setReadOnly (true));
    EXPECT_TRUE (FactoryFileWriter::isWriteProtected (file));
    // A file that does not exist is not write-protected, so this check alone does not block a
    // first write.
    EXPECT_FALSE (FactoryFileWriter::isWriteProtected (folder.getChildFile ("Missing.lua")));

    // Even replaceExisting refuses a read-only target.
    EXPECT_FALSE (write (file, "factory", Mode::replaceExisting));
    EXPECT_EQ (file.loadFileAsString(), "mine");
    EXPECT_EQ (filesLeft(), juce::StringArray ("Kept.lua"));
}

TEST_F (FactoryFileWriterTest, AFolderInTheWayOrAFolderThatCannotBeMadeWritesNothing)
{
    ASSERT_TRUE (folder.getChildFile ("Taken.vpatch").createDirectory());
    // A directory sitting at the target path makes the write fail.
    EXPECT_FALSE (write (folder.getChildFile ("Taken.vpatch"), "x", Mode::replaceExisting));
    ASSERT_TRUE (folder.getChildFile ("Plain").replaceWithText ("a file, not a folder"));
    // Here the parent path is a plain file, so the folder chain cannot be made and nothing is
    // written.
    EXPECT_FALSE (write (folder.getChildFile ("Plain/Inside.vpatch"), "x", Mode::replaceExisting));
    EXPECT_EQ (filesLeft(), juce::StringArray ("Plain"));
}

TEST_F (FactoryFileWriterTest, AWriteCutShortByAFileSizeLimitLeavesTheOldFileWhole)
{
    const auto file = folder.getChildFile ("Add Bass Note.lua");
    const juce::String old ("-- the user's version\r\n");
    ASSERT_TRUE (file.replaceWithText (old));
    const auto text = FactoryScripts::getText ("Add Bass Note");
    ASSERT_GT (text.getNumBytesAsUTF8(), 200u);

    const auto outcome = test::ChildProcess::run ([&]
    {
        std::signal (SIGXFSZ, SIG_IGN); // the write then fails with EFBIG instead of ending the process
        // Soft and hard limit of 100 bytes, below the script's more than 200, so the write is cut
        // part way.
        const rlimit limit { 100, 100 };
        ::setrlimit (RLIMIT_FSIZE, &limit);
        ::_exit (writeScriptFile (folder, "Add Bass Note", text) ? 1 : 0);
    });
    // The child must end through _exit, not through a signal such as SIGXFSZ.
    ASSERT_TRUE (outcome.exited) << outcome.describe();
    EXPECT_EQ (outcome.exitCode, 0) << "the cut write was reported as written";
    EXPECT_EQ (file.loadFileAsString(), old);
    EXPECT_EQ (filesLeft(), juce::StringArray ("Add Bass Note.lua"));
}
} // namespace
} // namespace corvane
