/*
 * Builds the interface over a ControllerFixture. SetUp makes the resources with theme colours,
 * sets the house look and feel as the default, builds a TarnwickInterface on the fixture's audio
 * systems, sets row height 26 and makes a recording main component. TearDown undoes these in
 * reverse order.
 */
#pragma once

#include "Application/ControllerFixture.h"
#include "Gui/GuiTest.h"
#include "Gui/RecordingMainComponent.h"

#include <memory>

namespace corvane::test
{
/** The interface as GuiTest sets it up, over a controller on the device
    stubs in a user folder of its own, with a recording main component. */
class GuiControllerTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        resources = std::make_unique<UIResources>();
        writeThemeColours (*resources);
        lookAndFeel = std::make_unique<TWLookAndFeel> (*resources);
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
        controller = std::make_unique<TarnwickInterface> (20, "Corvane", "1.2.1", false, "Standalone", audioSystems(),
                                                          resources.get());
        // The row height is set after the controller is built and before the main component is
        // made over these resources.
        resources->setRowHeight (26);
        main = std::make_unique<RecordingMainComponent> (resources.get());
    }

    void TearDown() override
    {
        main.reset();
        controller.reset();
        // The default is reset before lookAndFeel is deleted, so JUCE never holds a default that
        // points to a freed object.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
        resources.reset();
        ControllerFixture::TearDown();
    }

    static juce::Image paint (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    std::unique_ptr<UIResources> resources;
    std::unique_ptr<TWLookAndFeel> lookAndFeel;
    std::unique_ptr<TarnwickInterface> controller;
    std::unique_ptr<RecordingMainComponent> main;
};
} // namespace corvane::test
