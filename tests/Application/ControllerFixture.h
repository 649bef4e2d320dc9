#pragma once

#include "Application/TarnwickInterface.h"
#include "Engine/DeviceLayerStubs.h"
#include "Support/LoopbackHttpServer.h"
#include "Support/ScopedDataHome.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace corvane::test
{
/** A controller whose patch loading the test decides; it notes every name. */
class LoaderController : public TarnwickInterface
{
public:
    using TarnwickInterface::TarnwickInterface;
    bool loadPatch (const juce::String& name, juce::String*) override
    {
        loaded.add (name);
        return succeeds;
    }
    juce::StringArray loaded;
    bool succeeds = true;
};

/** A user folder of its own (XDG_DATA_HOME in a temporary folder), the message
    manager, and controllers built over a hand-driven audio device ("Interface A")
    and fake MIDI ports, so no test touches the machine's devices or settings. */
class ControllerFixture : public ::testing::Test
{
protected:
    // A controller that a derived fixture holds is destroyed after TearDown and
    // writes its log and settings as it goes, making the folder anew.
    ~ControllerFixture() override
    {
        if (dataHome != juce::File())
            dataHome.deleteRecursively();
    }

    void SetUp() override
    {
        dataHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("controller-" + juce::Uuid().toString()); // unique across ctest's parallel processes
        ASSERT_TRUE (dataHome.createDirectory());
        environment.emplace (dataHome);
    }

    void TearDown() override
    {
        environment.reset();
        dataHome.deleteRecursively();
    }

    /** Whether the condition came true within the timeout, which only tells
        a hang: a loaded machine may hold a healthy program back for seconds. */
    static bool eventually (const std::function<bool()>& condition, int timeoutMs = 60000)
    {
        const auto waitStarted = juce::Time::getMillisecondCounter();
        while ((int) (juce::Time::getMillisecondCounter() - waitStarted) < timeoutMs)
        {
            if (condition())
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        return condition();
    }

    TarnwickInterface::AudioSystemFactory audioSystems()
    {
        return [this] (VorlanEngine& engine, const juce::String& name, const juce::XmlElement* state, juce::Logger* log)
        {
            return std::make_unique<JuceAudioSystem> (
                engine, name, state, log,
                [this] (juce::OwnedArray<juce::AudioIODeviceType>& types)
                {
                    auto* type = new ManualDeviceType (1, 2);
                    type->refusesToOpen = ! deviceOpens;
                    deviceType = type;
                    types.add (type);
                },
                std::make_unique<FakePorts> (portLog, outputPorts, true));
        };
    }

    template <typename Controller = TarnwickInterface>
    std::unique_ptr<Controller> make (int kind = 20, const juce::String& version = "1.2.1")
    {
        return std::make_unique<Controller> (kind, "", version, false, "Standalone", audioSystems());
    }

    juce::File userFolder() const { return dataHome.getChildFile ("Vennor"); }
    juce::File settingsFile() const { return userFolder().getChildFile ("Corvane.settings"); }
    juce::File logFile() const { return userFolder().getChildFile ("Corvane Log Standalone.txt"); }

    /** Writes the settings a started program reads: the given values (name,
        value) and an update address on a closed loopback port, so no update
        check leaves the machine. */
    bool writeProgramSettings (const std::vector<std::pair<juce::String, juce::String>>& values = {}) const
    {
        juce::String text = "<?xml version=\"1.0\"?>\n<PROPERTIES>\n";
        for (const auto& [name, value] : values)
            text << "  <VALUE name=\"" << name << "\" val=\"" << value << "\"/>\n";
        text << "  <VALUE name=\"updateInfoUrl\" val=\"http://127.0.0.1:" << test::LoopbackHttpServer::closedPort()
             << "/\"/>\n</PROPERTIES>\n";
        return settingsFile().replaceWithText (text);
    }

    juce::StringArray logLines() const
    {
        juce::StringArray lines;
        lines.addTokens (logFile().loadFileAsString(), "\n", "");
        for (auto& line : lines)
            line = line.trimCharactersAtEnd ("\r");
        if (lines.size() > 0 && lines[lines.size() - 1].isEmpty())
            lines.remove (lines.size() - 1);
        return lines;
    }

    /** The settings as they are on disk. */
    juce::StringPairArray settingsOnDisk() const
    {
        juce::StringPairArray values;
        if (auto xml = juce::parseXML (settingsFile()))
            for (auto* e : xml->getChildIterator())
                values.set (e->getStringAttribute ("name"),
                            e->getFirstChildElement() != nullptr ? e->getFirstChildElement()->toString() : e->getStringAttribute ("val"));
        return values;
    }

    juce::ScopedJuceInitialiser_GUI messageManager;
    juce::File dataHome;
    std::optional<ScopedDataHome> environment;
    FakePortLog portLog;
    juce::StringArray outputPorts { "Synth A" };
    bool deviceOpens = true;
    ManualDeviceType* deviceType = nullptr; // the last controller's, owned by its audio system
};
} // namespace corvane::test
