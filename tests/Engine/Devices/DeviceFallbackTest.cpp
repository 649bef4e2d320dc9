#include "Engine/Devices/JuceAudioSystem.h"
#include "Engine/DeviceLayerStubs.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// What plays while the chosen devices do not open, and what is saved and
// told meanwhile, on device types of the test's own.

namespace corvane
{
namespace
{
const juce::String cannotOpen = "Can't open the audio device!";

/** A device layer over the types `addTypes` makes, started with `saved`. */
struct LayerOnStubs
{
    LayerOnStubs (const juce::XmlElement& saved, std::function<void (juce::OwnedArray<juce::AudioIODeviceType>&)> addTypes)
    {
        system = std::make_unique<JuceAudioSystem> (engine, "Corvane", &saved, &log, std::move (addTypes),
                                                    std::make_unique<test::NoMidiPorts>());
        system->startAudio();
    }

    juce::String playing() { return system->getCurrentDeviceName (false); }

    juce::String saved (const char* attribute) const
    {
        const auto state = system->createStateXml();
        return state != nullptr ? state->getStringAttribute (attribute) : "(no state)";
    }

    juce::String logText() const { return log.lines.joinIntoString ("\n"); }

    /** The log's lines about devices that failed or play in another's place. */
    juce::StringArray failureLines() const
    {
        juce::StringArray lines;
        for (const auto& line : log.lines)
            if (line.startsWith ("Audio Device Error: ") || line.startsWith ("  - "))
                lines.add (line);
        return lines;
    }

    juce::ScopedJuceInitialiser_GUI messageManager;
    test::BlockCountingEngine engine;
    test::RecordingLog log;
    std::unique_ptr<JuceAudioSystem> system;
};

/** A saved state whose input takes channel `inputChannel` alone. */
juce::XmlElement savedWithInputChannel (const juce::String& type, const juce::String& input, const juce::String& output,
                                        int inputChannel)
{
    auto state = test::savedDeviceState (type, input, output, 44100.0, 256);
    juce::BigInteger channels;
    channels.setBit (inputChannel);
    state.setAttribute ("audioDeviceInChans", channels.toString (2));
    return state;
}
} // namespace

// A saved choice of a type that lists nothing now (JACK without a server)
// plays through another type's default devices; the choice stays that type,
// and the reset opens it once the type lists its devices again.
TEST (DeviceFallbackAcrossTypes, AChosenTypeThatListsNothingPlaysThroughAnotherTypesDefault)
{
    test::ManualDeviceType *server = nullptr, *cards = nullptr;
    const auto saved = test::savedDeviceState ("Server", "system", "system");
    LayerOnStubs layer (saved, [&] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
        types.add (server = new test::ManualDeviceType (2, 2, "Server"));
        server->listed.clear();
        types.add (cards = new test::ManualDeviceType (4, 4, "Cards"));
    });
    auto& system = *layer.system;

    EXPECT_EQ (system.getInitialisationError(), "");
    EXPECT_EQ (system.getDeviceTypeName(), "Cards") << "the panel shows what plays";
    EXPECT_EQ (layer.playing(), "Interface A");
    ASSERT_NE (cards->lastCreated, nullptr);
    cards->lastCreated->runBlock (256);
    EXPECT_EQ (layer.engine.blocks.load(), 1);
    const juce::String problem = "Interface A (Cards) plays in place of system (Server), which could not open: No such device: system";
    EXPECT_EQ (system.getDeviceProblem(), problem);
    EXPECT_EQ (layer.log.count ("Audio Device Error: system (Server) could not open: No such device: system"), 1) << layer.logText();
    EXPECT_EQ (layer.log.count ("  - Interface A (Cards) plays in its place"), 1) << layer.logText();
    EXPECT_EQ (layer.saved ("deviceType"), "Server");
    EXPECT_EQ (layer.saved ("audioOutputDeviceName"), "system");
    EXPECT_EQ (layer.saved ("audioDeviceRate"), "") << "saved as loaded: no setting it was not given";

    // A rate chosen meanwhile reaches both.
    EXPECT_EQ (system.setSampleRate (48000, 256), "");
    EXPECT_EQ (system.getSampleRate(), 48000);
    EXPECT_EQ (layer.saved ("deviceType"), "Server");
    EXPECT_EQ (layer.saved ("audioDeviceRate").getDoubleValue(), 48000.0);

    system.restartAudio();
    EXPECT_EQ (system.getDeviceProblem(), problem) << "still nothing listed";
    EXPECT_EQ (layer.log.count ("  - Interface A (Cards) plays in its place"), 2) << layer.logText();

    server->listed = { "system" };
    system.restartAudio();
    EXPECT_EQ (system.getDeviceTypeName(), "Server");
    EXPECT_EQ (layer.playing(), "system");
    EXPECT_EQ (system.getDeviceProblem(), "");
    EXPECT_EQ (system.getSampleRate(), 48000);
    server->lastCreated->runBlock (256);
    EXPECT_EQ (layer.engine.blocks.load(), 2);
    EXPECT_EQ (layer.saved ("deviceType"), "Server");
    EXPECT_EQ (layer.saved ("audioOutputDeviceName"), "system");
}

// The chosen type's own default devices come first; only when they fail
// too does another type play, and every error is told.
TEST (DeviceFallbackAcrossTypes, TheChosenTypesDefaultIsTriedFirstAndEveryFailureIsTold)
{
    test::ManualDeviceType *first = nullptr, *second = nullptr;
    const auto saved = test::savedDeviceState ("Second", "Interface B", "Interface B");
    LayerOnStubs layer (saved, [&] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
        types.add (first = new test::ManualDeviceType (2, 2, "First"));
        types.add (second = new test::ManualDeviceType (2, 2, "Second"));
        second->away = { "Interface A", "Interface B" };
    });
    auto& system = *layer.system;
    EXPECT_EQ (system.getDeviceTypeName(), "First");
    EXPECT_EQ (layer.playing(), "Interface A");
    EXPECT_TRUE (system.getDeviceProblem().startsWith ("Interface A (First) plays in place of Interface B (Second), which could not open: "
                                                       + cannotOpen))
        << system.getDeviceProblem();
    const auto lines = layer.failureLines();
    ASSERT_EQ (lines.size(), 3) << layer.logText();
    EXPECT_TRUE (lines[0].startsWith ("Audio Device Error: Interface B (Second) could not open: " + cannotOpen)) << lines[0];
    EXPECT_TRUE (lines[1].startsWith ("  - Interface A (Second) could not open in its place either: " + cannotOpen)) << lines[1];
    EXPECT_EQ (lines[2], "  - Interface A (First) plays in its place");

    // Nothing opens anywhere: both errors are in the warning, the type shown is the chosen one.
    first->refusesToOpen = true;
    system.restartAudio();
    EXPECT_EQ (system.getDeviceTypeName(), "Second");
    const auto problem = system.getDeviceProblem();
    EXPECT_TRUE (problem.startsWith ("The audio device could not open: " + cannotOpen)) << problem;
    EXPECT_TRUE (problem.contains ("; Interface A (Second) could not open in its place either: " + cannotOpen)) << problem;
    EXPECT_TRUE (problem.contains ("; Interface A (First) could not open in its place either: " + cannotOpen)) << problem;
    EXPECT_EQ (layer.saved ("deviceType"), "Second");
}

namespace
{
/** One row of the channel table: a saved choice on a type whose inputs are
    Interface A (the default), Interface B and Mic C, its outputs A and B,
    four channels each way; what is done; what plays and what is saved. */
struct ChannelRow
{
    const char* name;
    juce::String savedInput, savedOutput;
    juce::StringArray away;
    std::function<void (JuceAudioSystem&, test::ManualDeviceType&)> act;
    juce::String plays;
    int playsInputChannel;
    juce::String savesInput, savesOutput, savesInputChannels;
};

const std::vector<ChannelRow>& channelRows()
{
    static const std::vector<ChannelRow> rows {
        { "a pick on the fallback", "Interface B", "Interface B", { "Interface B" },
          [] (JuceAudioSystem& s, test::ManualDeviceType&) { EXPECT_EQ (s.setInputChannel (2), ""); },
          "Interface A", 2, "Interface B", "Interface B", "10" },
        { "a reset while the chosen devices are still away", "Interface B", "Interface B", { "Interface B" },
          [] (JuceAudioSystem& s, test::ManualDeviceType&) {
              EXPECT_EQ (s.setInputChannel (2), "");
              s.restartAudio();
          },
          "Interface A", 2, "Interface B", "Interface B", "10" },
        { "the chosen devices back", "Interface B", "Interface B", { "Interface B" },
          [] (JuceAudioSystem& s, test::ManualDeviceType& type) {
              EXPECT_EQ (s.setInputChannel (2), "");
              type.away.clear();
              s.restartAudio();
          },
          "Interface B", 1, "Interface B", "Interface B", "10" },
        { "the panel's input choice keeps the chosen output", "USB Bass", "Interface B", {},
          [] (JuceAudioSystem& s, test::ManualDeviceType&) { EXPECT_EQ (s.setDevices ("Mic C", {}), ""); },
          "Interface B", 0, "Mic C", "Interface B", "" },
        { "the panel's input choice where the chosen output is not listed", "USB Bass", "USB Out", {},
          [] (JuceAudioSystem& s, test::ManualDeviceType&) { EXPECT_EQ (s.setDevices ("Mic C", {}), ""); },
          "Interface A", 0, "Mic C", "Interface A", "" },
    };
    return rows;
}
} // namespace

// A channel picked while a fallback plays is the fallback's: it never lands
// on the chosen devices, which open with their own.
TEST (DeviceFallbackChannels, ChannelsStayWithTheirDevice)
{
    for (const auto& row : channelRows())
    {
        SCOPED_TRACE (row.name);
        test::ManualDeviceType* type = nullptr;
        const auto saved = savedWithInputChannel ("Manual", row.savedInput, row.savedOutput, 1);
        LayerOnStubs layer (saved, [&] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
            types.add (type = new test::ManualDeviceType (4, 4));
            type->listedInputs = { "Interface A", "Interface B", "Mic C" };
            type->away = row.away;
        });
        auto& system = *layer.system;
        ASSERT_EQ (layer.playing(), "Interface A") << "the fallback plays at the start";
        ASSERT_NE (system.getFallbackError(), "");

        row.act (system, *type);
        EXPECT_EQ (layer.playing(), row.plays);
        EXPECT_EQ (system.getInputChannel(), row.playsInputChannel);
        EXPECT_EQ (layer.saved ("audioInputDeviceName"), row.savesInput);
        EXPECT_EQ (layer.saved ("audioOutputDeviceName"), row.savesOutput);
        EXPECT_EQ (layer.saved ("audioDeviceInChans"), row.savesInputChannels);
    }
}

// The warning names the device that failed: here the chosen input, while
// the chosen output would open.
TEST (DeviceFallbackTexts, AnInputThatFailsIsTheDeviceNamed)
{
    test::ManualDeviceType* type = nullptr;
    const auto saved = test::savedDeviceState ("Manual", "USB Bass", "Interface B");
    LayerOnStubs layer (saved, [&] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
        types.add (type = new test::ManualDeviceType (2, 2));
    });
    EXPECT_EQ (layer.system->getDeviceProblem(),
               "Interface A plays in place of USB Bass, which could not open: No such device: USB Bass");
    EXPECT_EQ (layer.log.count ("Audio Device Error: USB Bass could not open: No such device: USB Bass"), 1)
        << layer.logText();
}

// A card that opens under the chosen name without the chosen input channel
// (one of fewer channels) says so, instead of playing without input.
TEST (DeviceFallbackTexts, AChosenInputChannelTheCardLacksIsTold)
{
    test::ManualDeviceType* type = nullptr;
    const auto saved = savedWithInputChannel ("Manual", "Interface B", "Interface B", 2);
    LayerOnStubs layer (saved, [&] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
        types.add (type = new test::ManualDeviceType (4, 4));
        type->inputCounts["Interface B"] = 2;
    });
    auto& system = *layer.system;
    EXPECT_EQ (layer.playing(), "Interface B");
    EXPECT_EQ (system.getDeviceProblem(),
               "Interface B has no input 3, the input channel chosen for it: choose the input channel in the audio panel");
    EXPECT_EQ (layer.saved ("audioDeviceInChans"), "100") << "the choice is kept for the card that has it";

    EXPECT_EQ (system.setInputChannel (1), "");
    EXPECT_EQ (system.getInputChannel(), 1);
    EXPECT_EQ (system.getDeviceProblem(), "");
}

// While a fallback plays and gives no blocks, the warning says both.
TEST (DeviceFallbackTexts, AFallbackThatDeliversNothingIsTold)
{
    test::ManualDeviceType* type = nullptr;
    const auto saved = test::savedDeviceState ("Manual", "Interface B", "Interface B");
    LayerOnStubs layer (saved, [&] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
        types.add (type = new test::ManualDeviceType (2, 2));
        type->away = { "Interface B" };
    });
    auto& system = *layer.system;
    system.watchDelivery();
    // The deadline is the subject here: no block for longer than the limit.
    juce::Thread::sleep ((int) JuceAudioSystem::deliveryLimitMs + 100);
    system.watchDelivery();
    const auto problem = system.getDeviceProblem();
    EXPECT_TRUE (problem.startsWith ("Interface A delivers no audio; it plays in place of Interface B, which could not open: "
                                     + cannotOpen))
        << problem;

    type->lastCreated->runBlock (256);
    system.watchDelivery();
    EXPECT_TRUE (system.getDeviceProblem().startsWith ("Interface A plays in place of Interface B")) << system.getDeviceProblem();
}
} // namespace corvane
