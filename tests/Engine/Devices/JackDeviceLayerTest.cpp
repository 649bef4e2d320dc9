#include "Engine/Devices/JuceAudioSystem.h"
#include "Engine/DeviceLayerStubs.h"
#include "Support/PrivateJackServer.h"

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
        // Some honest work so the load meter has something to measure.
        for (int c = 0; c < out.getNumChannels(); ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                out.setSample (c, i, 0.1f * std::sin ((float) i * 0.01f));
        blocks.fetch_add (1);
        return 0;
    }

    std::atomic<int> preparedRate { 0 }, preparedSize { 0 }, blocks { 0 };
};

/** A bound for a hang only: a loaded machine may keep a healthy server or
    device waiting for many seconds. */
constexpr int hangLimitMs = 60000;

bool waitFor (std::function<bool()> condition, int timeoutMs)
{
    for (auto start = juce::Time::getMillisecondCounter(); juce::Time::getMillisecondCounter() - start < (juce::uint32) timeoutMs;)
    {
        if (condition())
            return true;
        juce::Thread::sleep (20);
    }
    return condition();
}
} // namespace

TEST (JackDeviceLayer, BlocksFlowOnAPrivateDummyServer)
{
    const auto serverName = "corvane-test-" + juce::String ((int) ::getpid());
    test::PrivateJackServer server (serverName);
    if (! server.started())
        GTEST_SKIP() << "jackd is not installed or could not be started; install jackd2 to run this test";

    // The JACK client library reads the server name when it connects.
    ::setenv ("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);

    std::unique_ptr<juce::AudioIODeviceType> probe (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    ASSERT_NE (probe, nullptr);
    const bool serverUp = waitFor ([&] {
        probe->scanForDevices();
        return ! probe->getDeviceNames (false).isEmpty();
    }, hangLimitMs);
    if (! serverUp)
        GTEST_SKIP() << "the private JACK server did not come up (jackd cannot run here)";

    {
        juce::OwnedArray<juce::AudioIODeviceType> types;
        JuceAudioSystem::createSystemDeviceTypes (types, false);
        ASSERT_FALSE (types.isEmpty());
        EXPECT_EQ (types[0]->getTypeName(), "JACK") << "a running JACK server must be preferred over ALSA";
    }

    juce::ScopedJuceInitialiser_GUI messageManager;
    CountingEngine engine;
    JuceAudioSystem system (engine, "Corvane", nullptr, nullptr, {}, std::make_unique<test::NoMidiPorts>());
    ASSERT_EQ (system.getInitialisationError(), "");
    EXPECT_EQ (system.getDeviceTypeName(), "JACK");
    ASSERT_EQ (system.startAudio(), "");

    ASSERT_TRUE (waitFor ([&] { return engine.blocks.load() > 50; }, hangLimitMs)) << system.getStatusText();

    // JACK runs at the server's rate and period, not at the preferred 44100/256.
    EXPECT_EQ (engine.preparedRate.load(), 48000);
    EXPECT_EQ (system.getSampleRate(), 48000);
    EXPECT_GT (system.getCallbackCount(), 50);
    EXPECT_EQ (system.getBlocksPerSecond(), 188);
    EXPECT_GT (system.getCpuLoad (true), 0.0f);
    EXPECT_LE (system.getCpuLoad (true), 1.0f);
    EXPECT_LE (system.getCpuLoad (false), system.getCpuLoad (true));

    system.stopAudio();
    ::unsetenv ("JACK_DEFAULT_SERVER");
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
