#pragma once

#include "Gui/MainComponent.h"
#include "Gui/MessageBoxComponent.h"
#include "Gui/Panels/AdvancedControlComponent.h"
#include "Gui/Panels/PanelTest.h"
#include "Gui/Panels/PatchManagerComponent.h"
#include "Gui/SectionFactory.h"
#include "Support/LoopbackHttpServer.h"

#include <memory>

namespace corvane::test
{
/** The program's main component at 1280 x 650 (row height 26) over a real
    controller with its module catalogue, past the agreement screen, its
    timer stopped: the test ticks it and runs the message loop itself. The
    section factory makes a named stand-in for every download component. */
class PatchPagesTest : public PanelTest
{
protected:
    class Sections : public SectionFactory
    {
    public:
        std::unique_ptr<TWComponent> createDownloadComponent (MainComponent& m, TarnwickInterface&,
                                                              const juce::String& address,
                                                              const juce::String& bankName) override
        {
            requests.add (address + " " + bankName);
            if (! makesDownloads)
                return nullptr;
            auto download = std::make_unique<TWComponent> (m.getResources());
            download->setName ("download");
            return download;
        }

        bool makesDownloads = true;
        juce::StringArray requests;
    };

    void TearDown() override
    {
        main.reset();
        PanelTest::TearDown();
    }

    /** `settings` are stored before the main component reads them. */
    MainComponent& buildMain (const juce::StringPairArray& settings = {})
    {
        buildController();
        controller->acceptEula();
        // The update check of the first tick must stay on this machine.
        controller->getSettingsFile().setValue ("updateInfoUrl", "http://127.0.0.1:"
                                                                     + juce::String (LoopbackHttpServer::closedPort())
                                                                     + "/downloads/updateinfo.json");
        for (const auto& key : settings.getAllKeys())
            controller->getSettingsFile().setValue (key, settings[key]);
        controller->rebuildKnownPlugins();
        main = std::make_unique<MainComponent> (*controller, ModeList(), &checkerThread, sections);
        main->stopTimer();
        main->setSize (1280, 650);
        main->setVisible (true);
        tick();
        return *main;
    }

    void tick() { main->timerCallback(); }

    /** Delivers what was posted (clicks, text notifications, calls), then a
        tick shows a box that waits for it. */
    void settle()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        tick();
    }

    AdvancedControlComponent& screen() const { return *dynamic_cast<AdvancedControlComponent*> (main->getSection()); }

    PatchManagerComponent& panel() const
    {
        for (auto* child : screen().getChildren())
            if (auto* found = dynamic_cast<PatchManagerComponent*> (child))
                return *found;
        throw std::logic_error ("the Advanced screen has no patch panel");
    }

    /** The page shown in the overlay, or null. */
    template <typename Page>
    Page* overlayPage() const
    {
        return main->getOverlay() != nullptr ? dynamic_cast<Page*> (main->getOverlay()->getEmbeddedComponent())
                                             : nullptr;
    }

    juce::File patchFile (const juce::String& name) const
    {
        return controller->getUserFolder ("Patches").getChildFile (name + ".vpatch");
    }

    /** A patch file with these keys and values, the list rescanned and the
        patch panel refreshed. */
    void writePatch (const juce::String& name, std::initializer_list<std::pair<const char*, juce::String>> keys = {})
    {
        juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<patch>\n");
        for (const auto& [key, value] : keys)
            text << "  <" << key << " value=\"" << value << "\"/>\n";
        ASSERT_TRUE (patchFile (name).replaceWithText (text + "</patch>\n"));
        controller->getPatchList (true);
        if (main != nullptr)
            main->refreshSections();
    }

    /** The title and text of the message box on top, "" when none. */
    juce::String shownBox() const
    {
        const auto* box = main->getMessageBox();
        return box != nullptr ? box->getTitle() + " / " + box->getText() : juce::String();
    }

    /** How often the log holds exactly this line. */
    int countLogLines (const juce::String& line) const
    {
        int n = 0;
        for (const auto& each : logLines())
            n += each == line ? 1 : 0;
        return n;
    }

    UpdateCheckerThread checkerThread { "Corvane" };
    Sections sections;
    std::unique_ptr<MainComponent> main;
};
} // namespace corvane::test
