#include "Application/ControllerFixture.h"
#include "Application/NotesHeard.h"
#include "Support/ChildProcess.h"
#include "Support/JackPortsClientProcess.h"
#include "Support/LoopbackHttpServer.h"
#include "Support/PrivatePipeWireServer.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>
#include <thread>
#include <unistd.h>
#include <utility>

namespace corvane
{
namespace
{
/** The built program with its window (the suite runs under Xvfb) and its own
    user folder, on a private PipeWire server as a desktop user runs it:
    through PipeWire's ALSA plug-in when no JACK server answers, or through
    PipeWire's JACK library (what `pw-jack` does). No session manager runs,
    so an ALSA stream is never served. */
class ProgramOnPipeWire : public test::ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (run the suite under Xvfb)";
        if (! test::PrivatePipeWireServer::isInstalled())
            GTEST_SKIP() << "PipeWire is not installed (pipewire, pipewire-alsa, pipewire-jack)";
        server = std::make_unique<test::PrivatePipeWireServer> (48000, quantum);
        ASSERT_TRUE (server->started());
        ASSERT_TRUE (server->waitUntilReachable()) << server->getLog();
        ASSERT_TRUE (userFolder().createDirectory());
        // No update check leaves the machine.
        ASSERT_TRUE (writeProgramSettings());
    }

    /** Starts the program with the test's user folder and these variables on top. */
    std::unique_ptr<test::ChildProcess> start (const juce::StringPairArray& environment)
    {
        std::vector<std::pair<std::string, std::string>> variables { { "XDG_DATA_HOME",
                                                                       dataHome.getFullPathName().toStdString() } };
        for (const auto& key : environment.getAllKeys())
            variables.emplace_back (key.toStdString(), environment[key].toStdString());
        startedProgram = juce::Time::getMillisecondCounter();
        return std::make_unique<test::ChildProcess> ([variables] {
            for (const auto& [name, value] : variables)
            {
                if (value.empty())
                    ::unsetenv (name.c_str());
                else
                    ::setenv (name.c_str(), value.c_str(), 1);
            }
            ::execl (CORVANE_PROGRAM_PATH, CORVANE_PROGRAM_PATH, (char*) nullptr);
            ::_exit (127);
        });
    }

    /** ALSA's default is the server's plug-in and no JACK server answers. */
    juce::StringPairArray alsaEnvironment() const
    {
        auto environment = server->clientEnvironment();
        environment.set ("ALSA_CONFIG_PATH", server->writeAlsaConfig().getFullPathName());
        environment.set ("JACK_DEFAULT_SERVER", "corvane-no-server-" + juce::String ((int) ::getpid()));
        return environment;
    }

    /** Milliseconds since the program's start when the condition first held;
        -1 after the timeout, which only tells a hang. */
    int millisecondsUntil (const std::function<bool()>& condition, int timeoutMs = hangLimitMs, int pollMs = 10)
    {
        const auto waitStarted = juce::Time::getMillisecondCounter();
        while ((int) (juce::Time::getMillisecondCounter() - waitStarted) < timeoutMs)
        {
            if (condition())
                return (int) (juce::Time::getMillisecondCounter() - startedProgram);
            std::this_thread::sleep_for (std::chrono::milliseconds (pollMs));
        }
        return -1;
    }

    /** One question to the server from a client of its own (see JackPortsClient.cpp).
        A long-lived client of PipeWire's JACK library can stop answering when
        it looks up a port while another client registers its ports; a fresh
        one per question, given up after a while and asked again, cannot. */
    juce::String ask (const juce::String& command)
    {
        return test::JackPortsClientProcess::runOnce (juce::File (CORVANE_JACK_PORTS_CLIENT_PATH), command,
                                                      server->jackClientEnvironment(), 10000);
    }

    /** Asks until the answer is `expected`, a few times a second (each
        question is a client's whole life on the server). */
    int millisecondsUntilAnswer (const juce::String& command, const juce::String& expected)
    {
        return millisecondsUntil ([&] { return ask (command) == expected; }, hangLimitMs, 200);
    }

    int millisecondsUntilLogged (const juce::String& text)
    {
        return millisecondsUntil ([this, text] { return logFile().loadFileAsString().contains (text); });
    }

    /** SIGTERM and a normal end; returns the milliseconds it took. */
    int terminate (test::ChildProcess& program)
    {
        const auto sent = juce::Time::getMillisecondCounter();
        program.sendSignal (SIGTERM);
        const auto outcome = program.wait();
        const int took = (int) (juce::Time::getMillisecondCounter() - sent);
        EXPECT_TRUE (outcome.exited && outcome.exitCode == 0) << outcome.describe();
        EXPECT_EQ (logLines()[logLines().size() - 1], "Exit Ended");
        EXPECT_FALSE (logFile().loadFileAsString().contains ("Crash:")) << logFile().loadFileAsString();
        return took;
    }

    test::JackPortsClientProcess& addClient (const juce::StringArray& arguments)
    {
        clients.push_back (std::make_unique<test::JackPortsClientProcess> (juce::File (CORVANE_JACK_PORTS_CLIENT_PATH),
                                                                          arguments, server->jackClientEnvironment()));
        EXPECT_TRUE (clients.back()->waitUntilReady()) << server->getLog();
        return *clients.back();
    }

    /** Whether every JACK client the test started is still there. PipeWire's
        JACK library (0.3.65) shuts a client down when it looks at a port or
        node of another client that is already gone again, which the short-lived
        clients of a starting program (the framework's device scans and trial
        devices) can cause; a run without its sound card says nothing about the
        program. */
    bool clientsAlive()
    {
        for (auto& client : clients)
            if (client->ask ("cycles", 10000).startsWith ("error:"))
                return false;
        return true;
    }

    /** Runs `scenario` (which starts the clients and the program and returns
        the program) until an attempt keeps all its clients, at most a few
        times; the program is ended after each attempt that lost one. Returns
        the program of the attempt to judge, or null when every attempt lost
        a client (the test then reports a skip: the machine could not hold
        PipeWire's clients). */
    std::unique_ptr<test::ChildProcess> runKeepingClients (const std::function<std::unique_ptr<test::ChildProcess>()>& scenario,
                                                           const std::function<bool()>& settled)
    {
        for (int attempt = 1; attempt <= 8; ++attempt)
        {
            auto program = scenario();
            millisecondsUntil ([&] { return settled() || ! clientsAlive(); }, hangLimitMs, 200);
            if (clientsAlive())
                return program;
            std::cout << "attempt " << attempt << " lost a JACK client of the test; again" << std::endl;
            program->sendSignal (SIGTERM);
            program->wait();
            clients.clear();
        }
        return nullptr;
    }

    /** What the server and each client see, for a failure's message. */
    juce::String describeServer()
    {
        juce::String text = "ports: " + ask ("ports") + "\n";
        for (auto& client : clients)
            text << "client sees: " << client->ask ("ports", 10000) << " after " << client->ask ("cycles", 10000)
                 << " cycles\n";
        return text + server->getLog() + "\n" + logFile().loadFileAsString();
    }

    static constexpr int hangLimitMs = 60000;
    // PipeWire's own default quantum: a loaded machine then starves the
    // test's JACK clients less often.
    int quantum = 1024;
    juce::uint32 startedProgram = juce::Time::getMillisecondCounter();
    std::unique_ptr<test::PrivatePipeWireServer> server;
    std::vector<std::unique_ptr<test::JackPortsClientProcess>> clients;
};

/** The server's quantum twice the largest block the engine is prepared for
    (PipeWire's default maximum), the program on the built-in "Rhodes" patch:
    an electric piano and reverb, no amp, so the dry bass never reaches the
    output and sound there is notes the program recognised. A test JACK client
    ("Bass") plays a rendered bass clip into the program and records its
    output. */
class ProgramOnPipeWireAtLongQuanta : public ProgramOnPipeWire
{
protected:
    ProgramOnPipeWireAtLongQuanta() { quantum = 2048; }

    void SetUp() override
    {
        ProgramOnPipeWire::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE (settingsFile().replaceWithText (settingsFile().loadFileAsString().replace (
            "</PROPERTIES>", "  <VALUE name=\"patch\" val=\"Rhodes\"/>\n</PROPERTIES>")));
        truth = test::readTruth (clip.withFileExtension ("csv").getFullPathName().toStdString());
        ASSERT_FALSE (truth.empty()) << clip.getFullPathName();
    }

    /** Starts the player and the program, keeping an attempt whose player
        stayed until recognition was on (the patch is loaded by then), and
        connects the player to the program. The player is a sound card, which
        the program takes for its input by itself (with no card it opens no
        input port). With startQuantum, the graph is forced to it before the
        program starts. Null when every attempt lost the player. */
    std::unique_ptr<test::ChildProcess> startPlaying (int startQuantum = 0)
    {
        auto program = runKeepingClients (
            [this, startQuantum] {
                addClient ({ "--name", "Bass", "--physical-capture", "1", "--physical-playback", "2", "--play",
                             clip.getFullPathName(), "--record", recording().getFullPathName() });
                if (startQuantum > 0)
                {
                    EXPECT_TRUE (forceQuantum (startQuantum)) << describeServer();
                }
                return start (server->jackClientEnvironment());
            },
            [this] { return logLines().contains ("<<"); });
        if (program == nullptr)
            return nullptr;
        for (const auto* connection : { "Bass:capture_1 Corvane:in_1", "Corvane:out_1 Bass:playback_1", "Corvane:out_2 Bass:playback_2" })
            EXPECT_GE (millisecondsUntil ([&] { return ask (juce::String ("connect ") + connection) == "ok"; }, hangLimitMs, 200), 0)
                << connection << "\n" << describeServer();
        test::playUntilHeard ([this] { return playClip ("until the program answers"); });
        return program;
    }

    /** Plays the clip once at the quantum the graph runs now and judges what came out. */
    test::NotesHeard playClip (const juce::String& phase)
    {
        auto& player = *clients.front();
        const auto period = player.ask ("buffer-size");
        recording().deleteFile(); // a take that writes nothing must not be judged on the one before
        EXPECT_TRUE (player.ask ("play").startsWith ("ok")) << "the clip did not play through\n" << describeServer();
        const auto heard = test::NotesHeard::judge (recording(), truth);
        std::cout << "PipeWire quantum " << period << " (" << phase << "): " << heard.describe() << std::endl;
        return heard;
    }

    /** Forces the graph's quantum through the player's jack_set_buffer_size,
        as a JACK program that wants another period does: PipeWire's library
        then forces the quantum while the player's node is active (the
        settings metadata's clock.force-quantum stays as it was). */
    bool forceQuantum (int frames)
    {
        auto& player = *clients.front();
        return player.ask ("set-buffer-size " + juce::String (frames)) == "ok"
               && millisecondsUntil ([&] { return player.ask ("buffer-size") == juce::String (frames); }, hangLimitMs, 100) >= 0;
    }

    juce::File recording() const { return dataHome.getChildFile ("output.wav"); }

    const juce::File clip { CORVANE_BASS_CLIP_WAV };
    std::vector<test::TruthNote> truth;
};
} // namespace

TEST_F (ProgramOnPipeWire, AStalledAlsaDeviceNeitherAbortsNorHoldsTheWindow)
{
    if (! test::PrivatePipeWireServer::hasAlsaPlugin())
        GTEST_SKIP() << "PipeWire's ALSA plug-in is not installed (pipewire-alsa)";

    auto program = start (alsaEnvironment());
    // A program that aborts while its device opens never shows the window.
    const int shown = millisecondsUntil ([&] {
        return logFile().loadFileAsString().contains ("Showing main window") || ! program->isRunning();
    });
    ASSERT_TRUE (program->isRunning()) << program->wait().describe() << "\n" << logFile().loadFileAsString();
    ASSERT_GE (shown, 0) << logFile().loadFileAsString();
    const int told = millisecondsUntilLogged ("delivers no audio");
    EXPECT_GE (told, 0) << logFile().loadFileAsString();
    ASSERT_TRUE (program->isRunning()) << logFile().loadFileAsString();

    const auto lines = logLines();
    EXPECT_TRUE (std::any_of (lines.begin(), lines.end(),
                              [] (const juce::String& l) { return l.startsWith ("Starting device: ") && l.endsWith (" 44100 256"); }))
        << lines.joinIntoString ("\n");
    EXPECT_FALSE (lines.joinIntoString ("\n").contains ("Audio System Error")) << lines.joinIntoString ("\n");

    const int quit = terminate (*program);
    std::cout << "stalled ALSA device: window after " << shown << " ms, stall logged after " << told
              << " ms, SIGTERM to exit " << quit << " ms" << std::endl;
    EXPECT_GE (logLines().indexOf ("Saving Settings"), 0);
    EXPECT_TRUE (settingsFile().loadFileAsString().contains ("audiosystem")) << "the settings were saved";
}

TEST_F (ProgramOnPipeWire, TheJackInputIsTheSoundCardNotAProgramListedBeforeIt)
{
    auto program = runKeepingClients (
        [this] {
            addClient ({ "--name", "Web Browser", "--outputs", "2" });
            addClient ({ "--name", "USB Card", "--physical-capture", "2", "--physical-playback", "2" });
            return start (server->jackClientEnvironment());
        },
        [this] { return ask ("connections Corvane:in_1") == "USB Card:capture_1"; });
    if (program == nullptr)
        GTEST_SKIP() << "PipeWire's JACK library dropped a client of the test in every attempt";

    EXPECT_EQ (ask ("connections Corvane:in_1"), "USB Card:capture_1") << describeServer();
    EXPECT_EQ (ask ("connections Web Browser:capture_1"), "") << describeServer();
    EXPECT_EQ (ask ("connections Web Browser:capture_2"), "") << describeServer();
    EXPECT_GE (millisecondsUntilAnswer ("connections Corvane:out_1", "USB Card:playback_1"), 0) << describeServer();
    terminate (*program);
}

TEST_F (ProgramOnPipeWire, WithoutASoundCardNoJackInputIsConnectedAndTheLogSaysToChooseOne)
{
    auto program = runKeepingClients (
        [this] {
            // A sink: inputs to play into, and a monitor of what it plays.
            addClient ({ "--name", "Speakers", "--inputs", "2", "--outputs", "2" });
            addClient ({ "--name", "Web Browser", "--outputs", "2" });
            return start (server->jackClientEnvironment());
        },
        [this] { return ask ("connections Corvane:out_1") == "Speakers:playback_1"; });
    if (program == nullptr)
        GTEST_SKIP() << "PipeWire's JACK library dropped a client of the test in every attempt";

    EXPECT_EQ (ask ("connections Corvane:out_1"), "Speakers:playback_1") << describeServer();
    ASSERT_GE (millisecondsUntilLogged ("The JACK server has no sound card input: choose the input in the audio panel"), 0)
        << logFile().loadFileAsString();

    // No port of the program reads from another program's outputs.
    for (const auto& source : { "Speakers:capture_1", "Speakers:capture_2", "Web Browser:capture_1", "Web Browser:capture_2" })
        EXPECT_EQ (ask (juce::String ("connections ") + source), "") << source << "\n" << describeServer();
    terminate (*program);
}

TEST_F (ProgramOnPipeWireAtLongQuanta, TheRecognisedNotesComeOutAtAQuantumAboveTheEnginesBlock)
{
    auto program = startPlaying();
    if (program == nullptr)
        GTEST_SKIP() << "PipeWire's JACK library dropped a client of the test in every attempt";

    const auto heard = playClip ("the server's default");
    const auto log = logFile().loadFileAsString();
    EXPECT_GT (heard.found() * 2, heard.total) << heard.describe() << "\n" << describeServer();
    EXPECT_FALSE (log.contains ("delivers no audio")) << log;
    const auto lines = logLines();
    EXPECT_TRUE (std::any_of (lines.begin(), lines.end(), [] (const juce::String& line) {
        return line.startsWith ("Starting device: ") && line.endsWith (" 48000 2048");
    })) << log;
    terminate (*program);
}

TEST_F (ProgramOnPipeWireAtLongQuanta, TheNotesKeepComingOutWhileTheQuantumChanges)
{
    // The program starts at a short quantum, as on a desktop that a
    // low-latency program forced down before.
    auto program = startPlaying (256);
    if (program == nullptr)
        GTEST_SKIP() << "PipeWire's JACK library dropped a client of the test in every attempt";

    for (const auto& [frames, step] : { std::pair (256, "at the start"), std::pair (2048, "changed up while running"),
                                        std::pair (256, "changed back") })
    {
        ASSERT_TRUE (forceQuantum (frames)) << describeServer();
        const auto heard = playClip (step);
        EXPECT_GT (heard.found() * 2, heard.total) << "quantum " << frames << ": " << heard.describe() << "\n"
                                                   << describeServer();
    }
    const auto log = logFile().loadFileAsString();
    EXPECT_FALSE (log.contains ("delivers no audio")) << log;
    terminate (*program);
}
} // namespace corvane
