#pragma once

#include "Engine/Processors/Effect.h"
#include "Engine/Processors/PluginManager.h"
#include "Engine/StubModule.h"
#include "Gui/AdvancedSection.h"
#include "Gui/Editors/PluginDetailsComponent.h"
#include "Gui/GuiControllerTest.h"
#include "Gui/MainComponent.h"
#include "Gui/RecordingMainComponent.h"
#include "Gui/SectionFactory.h"

#include <atomic>
#include <memory>
#include <vector>

namespace corvane::test
{
/** A module with the parameters, programs and layout a test gives it; it
    notes every write and, through `deleted`, its own deletion. */
class EditorStub : public SilentModule<Effect>
{
public:
    struct Parameter
    {
        Parameter (juce::String n, int k = slider, double low = 0.0, double high = 1.0, double interval = 0.01,
                   float v = 0.0f, juce::String t = {})
            : name (std::move (n)), kind (k), minimum (low), maximum (high), step (interval), value (v),
              text (std::move (t))
        {
        }

        juce::String name;
        int kind;
        double minimum, maximum, step;
        float value;
        juce::String text;
    };

    EditorStub (const juce::String& name, int editorKind) : SilentModule<Effect> (name, name, editorKind) {}
    ~EditorStub() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }

    int getNumPrograms() override { return juce::jmax (1, programs.size()); }
    juce::String getProgramName (int index) override { return programs[index]; }
    void setCurrentProgram (int index) override { currentProgram = index; }

    int getNumParameters() override { return (int) parameters.size(); }
    juce::String getParameterName (int index) override { return parameters[(size_t) index].name; }
    float getParameter (int index) override { return parameters[(size_t) index].value; }
    void setParameter (int index, float value) override
    {
        parameters[(size_t) index].value = value;
        parameters[(size_t) index].text = "v" + juce::String (value, 2);
        writes.add ("set " + juce::String (index) + " " + juce::String (value, 2));
    }
    int getParameterKind (int index) override { return parameters[(size_t) index].kind; }
    void getParameterRange (int index, double& minimum, double& maximum, double& step, bool&) override
    {
        const auto& p = parameters[(size_t) index];
        minimum = p.minimum;
        maximum = p.maximum;
        step = p.step;
    }
    juce::String getParameterText (int index) override
    {
        ++textReads;
        return parameters[(size_t) index].text;
    }
    void setParameterText (int index, const juce::String& text) override
    {
        parameters[(size_t) index].text = text;
        writes.add ("text " + juce::String (index) + " " + text);
    }
    void getParameterLayout (int maxRows, std::vector<int>& out) override
    {
        askedRows.push_back (maxRows);
        if (layout.empty())
            SilentModule<Effect>::getParameterLayout (maxRows, out);
        else
            out.insert (out.end(), layout.begin(), layout.end());
    }

    juce::StringArray programs;
    int currentProgram = 0;
    std::vector<Parameter> parameters;
    std::vector<int> layout;
    std::vector<int> askedRows;
    juce::StringArray writes;
    int textReads = 0;
    bool* deleted = nullptr;
};

/** The Advanced screen as far as the strip is concerned: the strip across
    its whole area, refreshed as the real screen refreshes it; it notes the
    module choosers and the slot refreshes it is asked for. */
class StripScreen : public TWComponent,
                    public AdvancedSection
{
public:
    StripScreen (MainComponent& main, TarnwickInterface& controller)
        : TWComponent (main.getResources()), strip (main, controller)
    {
        addAndMakeVisible (strip);
    }
    void refresh (bool rebuild) override
    {
        if (rebuild)
            strip.rebuildModules();
        else
            strip.relayout();
    }
    void refreshSlot (int slot) override
    {
        refreshedSlots.add (slot);
        strip.relayout();
    }
    void showModuleChooser (int slot) override { choosers.add (slot); }
    void showMidiLearn() override {}
    void refreshFooter() override {}
    void layoutTopRight() override {}
    void resized() override { strip.setBounds (0, 0, stripWidth, stripHeight); }

    PluginDetailsComponent strip;
    juce::Array<int> choosers;
    juce::Array<int> refreshedSlots;
    int stripWidth = 1000, stripHeight = 300;
};

class StripFactory : public SectionFactory
{
public:
    std::unique_ptr<juce::Component> createSection (int kind, MainComponent& main, TarnwickInterface& controller) override
    {
        if (kind != advancedKind)
            return nullptr;
        return std::make_unique<StripScreen> (main, controller);
    }
};

/** The interface over a controller on the device stubs (`GuiControllerTest`),
    at row height 24 (g 4), with a main component whose section is a `StripScreen`. */
class EditorFixture : public GuiControllerTest
{
protected:
    static constexpr int row = 24, g = 4;

    void SetUp() override
    {
        // Before anything reaches the display: see ScopedGuiForTests.
        gui = std::make_unique<ScopedGuiForTests>();
        GuiControllerTest::SetUp();
    }

    void TearDown() override
    {
        window.reset();
        GuiControllerTest::TearDown();
        gui.reset();
    }

    /** A new main component (row 24) on these settings, its section installed. */
    MainComponent& build (const juce::StringPairArray& settings = {})
    {
        window.reset();
        controller->acceptEula(); // past the agreement screen
        for (const auto& key : settings.getAllKeys())
            controller->getSettingsFile().setValue (key, settings[key]);
        window = std::make_unique<MainComponent> (*controller, ModeList(), &checkerThread, factory);
        window->stopTimer();
        window->setSize (1000, 25 * row);
        window->timerCallback();
        return *window;
    }

    /** A stub in the slot of player 0. */
    EditorStub& put (int slot, const juce::String& name, int kind)
    {
        auto* module = new EditorStub (name, kind);
        controller->getSlot (slot).setProcessor (module, 12);
        return *module;
    }

    StripScreen& screen() const { return *dynamic_cast<StripScreen*> (window->getSection()); }
    PluginDetailsComponent& strip() const { return screen().strip; }

    /** Lets the framework deliver what it posted (text changes). */
    static void runLoop() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    std::unique_ptr<ScopedGuiForTests> gui;
    UpdateCheckerThread checkerThread { "Corvane" };
    StripFactory factory;
    std::unique_ptr<MainComponent> window;
};
} // namespace corvane::test
