#pragma once

#include "Application/ControllerFixture.h"
#include "Gui/MainComponent.h"
#include "Gui/SectionFactory.h"
#include "Gui/TWLookAndFeel.h"
#include "Support/LoopbackHttpServer.h"
#include "Support/ScopedGuiForTests.h"

#include <optional>

namespace corvane::test
{
/** A main component at 1000 x 667 over a controller of its own (bass
    edition, version "1.2.1", patch loads only noted), with the house look
    and feel; the program's section factory unless a test gives its own. */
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
        accepted); `otherResources` stand in for the program's archive;
        `settings` are set before the main component reads them. */
    MainComponent& build (std::optional<juce::String> agreed = juce::String ("1.2.1"),
                          UIResources* otherResources = nullptr, SectionFactory* sections = nullptr,
                          const juce::StringPairArray& settings = {})
    {
        controller = std::make_unique<LoaderController> (20, "Corvane", "1.2.1", false, "Standalone", audioSystems(),
                                                         otherResources != nullptr ? otherResources : resources.get());
        // The update check of the first tick must stay on this machine.
        controller->getSettingsFile().setValue ("updateInfoUrl", closedUpdateAddress);
        if (agreed.has_value())
            controller->getSettingsFile().setValue ("eula-standalone", *agreed);
        for (const auto& key : settings.getAllKeys())
            controller->getSettingsFile().setValue (key, settings[key]);
        main = std::make_unique<MainComponent> (*controller, ModeList(), &checkerThread,
                                                sections != nullptr ? *sections : defaultSections);
        main->setSize (1000, 667);
        main->setVisible (true); // hit tests look at visible components only
        return *main;
    }

    void tick() { main->timerCallback(); }

    static void runMessageLoop() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    std::unique_ptr<ScopedGuiForTests> gui;
    std::unique_ptr<UIResources> resources;
    std::unique_ptr<TWLookAndFeel> lookAndFeel;
    const juce::String closedUpdateAddress = "http://127.0.0.1:" + juce::String (LoopbackHttpServer::closedPort())
                                             + "/downloads/updateinfo.json";
    UpdateCheckerThread checkerThread { "Corvane" };
    SectionFactory defaultSections;
    std::unique_ptr<LoaderController> controller;
    std::unique_ptr<MainComponent> main;
};
} // namespace corvane::test
