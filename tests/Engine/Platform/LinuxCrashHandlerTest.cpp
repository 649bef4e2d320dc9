/*
 * Runs crashes in child processes and reads the log each one leaves behind. install, setLogFile
 * and setStatusText prepare the handler. A null write, an abort and an uncaught exception must
 * each append exactly one report after the log's earlier content: "Crash:", then backtrace frames,
 * then the status line, each line ending in CRLF. The child must still end by the matching signal.
 * Without a log nothing is written. A later install with an action of its own runs that action
 * instead of the report. writeReport allocates no memory.
 */
#include "Engine/Platform/LinuxCrashHandler.h"

#include "Support/AllocationCounter.h"
#include "Support/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace corvane
{
namespace
{
// The status text, expected once after the backtrace in every report.
constexpr const char* statusLine = "Device: test card, 48000 Hz";

/** A folder of its own for each test, removed afterwards. */
class CrashLogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ctest runs each test in a process of its own and in parallel: a name
        // unique to this process, not just free right now.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("crash-handler-test-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory());
        log = folder.getChildFile ("Corvane Log Standalone.txt");
        // Existing content that every report must follow, never replace.
        ASSERT_TRUE (log.replaceWithText ("earlier line\r\n"));
    }
    void TearDown() override { folder.deleteRecursively(); }

    /** Installs the handler with the log and the status set, in the child. */
    void prepareChild (bool withLog) const
    {
        LinuxCrashHandler::install();
        if (withLog)
            LinuxCrashHandler::setLogFile (log);
        LinuxCrashHandler::setStatusText (statusLine);
    }

    juce::File folder, log;
};

/** Checks one report: "Crash:" once, then backtrace frames, then the status line once.
    Lines of a logger that ran on meanwhile ("busy ...") are skipped. */
void expectOneReport (const juce::String& text)
{
    juce::StringArray lines;
    // Lines from the busy logger can land anywhere, so they are dropped before counting. A
    // trailing \r is trimmed so that lines compare whole; the CRLF endings are checked on the raw
    // text at the end.
    for (auto line : juce::StringArray::fromLines (text))
        if (! line.startsWith ("busy "))
            lines.add (line.trimCharactersAtEnd ("\r"));

    const auto count = [&lines] (const juce::String& wanted)
    { return std::count (lines.begin(), lines.end(), wanted); };
    EXPECT_EQ (count ("Crash:"), 1) << text;
    EXPECT_EQ (count (statusLine), 1) << text;
    const auto crash = lines.indexOf ("Crash:");
    const auto status = lines.indexOf (statusLine);
    ASSERT_GE (crash, 0) << text;
    // At least one line must lie between the crash marker and the status line, and each such line
    // must look like a frame carrying a [0x address.
    ASSERT_GT (status, crash + 1) << "no backtrace between the crash and the status:\n" << text;
    for (int i = crash + 1; i < status; ++i)
        EXPECT_TRUE (lines[i].contains ("[0x")) << "not a frame: " << lines[i];
    EXPECT_TRUE (text.contains ("Crash:\r\n"));
    EXPECT_TRUE (text.contains (juce::String (statusLine) + "\r\n"));
}

void writeThroughNull()
{
    // volatile keeps the compiler from dropping the write through null, so the fault really
    // happens.
    volatile int* volatile target = nullptr;
    *target = 1;
}
} // namespace

TEST_F (CrashLogFixture, WritesOneReportAndEndsByTheSignal)
{
    struct Case
    {
        const char* name;
        std::function<void()> crash;
        int signal;
    };
    const Case cases[] = {
        { "null write", writeThroughNull, SIGSEGV },
        { "abort", [] { std::abort(); }, SIGABRT },
        { "uncaught exception", [] { throw std::runtime_error ("nobody catches this"); }, SIGABRT },
        { "SIGSEGV on a second thread while the main thread logs",
          [this]
          {
              // The main thread logs without end while another thread raises SIGSEGV after 30 ms,
              // so the report is written while the log is still being appended to.
              juce::FileLogger logger (log, "welcome", 128 * 1024);
              std::thread crasher ([]
                                   {
                                       std::this_thread::sleep_for (std::chrono::milliseconds (30));
                                       ::raise (SIGSEGV);
                                   });
              for (int i = 0;; ++i)
                  logger.logMessage ("busy " + juce::String (i));
          },
          SIGSEGV },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts again from the same one-line log.
        ASSERT_TRUE (log.replaceWithText ("earlier line\r\n"));
        const auto outcome = test::ChildProcess::run ([&]
                                                      {
                                                          prepareChild (true);
                                                          c.crash();
                                                      });
        // The child must have been ended by the crash's own signal, even after the report was
        // written.
        EXPECT_TRUE (outcome.finished && outcome.signal == c.signal) << outcome.describe();
        const auto text = log.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("earlier line\r\n"));
        expectOneReport (text);
    }
}

TEST_F (CrashLogFixture, FindsTheLogThatTheLoggerTrimmedAfterTheInstall)
{
    // Roughly 140 KB of old lines, far above the logger's 4096-byte cap.
    juce::String longLog;
    for (int i = 0; i < 4000; ++i)
        longLog << "an old line of the log number " << i << "\r\n";
    ASSERT_TRUE (log.replaceWithText (longLog));

    const auto outcome = test::ChildProcess::run ([&]
                                                  {
                                                      prepareChild (true);
                                                      // Creating the logger with a 4096-byte cap trims the
                                                      // file that setLogFile already named, and the report
                                                      // must still land in the trimmed file.
                                                      juce::FileLogger logger (log, "welcome", 4096);
                                                      logger.logMessage ("after the trim");
                                                      std::abort();
                                                  });
    EXPECT_EQ (outcome.signal, SIGABRT) << outcome.describe();
    const auto text = log.loadFileAsString();
    // Fewer than 8192 characters shows that the trim happened before the report was appended.
    EXPECT_LT (text.length(), 8192);
    EXPECT_TRUE (text.contains ("after the trim"));
    expectOneReport (text);
}

TEST_F (CrashLogFixture, WritesNothingWithoutALogAndStillEndsTheProcess)
{
    const auto outcome = test::ChildProcess::run ([&]
                                                  {
                                                      prepareChild (false);
                                                      writeThroughNull();
                                                  });
    EXPECT_EQ (outcome.signal, SIGSEGV) << outcome.describe();
    EXPECT_EQ (log.loadFileAsString(), "earlier line\r\n");
    // Only the log itself is in the folder, so no other file was created.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

// A child that loads untrusted code ends quietly instead: its own action runs
// in place of the report, for every way of crashing.
TEST_F (CrashLogFixture, AnActionOfItsOwnReplacesTheReport)
{
    const std::function<void()> crashes[] = { writeThroughNull, [] { std::abort(); },
                                              [] { throw std::runtime_error ("nobody catches this"); } };
    for (const auto& crash : crashes)
    {
        const auto outcome = test::ChildProcess::run ([&]
                                                      {
                                                          prepareChild (true);
                                                          // Installing again after prepareChild sets the
                                                          // action. _exit ends the child at once with code 7,
                                                          // which the check below expects.
                                                          LinuxCrashHandler::install ([]() noexcept { ::_exit (7); });
                                                          crash();
                                                      });
        EXPECT_TRUE (outcome.exited && outcome.exitCode == 7) << outcome.describe();
        EXPECT_EQ (log.loadFileAsString(), "earlier line\r\n");
    }
}

TEST_F (CrashLogFixture, ClearingTheLogStopsTheReports)
{
    const auto outcome = test::ChildProcess::run ([&]
                                                  {
                                                      prepareChild (true);
                                                      // An empty file clears the log that was set just
                                                      // before, so the abort leaves the earlier line
                                                      // alone.
                                                      LinuxCrashHandler::setLogFile ({});
                                                      std::abort();
                                                  });
    EXPECT_EQ (outcome.signal, SIGABRT) << outcome.describe();
    EXPECT_EQ (log.loadFileAsString(), "earlier line\r\n");
}

TEST_F (CrashLogFixture, TheReportAllocatesNothing)
{
    // Runs in the test process itself: only writeReport is called, and no signal is involved.
    LinuxCrashHandler::setLogFile (log);
    LinuxCrashHandler::setStatusText (statusLine);
    {
        // Counts allocations made while the counter exists, which here covers just the report.
        test::AllocationCounter counter;
        LinuxCrashHandler::writeReport();
        EXPECT_EQ (counter.allocations(), 0u);
    }
    LinuxCrashHandler::setLogFile ({});
    expectOneReport (log.loadFileAsString());
}
} // namespace corvane
