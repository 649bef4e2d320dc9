/*
 * Drives a main window built on a ProgramSectionFactory through the sections it shows: the plug-in
 * browser, the preferences page the factory makes, the download component it hands out, and the
 * updates page a new-version message opens. The window's timer is stopped and its callback run by
 * hand, so each step happens in a fixed order. The window lives in an inner scope, so the log line
 * expected after it is destroyed can be checked.
 */
#include "Application/ControllerFixture.h"
#include "Application/Program/ProgramSectionFactory.h"
#include "Gui/AdvancedSection.h"
#include "Gui/MainComponent.h"
#include "Gui/Panels/PreferencesComponent.h"
#include "Support/ScopedGuiForTests.h"
#include "Updates/Pages/DownloadComponent.h"
#include "Updates/Pages/UpdatesMode.h"
#include "Updates/UpdateMessage.h"

namespace corvane
{
using ProgramSectionFactoryTest = test::ControllerFixture;

TEST_F (ProgramSectionFactoryTest, ProgramFactoryOpensThePluginBrowserFromTheFooter)
{
    test::ScopedGuiForTests gui;
    UIResources resources;
    writeThemeColours (resources);
    auto controller = std::make_unique<TarnwickInterface> (20, "Corvane", "1.2.1", false, "Standalone", audioSystems(),
                                                           &resources);
    controller->acceptEula(); // past the agreement screen
    ProgramSectionFactory factory;
    {
        MainComponent main (*controller, ModeList(), nullptr, factory);
        // Stopping the timer and calling its callback once makes the start-up tick happen exactly
        // here rather than at a time the test cannot control.
        main.stopTimer();
        main.setSize (1000, 667);
        main.timerCallback();
        ASSERT_NE (main.getAdvancedSection(), nullptr);

        main.showPluginBrowser();
        ASSERT_NE (main.getSection(), nullptr);
        EXPECT_EQ (main.getSection()->getName(), "PluginBrowser");
        EXPECT_TRUE (logLines().contains (">>"));
        const auto preferences = factory.createSection (SectionFactory::preferencesKind, main, *controller);
        EXPECT_NE (dynamic_cast<PreferencesComponent*> (preferences.get()), nullptr) << "the interface's own page";

        // The patch manager's missing-instrument box takes its download button from here.
        auto download = factory.createDownloadComponent (main, *controller, "http://127.0.0.1:1/Grand.zip", "Grand");
        auto* bank = dynamic_cast<DownloadComponent*> (download.get());
        ASSERT_NE (bank, nullptr);
        EXPECT_EQ (bank->getDownloadButton().getButtonText(), "Download Grand");
        // The download component carries the engine's machine id, and the URL passed in does not
        // become its base address.
        EXPECT_EQ (bank->getClientId(), controller->getEngine()->getMachineId());
        EXPECT_TRUE (bank->getBaseAddress().isEmpty());

        // A reported new version opens the updates page in place of the browser.
        UpdateMessage::List messages;
        messages.add (new UpdateCheckerNewVersionMessage ("127.0.0.1:1", "1.3.0", { "Faster tracking" }));
        main.handleUpdateMessages (messages);
        main.showUpdatesPage (false);
        auto* page = dynamic_cast<UpdatesMode*> (main.getSection());
        ASSERT_NE (page, nullptr);
        // The base address keeps the message's host and port and gains the http scheme. The
        // package name joins the product name, the reported version and the platform.
        EXPECT_EQ (page->getBaseAddress(), "http://127.0.0.1:1");
        EXPECT_EQ (page->getPackageFileName(), "Corvane-1.3.0-Linux.zip");
    }
    // This is checked after the inner scope has ended, once the window has been destroyed.
    EXPECT_TRUE (logLines().contains ("<<"));
}
} // namespace corvane
