#include "Engine/Devices/AlsaDeviceType.h"
#include "Engine/Devices/JuceAudioSystem.h"
#include "Engine/DeviceLayerStubs.h"
#include "Support/JackPatchbay.h"
#include "Support/JackPortsClientProcess.h"
#include "Support/PrivateAlsaConfig.h"
#include "Support/PrivateJackServer.h"
#include "Support/WaitWithMessageLoop.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace corvane
{
namespace
{
class CountingEngine final : public test::StubEngine
{
public:
    void prepareToPlay (int rate, int size) override { preparedRate = rate; preparedSize = size; }
    int processTop (const juce::AudioBuffer<float>&, juce::AudioBuffer<float>& out, const juce::MidiBuffer&,
                    juce::MidiBuffer*) override
    {
        longestBlock.store (juce::jmax (longestBlock.load(), out.getNumSamples()));
        // Some honest work so the load meter has something to measure.
        for (int c = 0; c < out.getNumChannels(); ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                out.setSample (c, i, 0.1f * std::sin ((float) i * 0.01f));
        blocks.fetch_add (1);
        return 0;
    }

    std::atomic<int> preparedRate { 0 }, preparedSize { 0 }, blocks { 0 }, longestBlock { 0 };
};

/** A bound for a hang only: a loaded machine may keep a healthy server or
    device waiting for many seconds. */
constexpr int hangLimitMs = 60000;

/** A private dummy server, and the device layer's message thread. Waits let the
    message loop run: the framework's JACK device learns of connections that
    became visible after it opened only through a message it posts. */
class JackDeviceOnPrivateServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<test::PrivateJackServer> ("corvane-test-" + juce::String ((int) ::getpid()), 48000,
                                                            serverPeriod(), captureChannels());
        if (! server->started())
            GTEST_SKIP() << "jackd is not installed or could not be started; install jackd2 to run this test";

        // The JACK client library reads the server name when it connects.
        ::setenv ("JACK_DEFAULT_SERVER", server->getName().toRawUTF8(), 1);

        if (! server->waitUntilReachable (hangLimitMs))
            GTEST_SKIP() << "the private JACK server did not come up (jackd cannot run here)";
    }

    void TearDown() override { ::unsetenv ("JACK_DEFAULT_SERVER"); }

    /** The server's period in frames. */
    virtual int serverPeriod() const { return 256; }
    /** The dummy driver's capture ports; -1 for its default. */
    virtual int captureChannels() const { return -1; }

    bool blocksArrive (int count)
    {
        const int start = engine.blocks.load();
        return test::waitWithMessageLoop ([&] { return engine.blocks.load() > start + count; }, hangLimitMs);
    }

    juce::ScopedJuceInitialiser_GUI messageManager;
    std::unique_ptr<test::PrivateJackServer> server;
    CountingEngine engine;
};
} // namespace

TEST_F (JackDeviceOnPrivateServer, BlocksFlow)
{
    {
        juce::OwnedArray<juce::AudioIODeviceType> types;
        JuceAudioSystem::createSystemDeviceTypes (types, false);
        ASSERT_FALSE (types.isEmpty());
        EXPECT_EQ (types[0]->getTypeName(), "JACK") << "a running JACK server must be preferred over ALSA";
    }

    JuceAudioSystem system (engine, "Corvane", nullptr, nullptr, {}, std::make_unique<test::NoMidiPorts>());
    ASSERT_EQ (system.getInitialisationError(), "");
    EXPECT_EQ (system.getDeviceTypeName(), "JACK");
    ASSERT_EQ (system.startAudio(), "");

    ASSERT_TRUE (blocksArrive (50)) << system.getStatusText();

    // JACK runs at the server's rate and period, not at the preferred 44100/256.
    EXPECT_EQ (engine.preparedRate.load(), 48000);
    EXPECT_EQ (system.getSampleRate(), 48000);
    EXPECT_GT (system.getCallbackCount(), 50);
    EXPECT_EQ (system.getBlocksPerSecond(), 188);
    EXPECT_GT (system.getCpuLoad (true), 0.0f);
    EXPECT_LE (system.getCpuLoad (true), 1.0f);
    EXPECT_LE (system.getCpuLoad (false), system.getCpuLoad (true));

    system.stopAudio();
}

// What a busy server does at random (a connection made in open() that is not
// yet visible when the device first looks), made certain: a second client
// takes the device's connections away and gives them back while the device
// runs. Blocks come again only once the device's posted update has run.
TEST_F (JackDeviceOnPrivateServer, ChannelsThatBecomeActiveAfterOpenStillGiveBlocks)
{
    JuceAudioSystem system (engine, "Corvane", nullptr, nullptr, {}, std::make_unique<test::NoMidiPorts>());
    ASSERT_EQ (system.startAudio(), "");
    ASSERT_TRUE (blocksArrive (20)) << system.getStatusText();
    auto* device = system.getDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);

    test::JackPatchbay patchbay (server->getName());
    ASSERT_TRUE (patchbay.isOpen());
    // The device is the only client connected to the driver's ports.
    const auto connections = patchbay.disconnectClient ("system");
    ASSERT_EQ (connections.size(), 3u) << "one input and a stereo output";

    ASSERT_TRUE (test::waitWithMessageLoop ([device] {
        return device->getActiveInputChannels().isZero() && device->getActiveOutputChannels().isZero();
    }, hangLimitMs));
    const int stopped = engine.blocks.load();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    ASSERT_EQ (engine.blocks.load(), stopped) << "without active channels the device calls no block";

    ASSERT_TRUE (patchbay.connect (connections));
    EXPECT_TRUE (blocksArrive (20)) << system.getStatusText();
    EXPECT_FALSE (device->getActiveOutputChannels().isZero());

    system.stopAudio();
}

/** A server whose period is longer than the engine's block. */
class JackDeviceAtLongPeriod : public JackDeviceOnPrivateServer
{
protected:
    int serverPeriod() const override { return 2048; }
};

TEST_F (JackDeviceAtLongPeriod, EveryPeriodPlaysInPiecesTheEngineTakes)
{
    JuceAudioSystem system (engine, "Corvane", nullptr, nullptr, {}, std::make_unique<test::NoMidiPorts>());
    ASSERT_EQ (system.startAudio(), "");
    ASSERT_TRUE (blocksArrive (20)) << system.getStatusText();

    EXPECT_EQ (system.getBufferSize(), 2048) << "the panel shows the server's period";
    EXPECT_EQ (engine.preparedSize.load(), 1024);
    EXPECT_EQ (engine.longestBlock.load(), 1024);
    EXPECT_EQ (system.getBlocksPerSecond(), 47);
    system.watchDelivery();
    EXPECT_EQ (system.getDeviceProblem(), "");
    system.stopAudio();
}

/** A server without sound card input, as PipeWire with only a virtual source. */
class JackServerWithoutCapture : public JackDeviceOnPrivateServer
{
protected:
    int captureChannels() const override { return 0; }
};

// With no input chosen the framework's JACK device registers no input port at
// all, so nothing could be connected to one; choosing the input in the panel
// is what works, and the notice says so.
TEST_F (JackServerWithoutCapture, TheNoticeSaysToChooseTheInputAndChoosingAProgramConnectsIt)
{
    // Another program's output, there before the device layer lists the clients.
    test::JackPortsClientProcess source (juce::File (CORVANE_JACK_PORTS_CLIENT_PATH),
                                         { "--name", "Bass Source", "--outputs", "1" }, {});
    ASSERT_TRUE (source.waitUntilReady()) << "the test's JACK client did not start";

    test::RecordingLog log;
    JuceAudioSystem system (engine, "Corvane", nullptr, &log, {}, std::make_unique<test::NoMidiPorts>());
    ASSERT_EQ (system.getInitialisationError(), "");
    ASSERT_EQ (system.getDeviceTypeName(), "JACK");
    ASSERT_EQ (system.startAudio(), "");
    ASSERT_TRUE (blocksArrive (10)) << system.getStatusText();

    const juce::String notice = "The JACK server has no sound card input: choose the input in the audio panel";
    EXPECT_EQ (system.getDeviceProblem(), notice);
    EXPECT_TRUE (system.getStatusText().endsWith (" " + notice)) << system.getStatusText();
    EXPECT_EQ (log.count ("  - " + notice), 1) << log.lines.joinIntoString ("\n");
    EXPECT_EQ (system.getCurrentDeviceName (true), "");
    const auto ports = source.askList ("ports");
    ASSERT_TRUE (ports.contains ("Corvane:out_1")) << ports.joinIntoString ("\n");
    for (const auto& port : ports)
        EXPECT_FALSE (port.startsWith ("Corvane:in")) << port;

    ASSERT_TRUE (system.getDeviceNames (true).contains ("Bass Source")) << system.getDeviceNames (true).joinIntoString (", ");
    EXPECT_EQ (system.setDevices ("Bass Source", {}), "");
    EXPECT_EQ (system.getCurrentDeviceName (true), "Bass Source");
    EXPECT_EQ (system.getCurrentDeviceName (false), "system");
    EXPECT_EQ (system.getDeviceProblem(), "");
    EXPECT_TRUE (test::waitWithMessageLoop (
        [&] { return source.ask ("connections Corvane:in_1") == "Bass Source:capture_1"; }, hangLimitMs))
        << source.ask ("connections Corvane:in_1");
    EXPECT_TRUE (blocksArrive (10)) << system.getStatusText();
    system.stopAudio();
}

// The program last ran on JACK, and no JACK server answers now: ALSA's
// default (the test card) plays in place of JACK's "system", which stays the
// choice, and the reset opens JACK once a server has started.
TEST (JackChoiceWithoutServer, TheAlsaDefaultPlaysUntilTheResetFindsAServerStartedLater)
{
    juce::ScopedJuceInitialiser_GUI messageManager;
    const juce::String serverName = "corvane-later-" + juce::String ((int) ::getpid());
    ::setenv ("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);
    struct ServerNameGone
    {
        ~ServerNameGone() { ::unsetenv ("JACK_DEFAULT_SERVER"); }
    } serverNameGone;
    test::PrivateAlsaConfig alsa;
    ASSERT_TRUE (alsa.setDefinitions (test::PrivateAlsaConfig::card ("default", "")));
    AlsaDeviceType listing;
    listing.scanForDevices();
    const auto alsaDefault = listing.getDeviceNames (false)[listing.getDefaultDeviceIndex (false)];
    ASSERT_EQ (listing.getPcmId (alsaDefault, false), "default");

    CountingEngine engine;
    test::RecordingLog log;
    const auto saved = test::savedDeviceState ("JACK", "system", "system");
    const auto savesJackSystem = [&saved] (JuceAudioSystem& system, const char* when) {
        const auto state = system.createStateXml();
        ASSERT_NE (state, nullptr) << when;
        for (const auto* attribute : { "deviceType", "audioInputDeviceName", "audioOutputDeviceName" })
            EXPECT_EQ (state->getStringAttribute (attribute), saved.getStringAttribute (attribute)) << when;
    };
    const auto blocksArrive = [&engine] (int count) {
        const int start = engine.blocks.load();
        return test::waitWithMessageLoop ([&] { return engine.blocks.load() > start + count; }, hangLimitMs);
    };

    JuceAudioSystem system (engine, "Corvane", &saved, &log, {}, std::make_unique<test::NoMidiPorts>());
    EXPECT_EQ (system.getInitialisationError(), "");
    ASSERT_EQ (system.startAudio(), "");
    EXPECT_EQ (system.getDeviceTypeName(), "ALSA");
    EXPECT_EQ (system.getCurrentDeviceName (false), alsaDefault);
    EXPECT_TRUE (blocksArrive (10)) << system.getStatusText();
    const auto problem = alsaDefault + " (ALSA) plays in place of system (JACK), which could not open: No such device: system";
    EXPECT_EQ (system.getDeviceProblem(), problem);
    EXPECT_EQ (log.count ("Audio Device Error: system (JACK) could not open: No such device: system"), 1)
        << log.lines.joinIntoString ("\n");
    EXPECT_EQ (log.count ("  - " + alsaDefault + " (ALSA) plays in its place"), 1) << log.lines.joinIntoString ("\n");
    savesJackSystem (system, "while ALSA plays");
    EXPECT_FALSE (system.createStateXml()->hasAttribute ("audioDeviceRate")) << "saved as loaded until JACK opens";

    test::PrivateJackServer server (serverName);
    if (! server.started())
        GTEST_SKIP() << "jackd is not installed or could not be started; install jackd2 to run this test";
    ASSERT_TRUE (server.waitUntilReachable (hangLimitMs)) << "the private JACK server did not come up";

    system.restartAudio();
    EXPECT_EQ (system.getDeviceTypeName(), "JACK");
    EXPECT_EQ (system.getCurrentDeviceName (false), "system");
    EXPECT_EQ (system.getCurrentDeviceName (true), "system");
    EXPECT_TRUE (blocksArrive (20)) << system.getStatusText();
    EXPECT_EQ (engine.preparedRate.load(), 48000);
    EXPECT_EQ (system.getDeviceProblem(), "");
    savesJackSystem (system, "once JACK plays");
    system.stopAudio();
}

TEST (JackDeviceLayer, AlsaIsPreferredWhenNoJackServerAnswers)
{
    ::setenv ("JACK_DEFAULT_SERVER", "corvane-no-such-server", 1);
    juce::OwnedArray<juce::AudioIODeviceType> types;
    JuceAudioSystem::createSystemDeviceTypes (types, false);
    ::unsetenv ("JACK_DEFAULT_SERVER");

    ASSERT_FALSE (types.isEmpty());
    EXPECT_EQ (types[0]->getTypeName(), "ALSA");
}
} // namespace corvane
