#pragma once

#include "Engine/DeviceLayerStubs.h"
#include "Gui/Panels/PanelTest.h"
#include "Gui/RecordingMainComponent.h"

#include <functional>
#include <memory>

namespace corvane::test
{
/** A recording main component that also notes the overlays asked of it. */
class OverlayRecordingMain : public RecordingMainComponent
{
public:
    using RecordingMainComponent::RecordingMainComponent;

    bool showInOverlay (const juce::String& title, std::unique_ptr<juce::Component> component, const juce::String& closeText,
                        bool shadeClicksClose, float heightScale, juce::Colour colour) override
    {
        events.add ("overlay " + title + " " + closeText + " " + juce::String ((int) shadeClicksClose) + " "
                    + juce::String (heightScale, 2) + " " + colour.toDisplayString (true));
        overlayPage = std::move (component);
        return true;
    }

    std::unique_ptr<juce::Component> overlayPage;
};

/** Panels over a real controller whose audio system is a FakeAudioSystem
    ("Interface A" running unless the test says otherwise), in a user folder
    of their own, with a main component that records what it is asked. */
class DevicePanelTest : public PanelTest
{
protected:
    void TearDown() override
    {
        main.reset();
        PanelTest::TearDown();
    }

    /** The controller of that edition; `setUp` shapes the fake before the controller reads it. */
    TarnwickInterface& buildWithFake (int kind = 20, std::function<void (FakeAudioSystem&)> setUp = {})
    {
        auto& c = buildController (kind, "1.2.1",
                                   [this, setUp] (VorlanEngine& engine, const juce::String& name, const juce::XmlElement*,
                                                  juce::Logger*) -> std::unique_ptr<AudioSystemManager>
                                   {
                                       auto fakePorts = std::make_unique<FakePorts> (portLog, outputPorts, true);
                                       ports = fakePorts.get();
                                       auto system = std::make_unique<FakeAudioSystem> (engine, name, std::move (fakePorts));
                                       fake = system.get();
                                       system->open ("Interface A");
                                       if (setUp)
                                           setUp (*system);
                                       return system;
                                   });
        main = std::make_unique<OverlayRecordingMain> (resources.get());
        fake->calls.clear(); // the controller's own start-up calls
        return c;
    }

    /** The controller of that edition without any audio system. */
    TarnwickInterface& buildWithoutAudio (int kind = 20)
    {
        auto& c = buildController (kind, "1.2.1",
                                   [] (VorlanEngine&, const juce::String&, const juce::XmlElement*, juce::Logger*)
                                   { return std::unique_ptr<AudioSystemManager>(); });
        fake = nullptr;
        main = std::make_unique<OverlayRecordingMain> (resources.get());
        return c;
    }

    /** A pick in the list's picker. */
    static void pick (TWList& list, const juce::String& itemName)
    {
        for (int i = 0; i < list.getNumItems(); ++i)
            if (list.getItemName (i) == itemName)
                return list.selectionChanged (nullptr, i);
        ADD_FAILURE() << "no item " << itemName;
    }

    /** A list of texts as one line, for comparisons that explain themselves. */
    static juce::String joined (const juce::StringArray& texts) { return "{ " + texts.joinIntoString (" | ") + " }"; }

    static juce::StringArray itemNames (const TWList& list)
    {
        juce::StringArray names;
        for (int i = 0; i < list.getNumItems(); ++i)
            names.add (list.getItemName (i));
        return names;
    }

    /** The selector's log lines (choices and outcomes) written after the first `skip` lines. */
    juce::StringArray logLinesAfter (int skip) const
    {
        auto lines = logLines();
        lines.removeRange (0, skip);
        juce::StringArray own;
        for (const auto& line : lines)
            if (line.startsWith ("Selected ") || line.startsWith ("- "))
                own.add (line);
        return own;
    }

    FakeAudioSystem* fake = nullptr;
    FakePorts* ports = nullptr; // the fake's MIDI output ports
    std::unique_ptr<OverlayRecordingMain> main;
};
} // namespace corvane::test
