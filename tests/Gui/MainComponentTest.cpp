/*
 * Tests MainComponent through MainWindowFixture, with FakeSectionFactory standing in for the
 * section factory so that each test can see which sections and pages were asked for, and whether
 * refused pages were deleted. CountingAdvanced stands in for the advanced screen and counts the
 * refresh, rebuild, footer and update calls the main component makes on it. The tests cover row
 * layout, clamping of hand-edited settings, the first tick installing the advanced screen, the
 * stacking of overlays and message boxes, key handling, sustain, update messages, help mode, the
 * update check, the web openers, screenshots and the shade. ListPickerTest adds a holder component
 * that creates lists over the main component and reads their pickers from the overlay.
 */
#include "Engine/Player/VorlanPlayer.h"
#include "Gui/AdvancedSection.h"
#include "Gui/GuiTest.h"
#include "Gui/MainComponent.h"
#include "Gui/MainWindowFixture.h"
#include "Gui/RecordingLauncher.h"
#include "Gui/SectionFactory.h"
#include "Gui/SelectorComponent.h"
#include "Gui/TWPluginList.h"
#include "Gui/TWPluginListPopulatorHelp.h"
#include "Gui/TWProgramList.h"
#include "Gui/TWSelectionSlider.h"
#include "Engine/Processors/PluginManager.h"
#include "Gui/WebPages.h"
#include "Support/LoopbackHttpServer.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
/** An advanced screen that counts what the main component asks of it. */
class CountingAdvanced : public TWComponent, public AdvancedSection
{
public:
    using TWComponent::TWComponent;
    // The conditional picks which counter to increment: a rebuild counts in rebuilds, a plain
    // refresh in refreshes.
    void refresh (bool rebuild) override { ++(rebuild ? rebuilds : refreshes); }
    void refreshSlot (int) override {}
    void showModuleChooser (int) override {}
    void showMidiLearn() override {}
    void refreshFooter() override { ++footerRefreshes; }
    void layoutTopRight() override {}
    void update() override { ++updates; }
    int refreshes = 0, rebuilds = 0, footerRefreshes = 0, updates = 0;
};

// Records every requested kind in kinds; advancedKind yields a CountingAdvanced named "Advanced",
// and any other kind yields a plain page whose deletion can be observed.
class FakeSectionFactory : public SectionFactory
{
public:
    std::unique_ptr<juce::Component> createSection (int kind, MainComponent& main, TarnwickInterface&) override
    {
        kinds.add (kind);
        if (kind != advancedKind)
            return refusable (kind);
        // Built from the main component's resources through the inherited TWComponent constructor.
        auto section = std::make_unique<CountingAdvanced> (main.getResources());
        section->setName ("Advanced");
        return section;
    }

    std::unique_ptr<juce::Component> createUpdatesPage (const UpdateCheckerNewVersionMessage& message, MainComponent&,
                                                        TarnwickInterface&) override
    {
        ++updatesPages;
        // The name carries the version, for example "Updates 1.3.0", so a test can tell which
        // message opened the page.
        auto page = std::make_unique<juce::Component> ("Updates " + message.version);
        return page;
    }

    std::unique_ptr<juce::Component> createScriptEditor (MainComponent&, TarnwickInterface&) override
    {
        ++scriptEditors;
        return std::make_unique<juce::Component> ("Script Editor");
    }

    /** A page that notes its own deletion. */
    std::unique_ptr<juce::Component> refusable (int kind)
    {
        // Named after its kind, so kind 20 gives "Page 20". Because the SafePointer stored in
        // pages becomes null once the page is deleted, a test can see that a refused page was
        // destroyed.
        auto page = std::make_unique<juce::Component> ("Page " + juce::String (kind));
        pages.add (page.get());
        return page;
    }

    juce::Array<int> kinds;
    // Entries clear themselves when their page is deleted, so getLast() == nullptr means the
    // newest page is gone.
    juce::Array<juce::Component::SafePointer<juce::Component>> pages;
    int updatesPages = 0;
    int scriptEditors = 0;
};

class MainComponentTest : public MainWindowFixture
{
protected:
    /** Past the agreement screen, with the fake factory. */
    MainComponent& build (const juce::StringPairArray& settings = {})
    {
        // The version string "1.2.1" reappears in the version text; every section comes from the
        // fake factory.
        return MainWindowFixture::build (juce::String ("1.2.1"), nullptr, &factory, settings);
    }

    // Sends the key as though it came from the main component itself and returns whether the key
    // was used.
    bool press (int key) { return main->keyPressed (juce::KeyPress (key), main.get()); }

    // Sized 0 x 0 by default, which is the case of a page with no size of its own.
    std::unique_ptr<juce::Component> page (int w = 0, int h = 0)
    {
        auto p = std::make_unique<juce::Component>();
        p->setSize (w, h);
        return p;
    }

    FakeSectionFactory factory;
};

struct Answers : DialogListener2
{
    // Records each (id, other button) answer in the order it arrives.
    void dialogFinished (int id, bool other) override { answers.push_back ({ id, other }); }
    std::vector<std::pair<int, bool>> answers;
};
} // namespace

TEST_F (MainComponentTest, LayoutInRowsOfTheWindowHeight)
{
    auto& m = build();
    // A window 667 high gives 25 rows of 26, and the close button's 52 square is two rows.
    EXPECT_EQ (m.getRowHeight(), 26);
    EXPECT_EQ (m.getNumRows(), 25);
    EXPECT_EQ (m.getRowUnit(), 4);
    EXPECT_EQ (m.getCloseButton().getBounds(), juce::Rectangle<int> (935, 13, 52, 52));
    // Building alone installs no section; the first tick does.
    tick();
    ASSERT_NE (m.getSection(), nullptr);
    // The section spans the full width from y = 4 down to the bottom, since 4 + 663 = 667.
    EXPECT_EQ (m.getSection()->getBounds(), juce::Rectangle<int> (0, 4, 1000, 663));
    EXPECT_EQ (m.getShade().getBounds(), m.getLocalBounds());
    EXPECT_EQ (m.getModeList().size(), 0);
}

TEST_F (MainComponentTest, HandEditedSettingsCannotBreakTheLayoutOrTheColours)
{
    struct Case
    {
        const char* numLines;
        const char* contrast;
        int rowHeight;
        float dim;
    };
    // numlines 0 or -3 falls back to row height 26; 10 gives 66 (667 / 10); 1000 gives 1. The dim
    // amount is 1 minus the contrast, clamped to 0..1, so 2 gives 0, -1 gives 1, and 0.8 gives
    // 0.2.
    for (const auto& c : { Case { "0", "2", 26, 0.0f }, Case { "-3", "-1", 26, 1.0f }, Case { "10", "0.8", 66, 0.2f },
                           Case { "1000", "0.5", 1, 0.5f } })
    {
        SCOPED_TRACE (c.numLines);
        juce::StringPairArray settings;
        settings.set ("numlines", c.numLines);
        settings.set ("contrast", c.contrast);
        auto& m = build (settings);
        EXPECT_EQ (m.getRowHeight(), c.rowHeight);
        EXPECT_NEAR (resources->dimAmount, c.dim, 1e-6f);
        // Destroys the main component and then the controller, so the next pass builds both
        // afresh.
        main.reset();
        controller.reset();
    }
}

TEST_F (MainComponentTest, FirstTickInstallsTheAdvancedScreenUnlessABoxIsUp)
{
    auto& m = build();
    // A confirm box that is open at the first tick holds off installing the section.
    ASSERT_TRUE (m.showConfirmBox ("Sure?", "", 1, nullptr));
    tick();
    EXPECT_EQ (m.getSection(), nullptr);
    m.closeOverlays();
    tick();
    ASSERT_NE (dynamic_cast<CountingAdvanced*> (m.getSection()), nullptr);
    EXPECT_EQ (m.getSection()->getName(), "Advanced");
    tick();
    // The installing tick and the tick after it each call update once, giving 2.
    EXPECT_EQ (dynamic_cast<CountingAdvanced*> (m.getSection())->updates, 2);

    // Refused pages are deleted: a box in the way, help shown, or no page at all.
    ASSERT_TRUE (m.showInOverlay ("Page", page (300, 200), "Close", true, 1.0f, juce::Colours::grey));
    // With an overlay open the page is refused and deleted at once, which nulls its SafePointer.
    EXPECT_FALSE (m.setMainContent (factory.refusable (20), false));
    EXPECT_EQ (factory.pages.getLast(), nullptr);
    // A null page is refused even when the second argument asks to close overlays first.
    EXPECT_FALSE (m.setMainContent (nullptr, true));
    // The second argument true closes the open overlay first, so the page is accepted.
    EXPECT_TRUE (m.setMainContent (factory.refusable (21), true)); // closing first clears the way
    EXPECT_EQ (m.getSection()->getName(), "Page 21");
    EXPECT_FALSE (m.isOverlayOpen());
    m.showPluginBrowser(); // a page this build cannot make yet
    // The fake factory names pages by kind, so "Page 20" shows that the plugin browser asked for
    // kind 20.
    EXPECT_EQ (m.getSection()->getName(), "Page 20");
}

TEST_F (MainComponentTest, OverlaysAndBoxesCloseOneLevelAtATime)
{
    auto& m = build();
    tick();
    // 12 names without a size of their own: half the width, scale 12 / 7.
    ASSERT_TRUE (m.showInOverlay ("Instruments", page(), "Close", true, 12.0f / 7.0f, juce::Colour (0xff3c3c3c)));
    // A 500 wide box at x 250, with height 388 centred in 667, giving y = (667 - 388) / 2 = 139.
    EXPECT_EQ (m.getOverlay()->getBounds(), juce::Rectangle<int> (250, (667 - 388) / 2, 500, 388));
    // A second overlay is refused while one is already open.
    EXPECT_FALSE (m.showInOverlay ("Second", page (10, 10), "Close", true, 1.0f, juce::Colours::grey));
    EXPECT_TRUE (m.getShade().isVisible());

    m.showMessageBox ("First", "one", 1, nullptr);
    m.showMessageBox ("Error", "two", 2, nullptr); // replaces the one still pending
    // A message box is only pending until the next tick shows it.
    EXPECT_EQ (m.getMessageBox(), nullptr);
    tick();
    ASSERT_NE (m.getMessageBox(), nullptr);
    EXPECT_EQ (m.getMessageBox()->getTitle(), "Error");
    // The box is 666 wide and centred, so x = (1000 - 666) / 2 = 167.
    EXPECT_EQ (m.getMessageBox()->getPosition(), juce::Point<int> ((1000 - 666) / 2, (667 - m.getMessageBox()->getHeight()) / 2));
    // While a plain message box is up, a click on the shade closes it.
    EXPECT_TRUE (m.getShade().clicksClose);

    m.setMessageBoxCloseVisible (false); // acts on the box shown on top
    EXPECT_FALSE (m.getMessageBox()->getFirstButton()->isVisible());
    EXPECT_TRUE (m.getOverlay()->getFirstButton()->isVisible());

    // Each close removes only the top level: first the message box, while the shade stays visible
    // and below the overlay in child order.
    m.closeOverlays();
    EXPECT_EQ (m.getMessageBox(), nullptr);
    ASSERT_NE (m.getOverlay(), nullptr);
    EXPECT_TRUE (m.getShade().isVisible());
    EXPECT_LT (m.getIndexOfChildComponent (&m.getShade()), m.getIndexOfChildComponent (m.getOverlay()));
    // The second close removes the overlay and hides the shade.
    m.closeOverlays();
    EXPECT_FALSE (m.isOverlayOpen());
    EXPECT_FALSE (m.getShade().isVisible());
}

TEST_F (MainComponentTest, ConfirmBoxStaysAgainstEscapeAndShadeClicks)
{
    auto& m = build();
    Answers listener;
    // A confirm box with an empty title is refused, and so is a second box while one is already
    // up.
    EXPECT_FALSE (m.showConfirmBox ("", "", 3, &listener));
    ASSERT_TRUE (m.showConfirmBox ("Delete?", "The patch goes.", 3, &listener));
    EXPECT_FALSE (m.showConfirmBox ("Again?", "", 4, &listener));
    EXPECT_FALSE (m.getShade().clicksClose);

    // Escape is not used and leaves the confirm box open; the shade click below does not close it
    // either.
    EXPECT_FALSE (press (juce::KeyPress::escapeKey));
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &m.getShade(), &m.getShade(), juce::Time(), {}, juce::Time(), 1, false);
    m.getShade().mouseDown (click);
    ASSERT_NE (m.getMessageBox(), nullptr);

    // The second button reports other = true, and the callback runs asynchronously, hence the
    // short dispatch loop.
    m.getMessageBox()->getSecondButton()->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_EQ (listener.answers.size(), 1u);
    EXPECT_EQ (listener.answers[0], std::make_pair (3, true));
    EXPECT_FALSE (m.isOverlayOpen());
}

// A listener that calls closeOverlays from inside dialogFinished removes nothing beyond its own
// box, so the overlay underneath survives.
TEST_F (MainComponentTest, AListenerClosingItsOwnBoxLeavesTheOverlayOpen)
{
    struct Closer : DialogListener2
    {
        MainComponent* main = nullptr;
        void dialogFinished (int, bool) override { main->closeOverlays(); }
    } closer;
    auto& m = build();
    closer.main = &m;
    ASSERT_TRUE (m.showInOverlay ("Page", page (400, 300), "Close", true, 1.0f, juce::Colours::grey));
    ASSERT_TRUE (m.showConfirmBox ("Sure?", "x", 5, &closer));
    m.getMessageBox()->getFirstButton()->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (m.getMessageBox(), nullptr);
    EXPECT_NE (m.getOverlay(), nullptr);
}

TEST_F (MainComponentTest, Keys)
{
    auto& m = build();
    tick();
    struct Case
    {
        int key;
        bool used;
        int detailAfter;
    };
    // Starting at detail 5: right moves to 6 and left back to 5; return is used but moves nothing;
    // 'a' and escape are not used.
    for (const auto& c : { Case { juce::KeyPress::rightKey, true, 6 }, Case { juce::KeyPress::leftKey, true, 5 },
                           Case { juce::KeyPress::returnKey, true, 5 }, Case { 'a', false, 5 },
                           Case { juce::KeyPress::escapeKey, false, 5 } })
    {
        EXPECT_EQ (press (c.key), c.used) << c.key;
        EXPECT_EQ (m.getCurrentModuleDetail(), c.detailAfter) << c.key;
    }
    m.showModuleDetails (13);
    // At 13 right is still used but the detail stays at 13, and at 0 left stays at 0.
    EXPECT_TRUE (press (juce::KeyPress::rightKey));
    EXPECT_EQ (m.getCurrentModuleDetail(), 13);
    m.showModuleDetails (0);
    EXPECT_TRUE (press (juce::KeyPress::leftKey));
    EXPECT_EQ (m.getCurrentModuleDetail(), 0);
    // Right with shift is not used.
    EXPECT_FALSE (m.keyPressed (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0), &m));

    // Escape over a message box on an overlay closes the box only, and is not used.
    ASSERT_TRUE (m.showInOverlay ("Page", page (400, 300), "Close", true, 1.0f, juce::Colours::grey));
    m.showMessageBox ("Error", "x", 0, nullptr);
    tick();
    EXPECT_FALSE (press (juce::KeyPress::escapeKey));
    EXPECT_EQ (m.getMessageBox(), nullptr);
    EXPECT_NE (m.getOverlay(), nullptr);
    EXPECT_FALSE (press (juce::KeyPress::escapeKey));
    EXPECT_FALSE (m.isOverlayOpen());
}

TEST_F (MainComponentTest, SpaceTogglesTheSustainPedal)
{
    build();
    // Activating the application, opening the "Synth A" output and starting the engine let a
    // rendered block send MIDI.
    controller->applicationActivated();
    ASSERT_TRUE (controller->openMidiOutput ("Synth A"));
    controller->getEngine()->play();
    juce::StringArray sustain;
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE (press (juce::KeyPress::spaceKey));
        // The log is cleared before each 256-sample block, so each pass collects only that press's
        // messages.
        portLog.sent.clear();
        deviceType->lastCreated->runBlock (256);
        for (const auto& sent : portLog.sent)
            if (sent.contains ("Hold Pedal"))
                sustain.add (sent);
    }
    // The first press sends controller 64 at 127 on channel 1 and the second sends it at 0.
    EXPECT_EQ (sustain, juce::StringArray ("Synth A:" + juce::MidiMessage::controllerEvent (1, 64, 127).getDescription(),
                                           "Synth A:" + juce::MidiMessage::controllerEvent (1, 64, 0).getDescription()));
}

TEST_F (MainComponentTest, UpdateMessages)
{
    auto& m = build();
    tick();
    auto* advanced = dynamic_cast<CountingAdvanced*> (m.getSection());
    ASSERT_NE (advanced, nullptr);

    UpdateMessage::List messages;
    messages.add (new UpdateCheckerBlacklistMessage ("sfz:old"));
    messages.add (new UpdateCheckerFailedMessage ("x"));
    messages.add (new UpdateCheckerSampleBankMessage ("s", "Sound Bank", "sfz", "1", "a.zip", "c"));
    messages.add (new UpdateCheckerSampleBankMessage ("s", "Other", "sfz", "1", "b.zip", "c"));
    messages.add (new UpdateCheckerLatestMessage());
    // The blacklist is stored in the "instruments" setting, and the failure is both flagged and
    // logged; the footer is refreshed twice for this batch.
    m.handleUpdateMessages (messages);
    EXPECT_EQ (controller->getSettingsFile().getValue ("instruments"), "sfz:old");
    EXPECT_TRUE (m.hasUpdateCheckFailed());
    EXPECT_TRUE (logLines().contains ("UpdateChecker Error: x"));
    EXPECT_EQ (advanced->footerRefreshes, 2);
    // Without a user request no box is pending.
    EXPECT_EQ (m.getPendingMessageBox(), nullptr); // nobody asked

    // Lookup ignores case, surrounding blanks and the bracketed type suffix; an empty name returns
    // the first bank, a.zip, and an unknown name returns null.
    EXPECT_EQ (m.findSampleBankUpdate ("Sound Bank (SFZ)")->download, "a.zip");
    EXPECT_EQ (m.findSampleBankUpdate ("  sound bank ")->download, "a.zip");
    EXPECT_EQ (m.findSampleBankUpdate ("")->download, "a.zip");
    EXPECT_EQ (m.findSampleBankUpdate ("other (sfz)")->download, "b.zip");
    EXPECT_EQ (m.findSampleBankUpdate ("Missing"), nullptr);

    // A check the user asked for answers with a box.
    for (auto* answer : { (UpdateMessage*) new UpdateCheckerFailedMessage ("y"), (UpdateMessage*) new UpdateCheckerLatestMessage() })
    {
        // Set again before each answer, so each answer is handled as the reply to a user request.
        m.getUpdateChecker().userRequested = true;
        UpdateMessage::List one;
        one.add (answer);
        m.handleUpdateMessages (one);
        tick();
        ASSERT_NE (m.getMessageBox(), nullptr);
        EXPECT_EQ (m.getMessageBox()->getTitle(), dynamic_cast<UpdateCheckerLatestMessage*> (answer) != nullptr
                                                      ? "Latest version" : "No Internet Access");
        m.closeOverlays();
    }

    // The updates page opens once, and only once recognition runs.
    UpdateMessage::List news;
    news.add (new UpdateCheckerNewVersionMessage ("s", "1.3.0", {}));
    m.handleUpdateMessages (news);
    tick();
    // A new-version message alone opens no page; after setRecognitionMode(20), two ticks open the
    // updates page exactly once.
    EXPECT_EQ (factory.updatesPages, 0);
    controller->getPlayer()->setRecognitionMode (20);
    tick();
    tick();
    EXPECT_EQ (factory.updatesPages, 1);
    EXPECT_EQ (m.getSection()->getName(), "Updates 1.3.0");
}

TEST_F (MainComponentTest, HelpLoadsTheDefaultPatchAndShowsTheCloseButton)
{
    auto& m = build();
    tick();
    m.showHelp();
    EXPECT_TRUE (m.isHelpMode());
    EXPECT_TRUE (m.getCloseButton().isVisible());
    // Help loads one patch with an empty name, and sets help-visited to 2.
    EXPECT_EQ (controller->loaded, juce::StringArray (juce::String()));
    EXPECT_EQ (controller->getSettingsFile().getIntValue ("help-visited"), 2);
    m.getCloseButton().triggerClick();
    // The close button acts asynchronously, so the loop runs before help mode is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (m.isHelpMode());
    EXPECT_FALSE (m.getCloseButton().isVisible());

    m.loadDefaultPatch (false);
    // A direct loadDefaultPatch adds a second load.
    EXPECT_EQ (controller->loaded.size(), 2);
}

TEST_F (MainComponentTest, ModuleDetailsFollowThePluginVisibility)
{
    for (int visibility : { 1, 2 })
    {
        juce::StringPairArray settings;
        settings.set ("pluginvisibility", juce::String (visibility));
        auto& m = build (settings);
        m.showModuleDetails (7);
        m.showModuleDetails (9);
        // With visibility 1 the flag for 7 stays false while with 2 it is set; 9 is set either
        // way.
        EXPECT_EQ (m.getModuleDetailFlag (7), visibility == 2);
        EXPECT_TRUE (m.getModuleDetailFlag (9));
        main.reset();
        controller.reset();
    }
}

TEST_F (MainComponentTest, TheFirstTickChecksForUpdatesAtTheAddressSetting)
{
    // With no settings file, the default update address is used.
    EXPECT_EQ (getUpdateInfoAddress (nullptr), "http://vennor.example/downloads/updateinfo.json");
    // The loopback server answers a single request with JSON naming a download server and a
    // product version.
    test::LoopbackHttpServer server ({ { 200, R"({"server":"dl.example","products":[{"name":"Corvane","version":"1.3.0"}]})" } });
    juce::StringPairArray settings;
    settings.set ("updateInfoUrl", server.address ("/info.json"));
    auto& m = build (settings);
    // The chosen update URL is logged at build time.
    EXPECT_TRUE (controller->getLogFile().loadFileAsString().contains ("Update URL: " + server.address ("/info.json")));

    tick();
    tick();
    // Two ticks start the checker thread; the loop waits up to 500 x 10 ms, that is 5 s, for it to
    // finish.
    for (int i = 0; i < 500 && ! checkerThread.isDone(); ++i)
        juce::Thread::sleep (10);
    ASSERT_TRUE (checkerThread.isDone());
    // The timer callback picks up the finished result on the message thread, making the
    // new-version message findable.
    m.getUpdateChecker().timerCallback();
    EXPECT_EQ (server.getNumRequests(), 1);
    ASSERT_NE (m.findNewVersionMessage(), nullptr);
    EXPECT_EQ (m.findNewVersionMessage()->server, "dl.example");
}

TEST_F (MainComponentTest, VersionTextAndTheOpenersAddresses)
{
    auto& m = build();
    tick();
    // The version text joins its parts with '+'.
    EXPECT_EQ (m.getVersionText(), "Corvane+Standalone+1.2.1+64-bit+Advanced+Linux");

    ScopedRecordingLauncher launcher;
    // Each opener launches one address, and showUpdatesPage(false) returns false when no new
    // version is known yet still launches the download page, so three launches are recorded in
    // order.
    EXPECT_TRUE (openProductHomePage());
    launcher.waitForLaunchers (1);
    EXPECT_TRUE (openPluginsPage());
    launcher.waitForLaunchers (2);
    EXPECT_FALSE (m.showUpdatesPage (false)); // no new version known: the download page
    const auto lines = launcher.waitForLaunchers (3);
    EXPECT_EQ (lines.joinIntoString ("|"), "https://vennor.example/corvane|end|https://vennor.example/plugins|end|"
                                           "https://vennor.example/download|end");
    EXPECT_EQ (getWebsiteName(), "vennor.example");
}

TEST_F (MainComponentTest, ScreenshotIsWrittenToTheUserFolderThenOpened)
{
    auto& m = build();
    tick();
    ScopedRecordingLauncher launcher;
    // The screenshot goes to Temp/screenshot.png in the user folder and is then launched; its
    // width equals the 1000 window width.
    ASSERT_TRUE (m.saveScreenshot());
    const auto file = userFolder().getChildFile ("Temp/screenshot.png");
    EXPECT_EQ (launcher.waitForLaunchers (1), juce::StringArray (file.getFullPathName(), juce::String ("end")));
    const auto image = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1000);
    EXPECT_EQ (image.getPixelAt (500, 1), juce::Colour (0xff202020));

    // A file in the way of the folder: nothing opens, the failure is logged.
    userFolder().getChildFile ("Temp").deleteRecursively();
    // A plain file named Temp blocks creating the folder, so saving fails and is logged.
    userFolder().getChildFile ("Temp").replaceWithText ("x");
    EXPECT_FALSE (m.saveScreenshot());
    EXPECT_TRUE (logLines().contains ("Could not save screenshot: " + file.getFullPathName()));
    // No new launch happens, so the log still holds the two lines from before.
    EXPECT_EQ (launcher.waitForLaunchers (1).size(), 2);
}

TEST_F (MainComponentTest, ShadeDarkensWhiteToGrey)
{
    // Painting the shade over white gives about 0x66 in each channel, within 1.
    auto& shade = build().getShade();
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    image.clear (image.getBounds(), juce::Colours::white);
    juce::Graphics g (image);
    shade.setSize (10, 10);
    shade.paint (g);
    const auto grey = image.getPixelAt (5, 5);
    EXPECT_NEAR (grey.getRed(), 0x66, 1);
    EXPECT_NEAR (grey.getGreen(), 0x66, 1);
    EXPECT_NEAR (grey.getBlue(), 0x66, 1);
}

//==============================================================================
namespace
{
/** Lists over the main component, as the panels of the advanced screen make them. */
class ListPickerTest : public MainComponentTest
{
protected:
    // Builds the main component, ticks once so the advanced section is installed, makes the holder
    // that creates lists, and rebuilds the known plugins so that slot lists have modules to offer.
    MainComponent& buildWithSection()
    {
        auto& m = build();
        tick();
        holder = std::make_unique<TWComponent> (resources.get());
        controller->rebuildKnownPlugins();
        return m;
    }

    // Lists go before their holder, and both go before the base teardown destroys the main
    // component.
    void TearDown() override
    {
        lists.clear();
        holder.reset();
        MainComponentTest::TearDown();
    }

    TWList& plainList (int numItems)
    {
        // Adds items "Item 1" through "Item n" with ids 1 through n, and keeps the list alive in
        // lists.
        auto list = holder->addList (*main, nullptr, "Pick", false, false, {});
        for (int i = 0; i < numItems; ++i)
            list->addItem ("Item " + juce::String (i + 1), i + 1);
        lists.push_back (std::move (list));
        return *lists.back();
    }

    TWPluginList& slotList (int slot)
    {
        // refreshItems fills the list from the known plugins for that slot.
        auto list = holder->addSlotPluginList (*main, *controller, "Modules", slot, nullptr, nullptr, true, false, {});
        list->refreshItems();
        auto& result = *list;
        lists.push_back (std::move (list));
        return result;
    }

    TWSelectionSlider* picker() const
    {
        // The picker is the overlay's embedded component; this returns null when no overlay is
        // open or when the overlay holds something else.
        return main->getOverlay() != nullptr ? dynamic_cast<TWSelectionSlider*> (main->getOverlay()->getEmbeddedComponent())
                                             : nullptr;
    }

    // Assumes the installed section is the CountingAdvanced made by the fake factory.
    CountingAdvanced& advanced() const { return *dynamic_cast<CountingAdvanced*> (main->getSection()); }

    std::unique_ptr<TWComponent> holder;
    std::vector<std::unique_ptr<TWList>> lists;
};
} // namespace

TEST_F (ListPickerTest, PickerSizeFollowsTheNumberOfItems)
{
    buildWithSection();
    // Row 26, g = 4: height int ((24 + 156) x scale + 78 + 2) in a box half the width.
    const std::pair<int, int> cases[] = { { 1, 260 }, { 7, 260 }, { 8, 285 }, { 12, 388 }, { 14, 440 }, { 21, 440 }, { 30, 440 } };
    for (const auto& [numItems, height] : cases)
    {
        auto& list = plainList (numItems);
        list.openPicker();
        ASSERT_NE (picker(), nullptr) << numItems;
        EXPECT_EQ (main->getOverlay()->getBounds(), juce::Rectangle<int> (250, (667 - height) / 2, 500, height)) << numItems;
        EXPECT_EQ (main->getOverlay()->getTitle(), "Pick");
        EXPECT_EQ (picker()->getSelector().getAllItems().size(), numItems);
        EXPECT_TRUE (main->getShade().isVisible());
        EXPECT_TRUE (main->getShade().clicksClose);
        main->closeOverlays();
    }
}

TEST_F (ListPickerTest, PickerStartsOnTheListsSelectionInTheRightColour)
{
    buildWithSection();
    auto& list = plainList (12);
    // The picker opens on the list's selection; -1 means no highlight, and the picker's wholeNames
    // follows the list's setting.
    list.setSelectedIndex (4, false);
    list.openPicker();
    EXPECT_EQ (picker()->getSelector().getSelectedIndex(), 4);
    main->closeOverlays();

    list.setSelectedIndex (-1, false);
    list.openPicker();
    EXPECT_EQ (picker()->getSelector().getSelectedIndex(), -1);
    EXPECT_FALSE (picker()->getSelector().wholeNames);
    main->closeOverlays();

    list.setShowsWholeNames (true);
    list.openPicker();
    EXPECT_TRUE (picker()->getSelector().wholeNames) << "the picker draws the names as the box does";
    main->closeOverlays();

    // A program list's box shows the current program, not an item: no highlight.
    ASSERT_EQ (controller->loadModule (8, "Tube Amp", {}), "");
    auto programs = std::make_unique<TWProgramList> (*main, controller->getSlot (8));
    // A program list's picker highlights nothing even when index 1 is selected.
    programs->setSelectedIndex (1, false);
    programs->openPicker();
    ASSERT_NE (picker(), nullptr);
    EXPECT_EQ (picker()->getSelector().getSelectedIndex(), -1);
    main->closeOverlays();
}

TEST_F (ListPickerTest, FirstClickOnAnotherSlotsFilledListShowsItsDetails)
{
    auto& m = buildWithSection();
    // Details start on slot 5.
    ASSERT_EQ (m.getCurrentModuleDetail(), 5);
    ASSERT_EQ (controller->loadModule (8, "Tube Amp", {}), "");
    auto& amp = slotList (8);
    // On a filled slot other than the current detail, the first click only moves the details to
    // slot 8 and sets its flag; the second opens the picker on the loaded module.
    amp.openPicker();
    EXPECT_EQ (picker(), nullptr) << "no picker on the first click";
    EXPECT_EQ (m.getCurrentModuleDetail(), 8);
    EXPECT_TRUE (m.getModuleDetailFlag (8));

    amp.openPicker();
    ASSERT_NE (picker(), nullptr);
    EXPECT_EQ (picker()->getSelector().getAllItems()[picker()->getSelector().getSelectedIndex()], "Tube Amp");
    main->closeOverlays();

    // An empty slot's list opens at once, in the slot's colour, and shows that slot's details.
    auto& effect = slotList (9);
    // An empty slot opens its picker at once, with "None" at index 0 selected, and module lists
    // come with a search editor.
    effect.openPicker();
    ASSERT_NE (picker(), nullptr);
    EXPECT_EQ (m.getCurrentModuleDetail(), 9);
    EXPECT_EQ (picker()->getSelector().getSelectedIndex(), 0) << "None";
    EXPECT_TRUE (picker()->getSearchEditor() != nullptr) << "module lists search";
}

TEST_F (ListPickerTest, APickThroughThePickerUpdatesTheDetailsAndCloses)
{
    auto& m = buildWithSection();
    auto& effect = slotList (9);
    m.showModuleDetails (9);
    effect.openPicker();
    ASSERT_NE (picker(), nullptr);
    const int chorus = picker()->getSelector().getAllItems().indexOf ("Chorus");
    ASSERT_GT (chorus, 0);
    // A pick with notification loads the module, closes the overlay and shade, sets the slot's
    // detail flag and rebuilds the advanced screen once.
    picker()->getSelector().setSelectedIndex (chorus, true);
    EXPECT_EQ (controller->getSlot (9).getProcessorDisplayName(), "Chorus");
    EXPECT_EQ (m.getOverlay(), nullptr);
    EXPECT_FALSE (m.getShade().isVisible());
    EXPECT_TRUE (m.getModuleDetailFlag (9));
    EXPECT_EQ (advanced().rebuilds, 1);

    // "None" clears the slot's detail flag.
    effect.openPicker();
    // Index 0 unloads the slot, clears its flag and rebuilds once more.
    picker()->getSelector().setSelectedIndex (0, true);
    EXPECT_EQ (controller->getSlot (9).getProcessorDisplayName(), "");
    EXPECT_FALSE (m.getModuleDetailFlag (9));
    EXPECT_EQ (advanced().rebuilds, 2);
}

TEST_F (ListPickerTest, PickInAPlainListOnlyCloses)
{
    auto& m = buildWithSection();
    auto& list = plainList (3);
    list.openPicker();
    auto* grid = &picker()->getSelector();
    // Two downs then return leave index 1, which shows that the grid starts with no selection; a
    // plain list's pick only closes the picker, with no rebuild.
    grid->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    grid->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    grid->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (list.getSelectedIndex(), 1);
    EXPECT_EQ (m.getOverlay(), nullptr);
    EXPECT_EQ (advanced().rebuilds, 0);
}

TEST_F (ListPickerTest, CustomMidiEffectsEmptiesTheMidiMachinesAndOpensTheScriptEditor)
{
    auto& m = buildWithSection();
    // Slots 0 to 3 are filled so that the script-editor pick has modules to clear, and slot 5
    // holds an instrument.
    for (int slot = 0; slot < 4; ++slot)
        ASSERT_EQ (controller->loadModule (slot, "Sustain", {}), "");
    ASSERT_EQ (controller->loadModule (5, "MDA Piano", {}), "");

    // In the instrument list the second item is an ordinary pick: it opens the page about more modules.
    ScopedRecordingLauncher launcher;
    auto& instrument = slotList (5);
    m.showModuleDetails (5);
    instrument.openPicker();
    // In the instrument list, item 1 launches the page about more modules, leaves every slot as it
    // was, and still rebuilds once.
    picker()->getSelector().setSelectedIndex (1, true);
    EXPECT_EQ (launcher.waitForLaunchers (1), juce::StringArray ("https://vennor.example/plugins", "end"));
    EXPECT_EQ (factory.scriptEditors, 0);
    EXPECT_EQ (controller->getSlot (0).getProcessorDisplayName(), "Sustain");
    EXPECT_EQ (controller->getSlot (5).getProcessorDisplayName(), "MDA Piano") << "the help item keeps the instrument";
    EXPECT_EQ (advanced().rebuilds, 1);

    auto& third = slotList (2);
    m.showModuleDetails (2);
    third.openPicker();
    ASSERT_NE (picker(), nullptr);
    // In slot 2's list, item 1 empties slots 0 to 3, leaves slot 5, closes the overlay and makes
    // the script editor the section.
    picker()->getSelector().setSelectedIndex (1, true);
    EXPECT_EQ (factory.scriptEditors, 1);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ (controller->getSlot (slot).getProcessorDisplayName(), "") << slot;
    EXPECT_EQ (controller->getSlot (5).getProcessorDisplayName(), "MDA Piano");
    EXPECT_EQ (m.getOverlay(), nullptr);
    ASSERT_NE (m.getSection(), nullptr);
    EXPECT_EQ (m.getSection()->getName(), "Script Editor");
}
} // namespace corvane
