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
// log, the status, the setters and the audio panel's reset make of a card that
// goes away, and of a thread that gets no real-time priority.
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
    std::unique_ptr<JuceAudioSystem> makeSystem (const juce::XmlElement* savedState = nullptr)
    {
        return std::make_unique<JuceAudioSystem> (
            engine, "Corvane", savedState, &log,
            [] (juce::OwnedArray<juce::AudioIODeviceType>& types) { types.add (new AlsaDeviceType()); },
            std::make_unique<test::NoMidiPorts>());
    }

    bool blocksArrive (int count)
    {
        const int start = engine.blocks.load();
        return test::waitWithMessageLoop ([&] { return engine.blocks.load() >= start + count; }, hangLimitMs);
    }

    /** ALSA's default is a card that is there while `present` exists (a USB
        card plugged in); the device names the settings give it, listed while
        it is there, and a saved state that chooses them. */
    struct PluggableCard
    {
        juce::File present;
        juce::String inputName, outputName;
        juce::XmlElement savedState { "DEVICESETUP" };
    };

    void makePluggableCard (PluggableCard& card, int savedBufferSize)
    {
        card.present = alsa.getFolder().getChildFile ("present");
        ASSERT_TRUE (card.present.create());
        ASSERT_TRUE (alsa.setDefinitions (test::PrivateAlsaConfig::card (
            "default", "present_file " + test::PrivateAlsaConfig::quoted (card.present))));
        AlsaDeviceType listing;
        listing.scanForDevices();
        ASSERT_EQ (listing.getDeviceNames (true).size(), 1);
        ASSERT_EQ (listing.getDeviceNames (false).size(), 1);
        card.inputName = listing.getDeviceNames (true)[0];
        card.outputName = listing.getDeviceNames (false)[0];
        card.savedState = test::savedDeviceState ("ALSA", card.inputName, card.outputName, 48000.0, savedBufferSize);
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

// The user's case: the panel's reset pressed while a USB card is unplugged,
// then a setting changed before the card is back. The manager forgets the
// devices when an open fails; taken from it, the change would close
// everything without an error and save empty device names as the choice.
TEST_F (AlsaDeviceLayer, AChangeWhileTheCardIsAwayFailsVisiblyAndTheResetOpensItOnceBack)
{
    PluggableCard card;
    ASSERT_NO_FATAL_FAILURE (makePluggableCard (card, 256));
    const auto& present = card.present;
    const auto& saved = card.savedState;
    const auto inputName = card.inputName, outputName = card.outputName;
    ASSERT_NE (inputName, outputName) << "choosing the input alone must leave the output to the layer";

    // The reset looks at the cards again: the card pulled is no longer listed.
    const auto awayError = "No such device: " + outputName;
    const auto problem = "The audio device could not open: " + awayError;
    const auto failedResetLine = "Audio Device Error: " + inputName + " and " + outputName + " could not open: " + awayError;

    struct Change
    {
        const char* name;
        std::function<juce::String (JuceAudioSystem&)> make;
        int bufferSize; // what the device runs at once it is back
    };
    const Change changes[] = {
        { "a buffer size", [] (JuceAudioSystem& s) { return s.setBufferSize (1024); }, 1024 },
        // Choosing the input starts the latency over at 256.
        { "the input alone", [&] (JuceAudioSystem& s) { return s.setDevices (inputName, {}); }, 256 },
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        ASSERT_TRUE (present.create());
        log.lines.clear();
        auto system = makeSystem (&saved);
        ASSERT_EQ (system->getInitialisationError(), "");
        ASSERT_EQ (system->startAudio(), "");
        ASSERT_TRUE (blocksArrive (10));
        ASSERT_EQ (system->getBufferSize(), 256);

        const auto namesBothDevices = [&] (const juce::String& when) {
            const auto state = system->createStateXml();
            ASSERT_NE (state, nullptr) << when;
            EXPECT_EQ (state->getStringAttribute ("audioInputDeviceName"), inputName) << when;
            EXPECT_EQ (state->getStringAttribute ("audioOutputDeviceName"), outputName) << when;
        };

        ASSERT_TRUE (present.deleteFile()) << "the card is pulled";
        system->restartAudio();
        EXPECT_EQ (system->getDeviceProblem(), problem);
        EXPECT_TRUE (system->getStatusText().endsWith (" " + problem)) << system->getStatusText();
        EXPECT_EQ (log.count (failedResetLine), 1) << log.lines.joinIntoString ("\n");

        EXPECT_EQ (change.make (*system), awayError);
        EXPECT_EQ (system->getDeviceProblem(), problem) << "until a device opens";
        namesBothDevices ("after the change while away");

        ASSERT_TRUE (present.create()) << "the card is back";
        system->restartAudio();
        EXPECT_TRUE (blocksArrive (10)) << system->getStatusText();
        EXPECT_EQ (system->getDeviceProblem(), "");
        EXPECT_EQ (system->getCurrentDeviceName (true), inputName);
        EXPECT_EQ (system->getCurrentDeviceName (false), outputName);
        EXPECT_EQ (system->getBufferSize(), change.bufferSize);
        namesBothDevices ("once back");
        if (const auto state = system->createStateXml())
        {
            EXPECT_EQ (state->getIntAttribute ("audioDeviceBufferSize"), change.bufferSize);
        }
        EXPECT_EQ (log.count (failedResetLine), 1) << log.lines.joinIntoString ("\n");
        system.reset();
    }
}

// A USB card that is away when the program starts is not listed; its saved
// choice stays, and the reset finds and opens it once it is plugged in.
TEST_F (AlsaDeviceLayer, ASavedCardAwayAtTheStartOpensWithTheResetOncePluggedIn)
{
    PluggableCard card;
    ASSERT_NO_FATAL_FAILURE (makePluggableCard (card, 512));
    const auto& present = card.present;
    const auto& saved = card.savedState;
    const auto inputName = card.inputName, outputName = card.outputName;

    ASSERT_TRUE (present.deleteFile());
    auto system = makeSystem (&saved);
    system->startAudio();
    EXPECT_TRUE (system->getDeviceProblem().startsWith ("The audio device could not open: "))
        << system->getDeviceProblem();
    system->restartAudio();
    EXPECT_TRUE (system->getDeviceProblem().startsWith ("The audio device could not open: "))
        << "still away: " << system->getDeviceProblem();

    ASSERT_TRUE (present.create()) << "plugged in";
    system->restartAudio();
    EXPECT_TRUE (blocksArrive (10)) << system->getStatusText();
    EXPECT_EQ (system->getDeviceProblem(), "");
    EXPECT_EQ (system->getCurrentDeviceName (false), outputName);
    EXPECT_EQ (system->getBufferSize(), 512);
    const auto state = system->createStateXml();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("audioOutputDeviceName"), outputName);
    EXPECT_EQ (state->getStringAttribute ("audioInputDeviceName"), inputName);
    system.reset();
}

// The user's case: a USB card chosen in the audio panel is unplugged when the
// program starts, and ALSA's default is another card. The default plays in
// its place; the problem and the log name the chosen card and why it did not
// open. A latency changed meanwhile applies to the default at once and to
// the card once the reset opens it, and the saved state names the card
// throughout.
TEST_F (AlsaDeviceLayer, AChosenCardAwayAtTheStartIsNamedWhileTheDefaultPlaysAndOpensWithTheReset)
{
    const auto present = alsa.getFolder().getChildFile ("usb-present");
    ASSERT_TRUE (alsa.setDefinitions (
        test::PrivateAlsaConfig::card ("default", "")
        + test::PrivateAlsaConfig::card ("usb", "present_file " + test::PrivateAlsaConfig::quoted (present)
                                                    + "\nhint { show on\ndescription \"USB Card\" }")));
    AlsaDeviceType listing;
    listing.scanForDevices();
    ASSERT_TRUE (listing.getDeviceNames (true).contains ("USB Card")) << listing.getDeviceNames (true).joinIntoString (", ");
    ASSERT_TRUE (listing.getDeviceNames (false).contains ("USB Card"));
    const auto defaultName = listing.getDeviceNames (false)[listing.getDefaultDeviceIndex (false)];
    ASSERT_EQ (listing.getPcmId (defaultName, false), "default");

    const auto saved = test::savedDeviceState ("ALSA", "USB Card", "USB Card", 48000.0, 256);
    const auto namesTheCard = [] (JuceAudioSystem& system, const juce::String& when) {
        const auto state = system.createStateXml();
        ASSERT_NE (state, nullptr) << when;
        EXPECT_EQ (state->getStringAttribute ("audioInputDeviceName"), "USB Card") << when;
        EXPECT_EQ (state->getStringAttribute ("audioOutputDeviceName"), "USB Card") << when;
    };

    const juce::String awayError = "The device \"usb\" is not available.";
    const auto problem = defaultName + " plays in place of USB Card, which could not open: " + awayError;
    auto system = makeSystem (&saved);
    ASSERT_EQ (system->startAudio(), "");
    EXPECT_TRUE (blocksArrive (10)) << "the default plays";
    EXPECT_EQ (system->getCurrentDeviceName (false), defaultName);
    EXPECT_EQ (system->getDeviceProblem(), problem);
    EXPECT_TRUE (system->getStatusText().endsWith (" " + problem)) << system->getStatusText();
    EXPECT_EQ (log.count ("Audio Device Error: USB Card could not open: " + awayError), 1) << log.lines.joinIntoString ("\n");
    EXPECT_EQ (log.count ("  - " + defaultName + " plays in its place"), 1) << log.lines.joinIntoString ("\n");
    namesTheCard (*system, "at the start");

    EXPECT_EQ (system->setSampleRate (48000, 1024), "");
    EXPECT_TRUE (blocksArrive (10));
    EXPECT_EQ (system->getCurrentDeviceName (false), defaultName) << "the change applies to the default now";
    EXPECT_EQ (system->getBufferSize(), 1024);
    EXPECT_EQ (system->getDeviceProblem(), problem);
    namesTheCard (*system, "after the change");
    EXPECT_EQ (system->createStateXml()->getIntAttribute ("audioDeviceBufferSize"), 1024);

    ASSERT_TRUE (present.create()) << "the card is plugged in";
    system->restartAudio();
    EXPECT_TRUE (blocksArrive (10)) << system->getStatusText();
    EXPECT_EQ (system->getCurrentDeviceName (true), "USB Card");
    EXPECT_EQ (system->getCurrentDeviceName (false), "USB Card");
    EXPECT_EQ (system->getBufferSize(), 1024);
    EXPECT_EQ (system->getDeviceProblem(), "");
    namesTheCard (*system, "once back");
    EXPECT_EQ (system->createStateXml()->getIntAttribute ("audioDeviceBufferSize"), 1024);
    EXPECT_EQ (log.count ("  - " + defaultName + " plays in its place"), 1) << log.lines.joinIntoString ("\n");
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
