#pragma once

#include "Gui/GuiControllerTest.h"
#include "Gui/MainComponent.h"
#include "Gui/SectionFactory.h"
#include "Plugins/Browser/PluginBrowser.h"
#include "Plugins/ScreeningList.h"
#include "Support/ScopedGuiForTests.h"

#include <deque>
#include <utility>
#include <vector>

namespace corvane::test
{
/** A mouse event for handlers that only need one to be called. */
inline juce::MouseEvent anyMouseEvent (juce::Component& component)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, juce::Time(), {}, juce::Time(), 2, false);
}

/** Answers every folder request at once with the next queued answer (an
    empty file, that is cancelled, when none is left) and notes the titles. */
class AnsweringChooser : public FolderChooser
{
public:
    void chooseFolder (const juce::String& title, const juce::File&, Callback callback) override
    {
        titles.add (title);
        juce::File answer;
        if (! answers.empty())
        {
            answer = answers.front();
            answers.pop_front();
        }
        callback (answer);
    }

    std::deque<juce::File> answers;
    juce::StringArray titles;
};

/** The real main component, noting the message boxes it is asked for. */
class NotingMainComponent : public MainComponent
{
public:
    using MainComponent::MainComponent;
    void showMessageBox (const juce::String& title, const juce::String& text, int id, DialogListener2* listener) override
    {
        boxes.emplace_back (title, text);
        MainComponent::showMessageBox (title, text, id, listener);
    }
    std::vector<std::pair<juce::String, juce::String>> boxes;
};

/** Makes the plug-in browser with the test's set-up for kind 20. */
class BrowserFactory : public SectionFactory
{
public:
    std::unique_ptr<juce::Component> createSection (int kind, MainComponent& main, TarnwickInterface& controller) override
    {
        if (kind == pluginBrowserKind)
            return std::make_unique<PluginBrowser> (main, controller, setup);
        return SectionFactory::createSection (kind, main, controller);
    }
    PluginBrowser::Setup setup;
};

/** The controller on the fake audio system in a user folder of its own, a real
    main component at 1000 x 667 (rows of 26) and the page opened as the
    footer opens it. The own executable is the built program (never the test
    binary), the default plug-in folders are empty and the scan's pauses are
    short, while its waits for a child's answer keep their length. */
class BrowserFixture : public GuiControllerTest
{
protected:
    void SetUp() override
    {
        GuiControllerTest::SetUp();
        factory.setup.chooser = chooser;
        factory.setup.ownExecutable = program().getFullPathName();
        factory.setup.scannerOptions.defaultFolders = "";
        factory.setup.scannerOptions.childStartPauseMs = 10;
        // A screened plug-in keeps the program's own patience: a healthy child
        // on a busy machine can take seconds to answer, and a short wait would
        // report it as hanging. The handshake gets as long.
        factory.setup.scannerOptions.handshakeLimitMs = 60000;
        factory.setup.scannerOptions.verifyPauseMs = 0;
        factory.setup.scannerOptions.createdPauseMs = 0;
        factory.setup.scannerOptions.alreadyPauseMs = 0;
        factory.setup.scannerOptions.tickMs = 10;
    }

    void TearDown() override
    {
        window.reset();
        GuiControllerTest::TearDown();
    }

    PluginBrowser& open()
    {
        controller->acceptEula(); // past the agreement screen
        window = std::make_unique<NotingMainComponent> (*controller, ModeList(), nullptr, factory);
        window->stopTimer();
        window->setSize (1000, 667);
        window->showPluginBrowser();
        auto* page = dynamic_cast<PluginBrowser*> (window->getSection());
        EXPECT_NE (page, nullptr);
        page->stopTimer(); // the test ticks it
        return *page;
    }

    /** Lets the tree and the table catch up with their asynchronous updates. */
    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    static juce::File program() { return juce::File (CORVANE_PROGRAM_PATH); }
    static juce::File gainFixture() { return juce::File (CORVANE_GAIN_FIXTURE_BUNDLE); }
    static juce::File hangBundle() { return juce::File (CORVANE_SCREENING_BUNDLES).getChildFile ("Hang.vst3"); }

    juce::File pluginsFolder() const { return userFolder().getChildFile ("Plugins64"); }

    static juce::PluginDescription description (const juce::String& name, const juce::String& format, bool instrument,
                                                const juce::String& file, int uid = 1)
    {
        juce::PluginDescription d;
        d.name = name;
        d.pluginFormatName = format;
        d.isInstrument = instrument;
        d.fileOrIdentifier = file;
        d.uniqueId = d.deprecatedUid = uid;
        d.manufacturerName = "Fixture Works";
        return d;
    }

    /** A screened description in "Plugins64", as a scan leaves it. */
    void writeScanned (const juce::PluginDescription& d)
    {
        ASSERT_TRUE (pluginsFolder().createDirectory());
        ASSERT_TRUE (writeDescriptionFile (pluginsFolder(), d));
    }

    /** Names of the rows the table shows. */
    juce::StringArray tableNames (PluginBrowser& p)
    {
        juce::StringArray names;
        auto* model = dynamic_cast<PluginListModel*> (p.getTable().getModel());
        for (int row = 0; model != nullptr && row < model->getNumRows(); ++row)
            names.add (model->getDescription (row)->name);
        return names;
    }

    // Before the base's set-up touches the window system: the page's tests open a window.
    ScopedGuiForTests gui;
    std::shared_ptr<AnsweringChooser> chooser = std::make_shared<AnsweringChooser>();
    BrowserFactory factory;
    std::unique_ptr<NotingMainComponent> window;
};
} // namespace corvane::test
