#include "Engine/Devices/AlsaDevice.h"
#include "Engine/Devices/AlsaDeviceType.h"
#include "Engine/Devices/JuceAudioSystem.h"
#include "Engine/DeviceLayerStubs.h"
#include "Support/PrivateAlsaConfig.h"
#include "Support/WaitWithMessageLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// The device layer over an ALSA device on the stand-in sound card: what the
// log, the status and the audio panel's reset make of a card that goes away
// and of a thread that gets no real-time priority.
namespace corvane
{
namespace
{
constexpr int hangLimitMs = 60000;

/** Takes real-time scheduling away from this thread while it lives, as an
    ordinary user's session without an rtprio limit has it: no CAP_SYS_NICE
    in the thread's effective set (the tests may run as root) and an
    RLIMIT_RTPRIO of 0. A device opened on this thread is then refused. */
class ScopedRealtimeRefusal
{
public:
    ScopedRealtimeRefusal()
    {
        getrlimit (RLIMIT_RTPRIO, &savedLimit);
        const rlimit none { 0, savedLimit.rlim_max };
        setrlimit (RLIMIT_RTPRIO, &none);

        if (syscall (SYS_capget, &header, savedCaps) == 0)
        {
            __user_cap_data_struct caps[2] = { savedCaps[0], savedCaps[1] };
            caps[CAP_SYS_NICE / 32].effective &= ~(1u << (CAP_SYS_NICE % 32));
            capsChanged = syscall (SYS_capset, &header, caps) == 0;
        }
    }

    ~ScopedRealtimeRefusal()
    {
        if (capsChanged)
            syscall (SYS_capset, &header, savedCaps);
        setrlimit (RLIMIT_RTPRIO, &savedLimit);
    }

private:
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct savedCaps[2] {};
    rlimit savedLimit {};
    bool capsChanged = false;
};

/** ALSA's default in a configuration of the test's own is the test card. */
class AlsaDeviceLayer : public ::testing::Test
{
protected:
    std::unique_ptr<JuceAudioSystem> makeSystem()
    {
        return std::make_unique<JuceAudioSystem> (
            engine, "Corvane", nullptr, &log,
            [] (juce::OwnedArray<juce::AudioIODeviceType>& types) { types.add (new AlsaDeviceType()); },
            std::make_unique<test::NoMidiPorts>());
    }

    bool blocksArrive (int count)
    {
        const int start = engine.blocks.load();
        return test::waitWithMessageLoop ([&] { return engine.blocks.load() >= start + count; }, hangLimitMs);
    }

    juce::ScopedJuceInitialiser_GUI messageManager;
    test::PrivateAlsaConfig alsa;
    test::BlockCountingEngine engine;
    test::RecordingLog log;
};
} // namespace

TEST_F (AlsaDeviceLayer, ACardThatGoesAwayIsToldOnceAndOpensAgainWhenChosenOnceBack)
{
    const auto present = alsa.getFolder().getChildFile ("present");
    ASSERT_TRUE (present.create());
    ASSERT_TRUE (alsa.setDefinitions (test::PrivateAlsaConfig::card (
        "default", "present_file " + test::PrivateAlsaConfig::quoted (present))));

    auto system = makeSystem();
    ASSERT_EQ (system->getInitialisationError(), "");
    ASSERT_EQ (system->startAudio(), "");
    ASSERT_TRUE (blocksArrive (20));
    const auto inputName = system->getCurrentDeviceName (true);
    const auto outputName = system->getCurrentDeviceName (false);
    const auto lostLine = "Audio Device Error: " + outputName + " stopped: device disconnected";
    const juce::String problem = "The audio device stopped: device disconnected";

    // The panel's reset first, then choosing the same devices again.
    struct Choice
    {
        const char* name;
        std::function<void()> choose;
    };
    const Choice choices[] = { { "reset", [&] { system->restartAudio(); } },
                               { "the same devices chosen", [&] { system->setDevices (inputName, outputName); } } };
    int losses = 0;
    for (const auto& choice : choices)
    {
        SCOPED_TRACE (choice.name);
        ASSERT_TRUE (present.deleteFile()) << "the card is pulled";
        ++losses;
        ASSERT_TRUE (test::waitWithMessageLoop (
            [&] {
                system->watchDelivery();
                return system->getDeviceProblem().isNotEmpty();
            },
            hangLimitMs));
        EXPECT_EQ (system->getDeviceProblem(), problem);
        EXPECT_TRUE (system->getStatusText().endsWith (" " + problem)) << system->getStatusText();
        auto* device = system->getDeviceManager().getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        EXPECT_FALSE (device->isPlaying());

        // Past the delivery limit: a device that stopped is not one that delivers nothing.
        const auto until = juce::Time::getMillisecondCounter() + JuceAudioSystem::deliveryLimitMs + 500;
        test::waitWithMessageLoop (
            [&] {
                system->watchDelivery();
                return juce::Time::getMillisecondCounter() >= until;
            },
            hangLimitMs);
        EXPECT_EQ (log.count (lostLine), losses) << log.lines.joinIntoString ("\n");
        EXPECT_FALSE (log.lines.joinIntoString ("\n").contains ("delivers no audio"))
            << log.lines.joinIntoString ("\n");
        EXPECT_EQ (system->getDeviceProblem(), problem);

        // Chosen while the card is away: nothing opens, nothing hangs.
        choice.choose();
        const int blocksWhileAway = engine.blocks.load();

        ASSERT_TRUE (present.create()) << "the card is back";
        choice.choose();
        EXPECT_TRUE (blocksArrive (20)) << "blocks flow again";
        EXPECT_GT (engine.blocks.load(), blocksWhileAway);
        system->watchDelivery();
        EXPECT_EQ (system->getDeviceProblem(), "");
        ASSERT_NE (system->getDeviceManager().getCurrentAudioDevice(), nullptr);
        EXPECT_TRUE (system->getDeviceManager().getCurrentAudioDevice()->isPlaying());
        EXPECT_EQ (system->getCurrentDeviceName (false), outputName);
    }
    EXPECT_EQ (log.count (lostLine), 2);
    system.reset();
}

TEST_F (AlsaDeviceLayer, ARefusedRealtimePriorityIsLoggedOnce)
{
    ASSERT_TRUE (alsa.setDefinitions (test::PrivateAlsaConfig::card ("default", "")));
    ScopedRealtimeRefusal refusal;

    auto system = makeSystem();
    ASSERT_EQ (system->getInitialisationError(), "");
    ASSERT_EQ (system->startAudio(), "");
    EXPECT_TRUE (blocksArrive (10)) << "the device runs without it";
    auto* device = dynamic_cast<AlsaDevice*> (system->getDeviceManager().getCurrentAudioDevice());
    ASSERT_NE (device, nullptr);
    EXPECT_FALSE (device->hasRealtimePriority());
    EXPECT_EQ (device->getRealtimeRefusal(), "Operation not permitted");

    system->restartAudio();
    EXPECT_TRUE (blocksArrive (10));
    system->stopAudio();
    system->startAudio();
    EXPECT_TRUE (blocksArrive (10));

    const juce::String line = "  - The audio thread runs without real-time priority (Operation not permitted): the "
                              "audio may drop out while the computer is busy";
    EXPECT_EQ (log.count (line), 1) << log.lines.joinIntoString ("\n");
    EXPECT_GE (log.lines.indexOf (line), 1);
    EXPECT_TRUE (log.lines[log.lines.indexOf (line) - 1].startsWith ("Starting device: ")) << "told with the start";
    system.reset();
}

// The manager also announces a device to a callback added while that device
// is not open; such a device has no thread that could have been refused.
TEST_F (AlsaDeviceLayer, ADeviceThatDidNotOpenTellsNoRealtimeRefusal)
{
    ASSERT_TRUE (alsa.setDefinitions (test::PrivateAlsaConfig::card ("default", "")
                                      + test::PrivateAlsaConfig::card ("busy", "busy true")));
    ScopedRealtimeRefusal refusal;
    auto system = makeSystem();
    ASSERT_EQ (system->getInitialisationError(), "");

    AlsaDevice busy ("Busy", "ALSA", "", "busy");
    ASSERT_NE (busy.open ({}, 0b11, 48000.0, 256), "");
    system->audioDeviceAboutToStart (&busy);
    system->audioDeviceStopped();
    EXPECT_FALSE (log.lines.joinIntoString ("\n").contains ("real-time priority")) << log.lines.joinIntoString ("\n");

    // The line is still there for the device that is refused.
    ASSERT_EQ (system->startAudio(), "");
    EXPECT_TRUE (blocksArrive (10));
    EXPECT_EQ (log.count ("  - The audio thread runs without real-time priority (Operation not permitted): the "
                          "audio may drop out while the computer is busy"),
               1)
        << log.lines.joinIntoString ("\n");
    system.reset();
}
} // namespace corvane
