#include "Application/ControllerFixture.h"
#include "Application/NotesHeard.h"
#include "Support/ChildProcess.h"
#include "Support/JackPortsClientProcess.h"
#include "Support/LoopbackHttpServer.h"
#include "Support/PrivateJackServer.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace corvane
{
namespace
{
/** The built program with its window (the suite runs under Xvfb) and its own
    user folder on a private JACK dummy server at the period of the test's
    parameter, playing the built-in "Rhodes" patch: an electric piano and
    reverb, no amp, so the dry bass never reaches the output and sound there
    is notes the program recognised. A test JACK client plays a rendered bass
    clip into the program and records its output. */
class ProgramOnJackPeriods : public test::ControllerFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (run the suite under Xvfb)";
        jack = std::make_unique<test::PrivateJackServer> ("corvane-periods-" + juce::String ((int) ::getpid()), 48000,
                                                          GetParam());
        ::setenv ("JACK_DEFAULT_SERVER", jack->getName().toRawUTF8(), 1);
        if (! jack->started() || ! jack->waitUntilReachable())
            GTEST_SKIP() << "the private JACK server did not come up (install jackd2)";
        ASSERT_TRUE (userFolder().createDirectory());
        ASSERT_TRUE (writeProgramSettings ({ { "patch", "Rhodes" } }));
    }

    void TearDown() override
    {
        player.reset();
        jack.reset();
        ::unsetenv ("JACK_DEFAULT_SERVER");
        ControllerFixture::TearDown();
    }

    std::unique_ptr<test::ChildProcess> start()
    {
        const auto home = dataHome.getFullPathName().toStdString();
        return std::make_unique<test::ChildProcess> ([home] {
            ::setenv ("XDG_DATA_HOME", home.c_str(), 1);
            ::execl (CORVANE_PROGRAM_PATH, CORVANE_PROGRAM_PATH, (char*) nullptr);
            ::_exit (127);
        });
    }

    void terminate (test::ChildProcess& program)
    {
        program.sendSignal (SIGTERM);
        const auto outcome = program.wait();
        EXPECT_TRUE (outcome.exited && outcome.exitCode == 0) << outcome.describe();
        EXPECT_FALSE (logFile().loadFileAsString().contains ("Crash:")) << logFile().loadFileAsString();
    }

    static constexpr int hangLimitMs = 60000;
    std::unique_ptr<test::PrivateJackServer> jack;
    std::unique_ptr<test::JackPortsClientProcess> player;
};
} // namespace

TEST_P (ProgramOnJackPeriods, TheRecognisedNotesComeOutAtTheServersPeriod)
{
    const int period = GetParam();
    const juce::File clip (CORVANE_BASS_CLIP_WAV);
    const auto truth = test::readTruth (clip.withFileExtension ("csv").getFullPathName().toStdString());
    ASSERT_FALSE (truth.empty()) << clip.getFullPathName();
    const auto recording = dataHome.getChildFile ("output.wav");

    auto program = start();
    player = std::make_unique<test::JackPortsClientProcess> (
        juce::File (CORVANE_JACK_PORTS_CLIENT_PATH),
        juce::StringArray { "--name", "Bass", "--outputs", "1", "--inputs", "2", "--play", clip.getFullPathName(),
                            "--record", recording.getFullPathName() },
        juce::StringPairArray());
    ASSERT_TRUE (player->waitUntilReady()) << "the test's JACK client did not start";

    // Recognition is on from the third start-up tick; the patch is loaded by then.
    ASSERT_TRUE (eventually ([this] { return logLines().contains ("<<"); })) << logFile().loadFileAsString();
    for (const auto* connection : { "Bass:capture_1 Corvane:in_1", "Corvane:out_1 Bass:playback_1", "Corvane:out_2 Bass:playback_2" })
        ASSERT_TRUE (eventually ([&] { return player->ask (juce::String ("connect ") + connection) == "ok"; }))
            << connection << "\n" << logFile().loadFileAsString();

    const auto playTake = [&] {
        recording.deleteFile(); // a take that writes nothing must not be judged on the one before
        EXPECT_TRUE (player->ask ("play").startsWith ("ok")) << "the clip did not play through";
        return test::NotesHeard::judge (recording, truth);
    };
    test::playUntilHeard (playTake);
    const auto heard = playTake();
    std::cout << "JACK period " << period << ": " << heard.describe() << std::endl;

    const auto log = logFile().loadFileAsString();
    EXPECT_GT (heard.found() * 2, heard.total) << heard.describe() << "\n" << log;
    EXPECT_FALSE (log.contains ("delivers no audio")) << log;
    // The device's own period, whatever the engine is prepared for.
    const auto lines = logLines();
    EXPECT_TRUE (std::any_of (lines.begin(), lines.end(), [period] (const juce::String& line) {
        return line.startsWith ("Starting device: ") && line.endsWith (" 48000 " + juce::String (period));
    })) << log;

    terminate (*program);
}

// 256 is a period the engine takes in one piece; 2048 is longer than the
// largest block the engine is prepared for.
INSTANTIATE_TEST_SUITE_P (Periods, ProgramOnJackPeriods, ::testing::Values (256, 2048),
                          [] (const ::testing::TestParamInfo<int>& info) { return "Period" + std::to_string (info.param); });
} // namespace corvane
