#include "Engine/Devices/JackDeviceType.h"
#include "Engine/Devices/JuceAudioSystem.h"
#include "Engine/DeviceLayerStubs.h"

#include <gtest/gtest.h>

#include <map>

namespace corvane
{
namespace
{
/** Stands for the framework's JACK type on a server whose clients the test
    names: every client with output ports is an input, every client with
    input ports an output, in the server's order, and the default is the
    first of each, as the framework has it. */
class ClientListType final : public juce::AudioIODeviceType
{
public:
    ClientListType (juce::StringArray ins, juce::StringArray outs)
        : juce::AudioIODeviceType ("JACK"), inputs (std::move (ins)), outputs (std::move (outs))
    {
    }

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputs) const override { return wantInputs ? inputs : outputs; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool asInput) const override
    {
        const auto it = opened.find (d);
        if (it == opened.end())
            return -1;
        return asInput ? inputs.indexOf (it->second.first) : outputs.indexOf (it->second.second);
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& out, const juce::String& in) override
    {
        if (! inputs.contains (in) && ! outputs.contains (out))
            return nullptr;
        // A client without output ports gives the device no input channel.
        auto* device = new test::ManualDevice (out.isNotEmpty() ? out : in, in.isNotEmpty() ? 1 : 0, 2);
        opened[device] = { in, out };
        lastInput = in;
        lastOutput = out;
        return device;
    }

    juce::StringArray inputs, outputs;
    std::map<juce::AudioIODevice*, std::pair<juce::String, juce::String>> opened;
    juce::String lastInput, lastOutput;
};

struct Server
{
    juce::StringArray inputs, outputs, physicalCapture;
};

/** A browser's outputs and a sink's monitor come before the sound card, as
    PipeWire's JACK lists them. */
const Server desktop { { "Firefox", "Built-in Audio Monitor", "Built-in Audio", "USB Interface" },
                       { "Built-in Audio", "USB Interface" },
                       { "Built-in Audio", "USB Interface" } };

struct JackDefaultInputTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI messageManager;
    test::StubEngine engine;
    ClientListType* framework = nullptr;
    std::unique_ptr<JuceAudioSystem> system;

    void open (const Server& server, const juce::XmlElement* saved = nullptr)
    {
        system = std::make_unique<JuceAudioSystem> (
            engine, "Corvane", saved, nullptr,
            [this, server] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
                auto owned = std::make_unique<ClientListType> (server.inputs, server.outputs);
                framework = owned.get();
                types.add (new JackDeviceType (std::move (owned), [server] {
                    return JackDeviceType::ServerView { server.physicalCapture, 48000.0 };
                }));
            },
            std::make_unique<test::NoMidiPorts>());
        ASSERT_EQ (system->getInitialisationError(), "");
        ASSERT_EQ (system->startAudio(), "");
    }
};
} // namespace

TEST_F (JackDefaultInputTest, WithoutASavedChoiceTheInputIsTheFirstSoundCard)
{
    open (desktop);
    EXPECT_EQ (framework->lastInput, "Built-in Audio");
    EXPECT_EQ (system->getCurrentDeviceName (true), "Built-in Audio");
    EXPECT_EQ (system->getCurrentDeviceName (false), "Built-in Audio");
    EXPECT_EQ (system->getDeviceProblem(), "");
    // The selector still offers every client.
    EXPECT_EQ (system->getDeviceNames (true), desktop.inputs);
    // Nothing was chosen, so nothing is saved.
    EXPECT_EQ (system->createStateXml(), nullptr);
    // The device manager's trial devices, which only compare rates, made no
    // client: each would have come and gone on the server.
    EXPECT_EQ (framework->opened.size(), 1u);
}

TEST_F (JackDefaultInputTest, WithoutASoundCardNoInputIsOpenedAndTheStatusSaysToChooseOne)
{
    // Only a sink: its monitor is the one client with outputs.
    const Server sinkOnly { { "Sink Monitor", "Firefox" }, { "Sink" }, {} };
    open (sinkOnly);
    EXPECT_EQ (framework->lastInput, "");
    EXPECT_EQ (framework->lastOutput, "Sink");
    EXPECT_EQ (system->getCurrentDeviceName (true), "");
    EXPECT_EQ (system->getInputChannel(), -1);
    const juce::String notice = "The JACK server has no sound card input: choose the input in the audio panel";
    EXPECT_EQ (system->getDeviceProblem(), notice);
    EXPECT_TRUE (system->getStatusText().endsWith (" " + notice)) << system->getStatusText();
}

TEST_F (JackDefaultInputTest, ASavedOrChosenInputStillWins)
{
    const auto saved = test::savedDeviceState ("JACK", "Firefox", "USB Interface");
    open (desktop, &saved);
    EXPECT_EQ (framework->lastInput, "Firefox");
    EXPECT_EQ (system->getCurrentDeviceName (true), "Firefox");

    EXPECT_EQ (system->setDevices ("Built-in Audio Monitor", "Built-in Audio"), "");
    EXPECT_EQ (framework->lastInput, "Built-in Audio Monitor");
    EXPECT_EQ (system->getCurrentDeviceName (true), "Built-in Audio Monitor");
    ASSERT_NE (system->createStateXml(), nullptr);
    EXPECT_EQ (system->createStateXml()->getStringAttribute ("audioInputDeviceName"), "Built-in Audio Monitor");
}

TEST_F (JackDefaultInputTest, ChoosingAnInputEndsTheUnconnectedNotice)
{
    const Server noCard { { "Firefox" }, { "Sink" }, {} };
    open (noCard);
    ASSERT_NE (system->getDeviceProblem(), "");
    EXPECT_EQ (system->setDevices ("Firefox", ""), "");
    EXPECT_EQ (system->getCurrentDeviceName (true), "Firefox");
    EXPECT_EQ (system->getCurrentDeviceName (false), "Sink");
    EXPECT_EQ (system->getDeviceProblem(), "");
}

// A sound card on the server, but a saved choice of no input: the device
// then has no input port at all, so the notice asks for an input rather than
// speaking of one left unconnected.
TEST_F (JackDefaultInputTest, ASavedChoiceOfNoInputIsToldToChooseOne)
{
    const auto saved = test::savedDeviceState ("JACK", "", "USB Interface");
    open (desktop, &saved);
    EXPECT_EQ (framework->lastInput, "");
    EXPECT_EQ (system->getCurrentDeviceName (true), "");
    EXPECT_EQ (system->getInputChannel(), -1);
    EXPECT_EQ (system->getDeviceProblem(), "No audio input is chosen: choose the input in the audio panel");

    EXPECT_EQ (system->setDevices ("USB Interface", ""), "");
    EXPECT_EQ (system->getCurrentDeviceName (true), "USB Interface");
    EXPECT_EQ (system->getDeviceProblem(), "");
}

// The framework's own choice, for comparison: the first client with outputs.
TEST (JackFrameworkDefault, WouldTakeWhicheverClientIsListedFirst)
{
    ClientListType framework (desktop.inputs, desktop.outputs);
    JackDeviceType ours (std::make_unique<ClientListType> (desktop.inputs, desktop.outputs),
                         [] { return JackDeviceType::ServerView { desktop.physicalCapture, 48000.0 }; });
    ours.scanForDevices();
    EXPECT_EQ (framework.getDeviceNames (true)[framework.getDefaultDeviceIndex (true)], "Firefox");
    EXPECT_EQ (ours.getDeviceNames (true)[ours.getDefaultDeviceIndex (true)], "Built-in Audio");
    EXPECT_EQ (ours.getAllInputNames(), desktop.inputs);
}
} // namespace corvane
