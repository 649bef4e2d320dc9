/*
 * Exercises AtomicFileWriter, which writes a target through a hidden temporary file in the same
 * folder. The target then holds either its old or its new content, whole. A successful write
 * leaves only the target. A callback that returns false, a folder in the target's place or a
 * missing parent folder leaves the target as it was, with no temporary behind. A child process
 * writing in a loop is killed at random moments to show that no torn content appears.
 */
#include "Engine/Platform/AtomicFileWriter.h"

#include "Support/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <thread>

namespace corvane
{
namespace
{
struct WriterFolder : ::testing::Test
{
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("atomic-writer-" + juce::Uuid().toString()); // unique across ctest's parallel processes
        ASSERT_TRUE (folder.createDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }

    // Counts visible files only, so hidden temporaries left by a killed writer are ignored.
    int numFiles() const { return folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"); }
    // Counts hidden files too, so a temporary left after a normal write would show.
    int numAllFiles() const { return folder.getNumberOfChildFiles (juce::File::findFiles, "*"); }

    juce::File folder;
};
} // namespace

TEST_F (WriterFolder, ReplacesTheTargetAndLeavesNoTemporaryFile)
{
    const auto target = folder.getChildFile ("Bass.vpatch");
    ASSERT_TRUE (AtomicFileWriter::writeText (target, "first"));
    ASSERT_TRUE (AtomicFileWriter::writeText (target, "second, longer"));
    EXPECT_EQ (target.loadFileAsString(), "second, longer");
    EXPECT_EQ (numAllFiles(), 1);

    // A null buffer with size 0 is accepted and truncates the target to empty.
    ASSERT_TRUE (AtomicFileWriter::write (target, nullptr, 0));
    EXPECT_EQ (target.getSize(), 0);

    // The temporary's name starts with a dot and the target's name, it lies in the target's
    // folder, and it does not end in the target's extension.
    const auto temporary = AtomicFileWriter::temporaryFileFor (target);
    EXPECT_TRUE (temporary.getFileName().startsWith (".Bass.vpatch."));
    EXPECT_FALSE (temporary.hasFileExtension ("vpatch"));
    EXPECT_EQ (temporary.getParentDirectory(), folder);
}

TEST_F (WriterFolder, AFailedWriteLeavesTheTargetAsItWas)
{
    const auto target = folder.getChildFile ("zarn.events");
    ASSERT_TRUE (target.replaceWithText ("kept"));
    EXPECT_FALSE (AtomicFileWriter::write (target, [] (juce::OutputStream& out) { out << "half"; return false; }));
    EXPECT_EQ (target.loadFileAsString(), "kept");
    EXPECT_EQ (numAllFiles(), 1);

    // A folder in the target's place, and a folder that does not exist.
    ASSERT_TRUE (folder.getChildFile ("taken").createDirectory());
    EXPECT_FALSE (AtomicFileWriter::writeText (folder.getChildFile ("taken"), "x"));
    EXPECT_FALSE (AtomicFileWriter::writeText (folder.getChildFile ("missing/file.txt"), "x"));
    EXPECT_EQ (numAllFiles(), 1);
}

TEST_F (WriterFolder, AKilledWriterLeavesOneWholeContent)
{
    const auto target = folder.getChildFile ("Corvane.settings");
    // Two contents of different lengths, 80000 and 150000 characters, so any mix or cut-off fails
    // the comparison below.
    const juce::String contents[] = { juce::String::repeatedString ("<a/>", 20000), juce::String::repeatedString ("<bb/>", 30000) };
    ASSERT_TRUE (AtomicFileWriter::writeText (target, contents[0]));

    // A fixed seed makes the kill delays, between 200 µs and 20 ms, repeat from run to run.
    std::mt19937 random (7);
    for (int round = 0; round < 8; ++round)
    {
        test::ChildProcess child ([&]
                                  {
                                      for (int i = 0;; ++i)
                                          AtomicFileWriter::writeText (target, contents[i % 2]);
                                  });
        std::this_thread::sleep_for (std::chrono::microseconds (std::uniform_int_distribution<int> (200, 20000) (random)));
        // SIGKILL cannot be caught, so the writer stops wherever it is, with no cleanup.
        child.sendSignal (SIGKILL);
        child.wait();
        const auto text = target.loadFileAsString();
        EXPECT_TRUE (text == contents[0] || text == contents[1]) << "round " << round << ": " << text.length() << " chars";
    }
    EXPECT_EQ (numFiles(), 1); // left-over temporary files are hidden and never the target
}
} // namespace corvane
