/*
 * Runs the built program in a child process with one argument, its own XDG_DATA_HOME and, when
 * asked, no DISPLAY. Its stdout and stderr go into files in a per-test scratch folder. After the
 * child ends, run reads both files back next to its outcome, and the tests check the exit status,
 * the exact output and what the program left in the user folder. SetUp creates the scratch folder
 * after the fixture's own setup, and TearDown removes it before the fixture's teardown.
 */
#include "Application/ControllerFixture.h"
#include "Support/ChildProcess.h"

#include <fcntl.h>
#include <unistd.h>

namespace corvane
{
namespace
{
/** The built program with one command line, its own user folder and, when
    asked, no display; what it printed and how it ended. */
class CommandLineTest : public test::ControllerFixture
{
protected:
    struct Run
    {
        test::ChildProcess::Outcome outcome;
        juce::String out, err;
    };

    // The paths are turned into std::string in the parent, so the child lambda only passes ready C
    // strings to POSIX calls.
    Run run (const char* argument, bool withDisplay)
    {
        const auto home = dataHome.getFullPathName().toStdString();
        const auto outFile = scratch.getChildFile ("out").getFullPathName().toStdString();
        const auto errFile = scratch.getChildFile ("err").getFullPathName().toStdString();
        Run result;
        result.outcome = test::ChildProcess::run (
            [&] {
                ::setenv ("XDG_DATA_HOME", home.c_str(), 1);
                // Removing DISPLAY makes the program start as if no X display were present.
                if (! withDisplay)
                    ::unsetenv ("DISPLAY");
                ::dup2 (::open (outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
                ::dup2 (::open (errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
                // A null argument runs the program with no arguments at all, which differs from
                // passing an empty string. The _exit(127) below is reached only when execl fails.
                if (argument != nullptr)
                    ::execl (CORVANE_PROGRAM_PATH, CORVANE_PROGRAM_PATH, argument, (char*) nullptr);
                else
                    ::execl (CORVANE_PROGRAM_PATH, CORVANE_PROGRAM_PATH, (char*) nullptr);
                ::_exit (127);
            });
        // ChildProcess::run hands back the child's outcome, so the output files are complete by
        // the time they are read here.
        result.out = juce::File (outFile).loadFileAsString();
        result.err = juce::File (errFile).loadFileAsString();
        return result;
    }

    void SetUp() override
    {
        ControllerFixture::SetUp();
        scratch = juce::File::createTempFile ("commandline");
        scratch.createDirectory();
    }

    void TearDown() override
    {
        scratch.deleteRecursively();
        ControllerFixture::TearDown();
    }

    juce::File scratch;
};
} // namespace

// Each command is run both with and without a display, and each time it must exit 0 with the same
// single line on stdout.
TEST_F (CommandLineTest, VersionAndScanAnswerWithoutDisplayOrUserFolder)
{
    for (bool display : { true, false })
    {
        const auto version = run ("version", display);
        EXPECT_TRUE (version.outcome.exited && version.outcome.exitCode == 0) << version.outcome.describe();
        EXPECT_EQ (version.out, "VERSION Corvane 1.2.1 64\n");

        const auto scan = run ("scan", display);
        EXPECT_TRUE (scan.outcome.exited && scan.outcome.exitCode == 0) << scan.outcome.describe();
        EXPECT_EQ (scan.out, "No screening information\n");
    }
    // No settings, no log: only the screening worker's empty plug-in folder.
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFilesAndDirectories, true),
               juce::Array<juce::File> (userFolder().getChildFile ("Plugins64")));
}

TEST_F (CommandLineTest, AnyOtherCommandLineIsANormalStartWhichNeedsADisplay)
{
    // Each argument is a near miss of "version" or "scan": a leading space, different case, an
    // extra word or a trailing space. Each one must fall through to a normal start, which without
    // a display ends with exit code 1 and the error on stderr.
    for (const char* argument : { (const char*) nullptr, " version", "VERSION", "version x", "scan " })
    {
        SCOPED_TRACE (argument != nullptr ? argument : "(none)");
        const auto start = run (argument, false);
        EXPECT_TRUE (start.outcome.exited && start.outcome.exitCode == 1) << start.outcome.describe();
        EXPECT_EQ (start.err, "No display: Corvane needs an X display\n");
        EXPECT_EQ (start.out, "");
    }
    // A start that fails for lack of a display must not create the user folder at all.
    EXPECT_FALSE (userFolder().exists());
}
} // namespace corvane
