#pragma once

#include "Application/ControllerFixture.h"
#include "Gui/MainComponent.h"
#include "Gui/SectionFactory.h"
#include "Gui/TWLookAndFeel.h"
#include "Support/ScopedGuiForTests.h"

#include <optional>

namespace corvane::test
{
/** A main component at 1000 x 667 over a controller of its own (bass
    edition, version "1.2.1", patch loads only noted), with the house look
    and feel; the program's section factory. */
class MainWindowFixture : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        gui = std::make_unique<ScopedGuiForTests>();
        resources = std::make_unique<UIResources>();
        writeThemeColours (*resources);
        lookAndFeel = std::make_unique<TWLookAndFeel> (*resources);
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    }

    void TearDown() override
    {
        main.reset();
        controller.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
        resources.reset();
        gui.reset();
        ControllerFixture::TearDown();
    }

    /** The agreement is accepted unless `agreed` says otherwise (absent: never
        accepted); `otherResources` stand in for the program's archive. */
    MainComponent& build (std::optional<juce::String> agreed = juce::String ("1.2.1"),
                          UIResources* otherResources = nullptr)
    {
        controller = std::make_unique<LoaderController> (20, "Corvane", "1.2.1", false, "Standalone", audioSystems(),
                                                         otherResources != nullptr ? otherResources : resources.get());
        if (agreed.has_value())
            controller->getSettingsFile().setValue ("eula-standalone", *agreed);
        main = std::make_unique<MainComponent> (*controller, ModeList(), &checkerThread, factory);
        main->setSize (1000, 667);
        main->setVisible (true); // hit tests look at visible components only
        return *main;
    }

    void tick() { main->timerCallback(); }

    static void runMessageLoop() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    std::unique_ptr<ScopedGuiForTests> gui;
    std::unique_ptr<UIResources> resources;
    std::unique_ptr<TWLookAndFeel> lookAndFeel;
    UpdateCheckerThread checkerThread { "Corvane" };
    SectionFactory factory;
    std::unique_ptr<LoaderController> controller;
    std::unique_ptr<MainComponent> main;
};
} // namespace corvane::test
