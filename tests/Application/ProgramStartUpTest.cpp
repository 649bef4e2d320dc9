#include "Application/ControllerFixture.h"
#include "Support/ChildProcess.h"
#include "Support/LoopbackHttpServer.h"
#include "Support/PrivateJackServer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>
#include <functional>
#include <thread>
#include <unistd.h>

namespace corvane
{
namespace
{
/** The built program with its window (the suite runs under Xvfb), its own
    user folder and "record" set, its audio on a private JACK dummy server. */
class ProgramStartUpTest : public test::ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (run the suite under Xvfb)";
        if (! jack.started() || ! waitForJack())
            GTEST_SKIP() << "the private JACK server did not come up (install jackd2)";
        ASSERT_TRUE (userFolder().createDirectory());
        ASSERT_TRUE (writeProgramSettings ({ { "record", "1" } }));
    }

    void TearDown() override
    {
        ::unsetenv ("JACK_DEFAULT_SERVER");
        ControllerFixture::TearDown();
    }

    /** The JACK ports by name ("client:port"), as jack_lsp lists them. */
    static juce::StringArray jackPorts()
    {
        juce::ChildProcess lsp;
        if (! lsp.start ("jack_lsp", juce::ChildProcess::wantStdOut)) // its complaints go to stderr
            return {};
        juce::StringArray ports;
        ports.addLines (lsp.readAllProcessOutput());
        ports.removeEmptyStrings();
        return ports;
    }

    test::PrivateJackServer jack { "corvane-program-" + juce::String ((int) ::getpid()) };

    bool waitForJack()
    {
        ::setenv ("JACK_DEFAULT_SERVER", jack.getName().toRawUTF8(), 1);
        return millisecondsUntil ([] { return ! jackPorts().isEmpty(); }) >= 0;
    }

    std::unique_ptr<test::ChildProcess> start()
    {
        startedProgram = juce::Time::getMillisecondCounter();
        const auto home = dataHome.getFullPathName().toStdString();
        return std::make_unique<test::ChildProcess> ([home] {
            ::setenv ("XDG_DATA_HOME", home.c_str(), 1);
            ::execl (CORVANE_PROGRAM_PATH, CORVANE_PROGRAM_PATH, (char*) nullptr);
            ::_exit (127);
        });
    }

    /** Milliseconds since the program's start when the log first held the
        line; -1 after the timeout. The timeout only tells a hang: a loaded
        machine may hold a healthy program back for many seconds. */
    int millisecondsUntil (const juce::String& line, int timeoutMs = hangLimitMs)
    {
        return millisecondsUntil ([this, line] { return logLines().contains (line); }, timeoutMs);
    }

    int millisecondsUntil (const std::function<bool()>& condition, int timeoutMs = hangLimitMs)
    {
        const auto waitStarted = juce::Time::getMillisecondCounter();
        while ((int) (juce::Time::getMillisecondCounter() - waitStarted) < timeoutMs)
        {
            if (condition())
                return (int) (juce::Time::getMillisecondCounter() - startedProgram);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return -1;
    }

    static constexpr int hangLimitMs = 60000;
    juce::uint32 startedProgram = juce::Time::getMillisecondCounter();

    void terminate (test::ChildProcess& program)
    {
        program.sendSignal (SIGTERM);
        const auto outcome = program.wait();
        EXPECT_TRUE (outcome.exited && outcome.exitCode == 0) << outcome.describe();
        EXPECT_GE (logLines().indexOf ("Closing main window"), 0);
        EXPECT_EQ (logLines()[logLines().size() - 1], "Exit Ended");
    }

    juce::File recordings() const { return userFolder().getChildFile ("Recordings"); }
};
} // namespace

TEST_F (ProgramStartUpTest, TicksFollowTheWindowAndTheRecordingIsStoredAtQuit)
{
    auto program = start();
    const int shown = millisecondsUntil ("Showing main window");
    ASSERT_GE (shown, 0) << logFile().loadFileAsString();
    const int first = millisecondsUntil ("initializing midi output");
    const int second = millisecondsUntil ([this] { return recordings().getChildFile ("zarn.wav").exists(); });
    const int third = millisecondsUntil ("<<");
    ASSERT_GE (third, 0) << logFile().loadFileAsString();
    // Ticks come a second apart after the window. A busy machine delays them
    // (and the test's look at the log) but never brings one forward, so only
    // the lower bounds, counted from the program's start, are sure.
    const auto lines = logLines();
    EXPECT_GT (lines.indexOf ("initializing midi output"), lines.indexOf ("Showing main window"));
    EXPECT_GE (first, 1000);
    EXPECT_GE (third, 3000);
    EXPECT_LE (first, second);
    EXPECT_LE (second, third);
    // jack_lsp itself can miss its connection while the machine is loaded, so ask again until the ports show.
    const auto hasPorts = [this]
    {
        const auto ports = jackPorts().joinIntoString (" ");
        return ports.contains ("Corvane:in_1") && ports.contains ("Corvane:out_1");
    };
    EXPECT_GE (millisecondsUntil (hasPorts), 0) << jackPorts().joinIntoString (" ");

    terminate (*program);
    // A first start shows the agreement screen, which closes with the program.
    const auto linesAtQuit = logLines();
    EXPECT_GT (linesAtQuit.indexOf ("Show EULA"), linesAtQuit.indexOf ("Showing main window"));
    EXPECT_GT (linesAtQuit.indexOf ("Close EULA"), linesAtQuit.indexOf ("Show EULA"));
    EXPECT_LT (linesAtQuit.indexOf ("Close EULA"), linesAtQuit.indexOf ("Exit Ended"));
    EXPECT_TRUE (recordings().getChildFile ("zarn.events").existsAsFile());
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (recordings().getChildFile ("zarn.wav").createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 48000.0); // the device's rate
    EXPECT_GT (reader->lengthInSamples, 0);
}

TEST_F (ProgramStartUpTest, QuitBeforeTheSecondTickLeavesNoRecording)
{
    auto program = start();
    ASSERT_GE (millisecondsUntil ("Showing main window"), 0) << logFile().loadFileAsString();
    // The signal must come before the first tick for this to tell anything;
    // a machine that held the test back past it gives nothing to check.
    const bool beforeFirstTick = ! logLines().contains ("initializing midi output");
    terminate (*program);
    if (! beforeFirstTick)
        GTEST_SKIP() << "the first start-up tick came before the signal could be sent";
    EXPECT_EQ (logLines().indexOf ("<<"), -1);
    EXPECT_FALSE (recordings().getChildFile ("zarn.wav").exists());
}
} // namespace corvane
