/*
 * Runs controllers and the built program in child processes, then kills, crashes or signals them
 * to see what reaches disk. The tests cover the settings after a SIGKILL, a settings file killed
 * mid-save again and again, the crash report in the log, and the shut-down after SIGTERM or
 * SIGINT. The parent reads the child's files through the fixture's logLines and settingsOnDisk.
 * waitForLine polls the log until the running program has reached a given point. ProgramTest execs
 * the program with the fixture's data home, and expectCleanShutdown waits for it and checks the
 * last log lines and the patch saved at exit.
 */
#include "Application/ControllerFixture.h"
#include "Application/SettingsFile.h"
#include "Support/ChildProcess.h"

#include <csignal>
#include <random>
#include <thread>
#include <unistd.h>

namespace corvane
{
namespace
{
using ControllerProcessTest = test::ControllerFixture;

/** Waits until the log holds a line, or the timeout passes: a hang's bound,
    since a loaded machine may hold a healthy program back for many seconds. */
bool waitForLine (const juce::File& log, const juce::String& line, int timeoutMs = 60000)
{
    // waited counts only the 20 ms sleeps, not the time spent reading the file, so the real wait
    // can run past timeoutMs.
    for (int waited = 0; waited < timeoutMs; waited += 20)
    {
        // The second test strips CRs first, so a log written with bare LF line ends matches too.
        if (juce::StringArray::fromLines (log.loadFileAsString()).contains (line + "\r") // lines end CR LF
            || juce::StringArray::fromLines (log.loadFileAsString().removeCharacters ("\r")).contains (line))
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return false;
}
} // namespace

TEST_F (ControllerProcessTest, AKillAfterStartLeavesTheFallbackOnDisk)
{
    ASSERT_TRUE (userFolder().createDirectory());
    // Both values are non-default, so seeing them gone proves the child's controller rewrote the
    // file during start-up.
    ASSERT_TRUE (settingsFile().replaceWithText ("<?xml version=\"1.0\"?>\n<PROPERTIES>\n"
                                                 "  <VALUE name=\"patch\" val=\"Fat Bass\"/>\n"
                                                 "  <VALUE name=\"midioutput\" val=\"Synth A\"/>\n</PROPERTIES>\n"));
    const auto outcome = test::ChildProcess::run ([this]
                                                  {
                                                      auto controller = make();
                                                      ::raise (SIGKILL);
                                                  });
    EXPECT_EQ (outcome.signal, SIGKILL) << outcome.describe();
    const auto disk = settingsOnDisk();
    // The killed child left the fallback settings, which hold neither value.
    EXPECT_EQ (disk["patch"], "");
    EXPECT_EQ (disk["midioutput"], "");

    auto controller = make();
    // A fresh controller reading those settings gets patch "Rhodes" and no MIDI output.
    EXPECT_EQ (controller->getSettingsFile().getValue ("patch"), "Rhodes");
    EXPECT_EQ (controller->getSettingsFile().getValue ("midioutput"), "");
    const auto lines = logLines();
    // Two fallback saves reach the shared log, one from the killed child and one from this
    // controller.
    EXPECT_EQ (std::count (lines.begin(), lines.end(), juce::String ("Saving settings (fallback)")), 2);
}

TEST_F (ControllerProcessTest, SettingsKilledWhileSavingParseAsOneOfTheTwoContents)
{
    // A fixed seed makes the kill delays repeat from run to run.
    std::mt19937 random (3);
    // The two values differ in letter and in length (40000 and 90000), so a file cut off mid-write
    // cannot parse as either of them.
    const juce::String values[] = { juce::String::repeatedString ("a", 40000), juce::String::repeatedString ("b", 90000) };
    for (int round = 0; round < 6; ++round)
    {
        test::ChildProcess child ([&values]
                                  {
                                      juce::PropertiesFile settings (SettingsFile::optionsFor ("Corvane"));
                                      for (int i = 0;; ++i)
                                      {
                                          settings.setValue ("patch", values[i % 2]);
                                          settings.save();
                                      }
                                  });
        // Each round kills the saving loop after a random 2 to 30 ms.
        std::this_thread::sleep_for (std::chrono::microseconds (std::uniform_int_distribution<int> (2000, 30000) (random)));
        child.sendSignal (SIGKILL);
        child.wait();
        if (! settingsFile().exists())
            continue; // killed before the first save finished
        const auto patch = settingsOnDisk()["patch"];
        // Only the length is printed, so a failure does not dump up to 90000 characters.
        EXPECT_TRUE (patch == values[0] || patch == values[1]) << "round " << round << ": " << patch.length();
    }
}

TEST_F (ControllerProcessTest, ACrashLeavesTheReportInTheLog)
{
    const auto outcome = test::ChildProcess::run ([this]
                                                  {
                                                      auto controller = make();
                                                      // The application is activated before the crash, and
                                                      // the crash report then has to reach the same log.
                                                      controller->applicationActivated();
                                                      ::raise (SIGSEGV);
                                                  });
    EXPECT_EQ (outcome.signal, SIGSEGV) << outcome.describe();
    const auto lines = logLines();
    const auto crash = lines.indexOf ("Crash:");
    ASSERT_GE (crash, 0) << lines.joinIntoString ("\n");
    // The last log line must still be an "Audio Device Error: " line, so whatever the crash report
    // wrote comes before it.
    EXPECT_TRUE (lines[lines.size() - 1].startsWith ("Audio Device Error: ")) << lines[lines.size() - 1];
}

/** The built program, run with its own user folder. */
class ProgramTest : public test::ControllerFixture
{
protected:
    test::ChildProcess start()
    {
        const auto home = dataHome.getFullPathName().toStdString();
        return test::ChildProcess ([home]
                                   {
                                       ::setenv ("XDG_DATA_HOME", home.c_str(), 1);
                                       ::execl (CORVANE_PROGRAM_PATH, CORVANE_PROGRAM_PATH, (char*) nullptr);
                                       ::_exit (127);
                                   });
    }

    void expectCleanShutdown (test::ChildProcess& program)
    {
        const auto outcome = program.wait();
        EXPECT_TRUE (outcome.exited && outcome.exitCode == 0) << outcome.describe();
        const auto lines = logLines();
        // At least two lines are needed, because the last two lines are read below.
        ASSERT_GE (lines.size(), 2);
        EXPECT_GE (lines.indexOf ("Saving Settings"), 0);
        EXPECT_EQ (lines[lines.size() - 2], "Destroying interface");
        EXPECT_EQ (lines[lines.size() - 1], "Exit Ended");
        EXPECT_EQ (settingsOnDisk()["patch"], "Rhodes"); // the shut-down save put it back
    }
};

TEST_F (ProgramTest, TerminationAfterStartUpTakesTheQuitPath)
{
    auto program = start();
    // "<<" in the log marks the end of start-up, as the next test shows by expecting it to be
    // absent.
    ASSERT_TRUE (waitForLine (logFile(), "<<")) << logFile().loadFileAsString();
    program.sendSignal (SIGTERM);
    expectCleanShutdown (program);
}

TEST_F (ProgramTest, InterruptBeforeTheLastStartUpTickSkipsTheRest)
{
    auto program = start();
    // "Application Active" comes before the start-up ticks, and "initializing midi output" is
    // logged by the first one.
    ASSERT_TRUE (waitForLine (logFile(), "Application Active")) << logFile().loadFileAsString();
    // Only a signal sent before the first tick is sure to come before the last
    // one; a machine that held the test back past it gives nothing to check.
    const bool beforeFirstTick = ! logLines().contains ("initializing midi output");
    program.sendSignal (SIGINT);
    expectCleanShutdown (program);
    if (! beforeFirstTick)
        GTEST_SKIP() << "the first start-up tick came before the signal could be sent";
    // An interrupt that arrives before the ticks finish must stop start-up before it writes "<<",
    // while the shut-down still runs in full.
    EXPECT_EQ (logLines().indexOf ("<<"), -1);
}
} // namespace corvane
