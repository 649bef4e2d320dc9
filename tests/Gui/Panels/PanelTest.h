#pragma once

#include "Application/ControllerFixture.h"
#include "Gui/GuiTest.h"
#include "Gui/TWLookAndFeel.h"

#include <memory>

namespace corvane::test
{
/** The interface as the program sets it up (embedded resources, theme
    colours, row height 26, the house look and feel) over a controller in a
    user folder of its own, built by the test so it can choose the edition and
    the audio system. */
class PanelTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        gui = std::make_unique<ScopedGuiForTests>();
        resources = std::make_unique<UIResources>();
        writeThemeColours (*resources);
        resources->setRowHeight (26);
        lookAndFeel = std::make_unique<TWLookAndFeel> (*resources);
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    }

    void TearDown() override
    {
        controller.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
        resources.reset();
        gui.reset();
        ControllerFixture::TearDown();
    }

    /** The controller of that edition and version; `systems` empty for the
        fixture's hand-driven device. */
    TarnwickInterface& buildController (int kind = 20, const juce::String& version = "1.2.1",
                                        TarnwickInterface::AudioSystemFactory systems = {})
    {
        controller = std::make_unique<TarnwickInterface> (kind, "", version, false, "Standalone",
                                                          systems ? std::move (systems) : audioSystems(),
                                                          resources.get());
        return *controller;
    }

    /** The component painted (with its children) into an image of its size. */
    static juce::Image paint (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    std::unique_ptr<ScopedGuiForTests> gui;
    std::unique_ptr<UIResources> resources;
    std::unique_ptr<TWLookAndFeel> lookAndFeel;
    std::unique_ptr<TarnwickInterface> controller;
};
} // namespace corvane::test
