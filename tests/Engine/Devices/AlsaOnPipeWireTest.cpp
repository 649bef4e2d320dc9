#include "Engine/Devices/AlsaDeviceType.h"
#include "Engine/Devices/JuceAudioSystem.h"
#include "Engine/DeviceLayerStubs.h"
#include "Support/PrivatePipeWireServer.h"
#include "Support/WaitWithMessageLoop.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
/** What "a few seconds" means for one step on the message thread. The
    framework's own ALSA device waited 5 s for a first block on opening and
    6 s for its stuck thread on closing, and then killed it. */
constexpr double stepLimitSeconds = 4.0;

/** Seconds a step takes on this thread. */
double secondsFor (const std::function<void()>& step)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    step();
    return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
}

/** The ALSA default is PipeWire's plug-in on a private server that no session
    manager serves: the streams open and start and never move a frame. */
class AlsaOnPipeWire : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! test::PrivatePipeWireServer::isInstalled() || ! test::PrivatePipeWireServer::hasAlsaPlugin())
            GTEST_SKIP() << "PipeWire and its ALSA plug-in are not installed (pipewire, pipewire-alsa)";
        server = std::make_unique<test::PrivatePipeWireServer>();
        ASSERT_TRUE (server->started());
        ASSERT_TRUE (server->waitUntilReachable()) << server->getLog();
        server->applyToThisProcess (true);
    }

    std::unique_ptr<JuceAudioSystem> makeSystem()
    {
        return std::make_unique<JuceAudioSystem> (
            engine, "Corvane", nullptr, &log,
            [] (juce::OwnedArray<juce::AudioIODeviceType>& types) { types.add (new AlsaDeviceType()); },
            std::make_unique<test::NoMidiPorts>());
    }

    juce::ScopedJuceInitialiser_GUI messageManager;
    std::unique_ptr<test::PrivatePipeWireServer> server;
    test::BlockCountingEngine engine;
    test::RecordingLog log;
};
} // namespace

TEST_F (AlsaOnPipeWire, AStalledDeviceOpensChangesAndClosesWithinAFewSeconds)
{
    std::unique_ptr<JuceAudioSystem> system;
    const double opening = secondsFor ([&] { system = makeSystem(); });
    EXPECT_LT (opening, stepLimitSeconds);
    ASSERT_EQ (system->getInitialisationError(), "");
    ASSERT_EQ (system->getDeviceTypeName(), "ALSA");
    EXPECT_NE (system->getCurrentDeviceName (true), "");
    EXPECT_NE (system->getCurrentDeviceName (false), "");
    EXPECT_GT (system->getBufferSize(), 0) << "the device is open";

    EXPECT_LT (secondsFor ([&] { EXPECT_EQ (system->startAudio(), ""); }), stepLimitSeconds);

    // The stall is told once the delivery limit has passed without a block.
    const bool told = test::waitWithMessageLoop ([&] {
        system->watchDelivery();
        return system->getDeviceProblem().isNotEmpty();
    }, 60000);
    EXPECT_TRUE (told);
    EXPECT_EQ (engine.blocks.load(), 0) << "no session manager links the stream, so nothing may flow";
    EXPECT_EQ (system->getDeviceProblem(), "The audio device delivers no audio");
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("delivers no audio")) << log.lines.joinIntoString ("\n");

    // A change closes the stalled device and opens another that stalls too.
    EXPECT_LT (secondsFor ([&] { EXPECT_EQ (system->setSampleRate (48000, 128), ""); }), stepLimitSeconds);
    EXPECT_EQ (system->getSampleRate(), 48000);
    EXPECT_LT (secondsFor ([&] { system->restartAudio(); }), stepLimitSeconds);
    EXPECT_GT (system->getBufferSize(), 0);

    EXPECT_LT (secondsFor ([&] { system->stopAudio(); }), stepLimitSeconds);
    EXPECT_LT (secondsFor ([&] { system->startAudio(); }), stepLimitSeconds);
    EXPECT_LT (secondsFor ([&] { system.reset(); }), stepLimitSeconds);
}

TEST_F (AlsaOnPipeWire, ThePcmsAreListedAndOpenEachWay)
{
    AlsaDeviceType type;
    type.scanForDevices();
    const auto inputs = type.getDeviceNames (true);
    const auto outputs = type.getDeviceNames (false);
    ASSERT_FALSE (inputs.isEmpty());
    ASSERT_FALSE (outputs.isEmpty());
    EXPECT_EQ (type.getPcmId (inputs[type.getDefaultDeviceIndex (true)], true), "default");
    EXPECT_EQ (type.getPcmId (outputs[type.getDefaultDeviceIndex (false)], false), "default");

    // Output only, input only and both: each opens at once and closes within a poll's reach.
    struct Case
    {
        bool input, output;
    };
    for (const auto c : { Case { false, true }, Case { true, false }, Case { true, true } })
    {
        SCOPED_TRACE (juce::String (c.input ? "in" : "") + (c.output ? "out" : ""));
        std::unique_ptr<juce::AudioIODevice> device (
            type.createDevice (c.output ? outputs[0] : juce::String(), c.input ? inputs[0] : juce::String()));
        ASSERT_NE (device, nullptr);
        juce::BigInteger ins, outs;
        if (c.input)
            ins.setBit (0);
        if (c.output)
            outs.setRange (0, 2, true);
        const double opening = secondsFor ([&] { EXPECT_EQ (device->open (ins, outs, 48000.0, 256), ""); });
        EXPECT_LT (opening, stepLimitSeconds);
        EXPECT_TRUE (device->isOpen());
        EXPECT_EQ (device->getActiveInputChannels(), ins);
        EXPECT_EQ (device->getActiveOutputChannels(), outs);
        EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
        EXPECT_LT (secondsFor ([&] { device->close(); }), stepLimitSeconds);
        EXPECT_FALSE (device->isOpen());
    }
}
} // namespace corvane
