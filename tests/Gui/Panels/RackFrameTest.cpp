/*
 * Tests the frame components around the rack: the tooltip bar of the help rack, the footer with
 * its update and help state, the top-right CPU display, and the message overlay. SetUp builds a
 * controller past the agreement screen, points update checks at a closed loopback port, and makes
 * a 1000 × 667 main component with no update checker thread. The "help-visited" setting decides
 * whether the bar asks the user to read the help and whether the help button flashes. Painted
 * images are checked through whiteArea, the box around their pure white pixels.
 */
#include "Engine/Platform/ProductIdentity.h"
#include "Gui/MainComponent.h"
#include "Gui/Panels/FooterComponent.h"
#include "Gui/Panels/HelpRackComponent.h"
#include "Gui/Panels/MessageOverlay.h"
#include "Gui/Panels/PreferencesComponent.h"
#include "Gui/Panels/TopRightComponent.h"
#include "Gui/Panels/PanelTest.h"
#include "Gui/RecordingLauncher.h"
#include "Gui/SectionFactory.h"
#include "Support/LoopbackHttpServer.h"

namespace corvane
{
namespace
{
/** The frame's components on the program's main component (1000 x 667, rows
    of 26, gaps of 4) without an update thread. */
class RackFrameTest : public test::PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        buildController();
        controller->acceptEula(); // past the agreement screen
        // The closed loopback port keeps any update check on this machine and makes it fail
        // quickly.
        controller->getSettingsFile().setValue (
            "updateInfoUrl", "http://127.0.0.1:" + juce::String (test::LoopbackHttpServer::closedPort()) + "/");
        // Passing nullptr for the checker thread means no update thread runs in these tests.
        main = std::make_unique<MainComponent> (*controller, ModeList(), nullptr, factory);
        main->setSize (1000, 667);
    }

    void TearDown() override
    {
        main.reset();
        PanelTest::TearDown();
    }

    void setHelpVisited (int value) { controller->getSettingsFile().setValue ("help-visited", value); }

    // Button::triggerClick posts the click, so the message loop runs for 20 ms to deliver it
    // before the test checks the result.
    static void click (juce::Button& button)
    {
        button.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    SectionFactory factory;
    std::unique_ptr<MainComponent> main;
};

/** The bounding box of the pure white pixels. */
juce::Rectangle<int> whiteArea (const juce::Image& image)
{
    // Starts empty; the first white pixel seeds a 1 × 1 rectangle and later ones widen it, so an
    // image without pure white gives an empty result.
    juce::Rectangle<int> area;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == juce::Colours::white)
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
}
} // namespace

TEST_F (RackFrameTest, TooltipBarFollowsTheMouseTheHelpStateAndTheForeground)
{
    juce::Label noTip, oneLine, twoLines;
    oneLine.setTooltip ("Turn to set the gate");
    twoLines.setTooltip ("The first line\nand the second");
    struct Case
    {
        int helpVisited;
        juce::Label* underMouse;
        bool foreground;
        bool showsTip;
    };
    // Across the table, a tip shows only for a hovered component with a non-empty tooltip while in
    // the foreground, whatever the help state.
    for (const auto& c : { Case { 0, nullptr, true, false }, Case { 2, nullptr, true, false },
                           Case { 2, &noTip, true, false }, Case { 2, &oneLine, true, true },
                           Case { 2, &twoLines, true, true }, Case { 2, &oneLine, false, false },
                           Case { 0, &oneLine, true, true }, Case { 2, &twoLines, false, false } })
    {
        SCOPED_TRACE (juce::String (c.helpVisited) + " " + (c.underMouse ? c.underMouse->getTooltip() : "nothing")
                      + (c.foreground ? " in front" : " behind"));
        setHelpVisited (c.helpVisited);
        HelpRackComponent rack (*main, *controller);
        rack.setBounds (0, 0, 500, 36);
        auto& bar = rack.getTooltip();
        // A 13 pixel margin on each side of the 500 pixel rack leaves 474 for the bar.
        EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (13, 0, 474, 36));
        // The info text starts with a newline, so the version sits on its second line.
        EXPECT_EQ (bar.getInfoText(), "\nVersion 1.2.1");
        EXPECT_EQ (bar.getHyperlink().getButtonText(), "vennor.example");
        bar.showTipOf (c.underMouse, c.foreground);
        const auto expectedText = c.showsTip ? c.underMouse->getTooltip() : bar.getInfoText();
        EXPECT_EQ (bar.getTooltipText(), expectedText);
        // The link shows only with no tip shown and the help visited (value 2 or more).
        EXPECT_EQ (bar.getHyperlink().isVisible(), ! c.showsTip && c.helpVisited >= 2);
        // A one-line tip is drawn from y 18; a two-line tip and the info text start at y 4.
        EXPECT_EQ (bar.getTextTop(), c.underMouse == &oneLine && c.showsTip ? 18 : 4);
    }
}

TEST_F (RackFrameTest, TooltipBarAsksToReadTheHelpUntilItWasOpened)
{
    HelpRackComponent rack (*main, *controller);
    rack.setBounds (0, 0, 500, 36);
    auto& bar = rack.getTooltip();
    bar.showTipOf (nullptr, true);

    setHelpVisited (0);
    // With the help not yet visited, the request is painted in pure white, roughly centred and
    // wider than a third of the bar.
    const auto request = whiteArea (paint (bar));
    ASSERT_FALSE (request.isEmpty());
    EXPECT_NEAR (request.getCentreX(), bar.getWidth() / 2, 6);
    EXPECT_NEAR (request.getCentreY(), bar.getHeight() / 2, 3);
    EXPECT_GT (request.getWidth(), bar.getWidth() / 3);

    // Afterwards the info text in its own grey, and nothing pure white.
    setHelpVisited (2);
    EXPECT_TRUE (whiteArea (paint (bar)).isEmpty());

    // A beta build says so on the second line.
    setProductIdentity (20, "Corvane", "1.3.0beta", true, "Standalone");
    EXPECT_EQ (TooltipComponent::makeInfoText(), "Version 1.3.0beta\nThis is a BETA version");
    // Restores the non-beta identity so later tests see the expected version text.
    setProductIdentity (20, "Corvane", "1.2.1", false, "Standalone");
}

TEST_F (RackFrameTest, FooterShowsTheUpdateStateAndTheHelpAndSettingsColumnState)
{
    setHelpVisited (0);
    FooterComponent footer (*main, *controller);
    auto& update = footer.getUpdateButton();
    // The update button stays hidden until some update message has arrived.
    EXPECT_FALSE (update.isVisible());
    EXPECT_TRUE (footer.getHelpButton().isFlashing());
    EXPECT_FALSE (footer.getInterfaceButton().isFlashing());
    EXPECT_EQ (footer.getInterfaceButton().getTooltip(), "Setup your audio-interface, external MIDI-controller and adjust looks.");

    UpdateMessage::List failed;
    failed.add (new UpdateCheckerFailedMessage ("Could not download version file: x"));
    main->handleUpdateMessages (failed);
    // The footer reads the update and help state only on refresh, so it is refreshed after each
    // change.
    footer.refresh();
    EXPECT_TRUE (update.isVisible());
    EXPECT_EQ (update.getButtonText(), "Check for update");
    EXPECT_FALSE (update.isFlashing());
    EXPECT_EQ (update.getTooltip(), "For some reason the automatic update server could not be reached. Click here to "
                                    "manually check for a version newer than 1.2.1.");

    UpdateMessage::List news;
    news.add (new UpdateCheckerNewVersionMessage ("dl.example", "1.3.0", {}));
    main->handleUpdateMessages (news);
    // Once the help is visited and help mode is on, the help button stops flashing and the
    // interface button flashes instead.
    setHelpVisited (2);
    main->setHelpMode (true);
    footer.refresh();
    EXPECT_TRUE (update.isVisible());
    EXPECT_EQ (update.getButtonText(), "Update available!");
    EXPECT_TRUE (update.isFlashing());
    EXPECT_TRUE (update.getTooltip().startsWith ("Good news!"));
    EXPECT_FALSE (footer.getHelpButton().isFlashing());
    EXPECT_TRUE (footer.getInterfaceButton().isFlashing());
    EXPECT_EQ (footer.getInterfaceButton().getTooltip(), "When you are all set, hide the left column for a better screen layout.");
}

TEST_F (RackFrameTest, FooterButtonsSitAtBothEnds)
{
    FooterComponent footer (*main, *controller);
    struct Case
    {
        int width, w, updateWidth;
    };
    // The update button is 1.5 button widths, rounded down: 82 × 1.5 = 123 and 105 × 1.5 = 157.5 →
    // 157.
    for (const auto& c : { Case { 1000, 82, 123 }, Case { 1280, 105, 157 } })
    {
        SCOPED_TRACE (c.width);
        footer.setBounds (0, 0, c.width, 33); // R x 1.3
        EXPECT_EQ (footer.getInterfaceButton().getBounds(), juce::Rectangle<int> (4, 1, c.w, 26));
        EXPECT_EQ (footer.getPreferencesButton().getBounds(), juce::Rectangle<int> (4 + c.w, 1, c.w, 26));
        EXPECT_EQ (footer.getPluginsButton().getBounds(), juce::Rectangle<int> (4 + 2 * c.w, 1, c.w, 26));
        // At width 1000: help x = 1000 − 82 − 4 = 914, and the update button sits just left of it
        // at 914 − 123 = 791.
        const int helpX = c.width - c.w - 4;
        EXPECT_EQ (footer.getHelpButton().getBounds(), juce::Rectangle<int> (helpX, 1, c.w, 26));
        EXPECT_EQ (footer.getUpdateButton().getBounds(), juce::Rectangle<int> (helpX - c.updateWidth, 1, c.updateWidth, 26));
    }
    // Pixel (500, 10) falls between the left and right button groups, so it shows the footer's
    // fill colour.
    EXPECT_EQ (paint (footer).getPixelAt (500, 10), juce::Colour (FooterComponent::fillColour));
}

TEST_F (RackFrameTest, FooterAndLinkClicks)
{
    FooterComponent footer (*main, *controller);
    main->addAndMakeVisible (footer);
    footer.setBounds (0, 0, 1000, 33);
    HelpRackComponent rack (*main, *controller);

    EXPECT_FALSE (main->isHelpMode());
    // The interface button toggles help mode, so two clicks return it to off.
    click (footer.getInterfaceButton());
    EXPECT_TRUE (main->isHelpMode());
    click (footer.getInterfaceButton());
    EXPECT_FALSE (main->isHelpMode());

    click (footer.getPreferencesButton());
    ASSERT_NE (main->getOverlay(), nullptr);
    EXPECT_EQ (main->getOverlay()->getTitle(), "Preferences");
    EXPECT_NE (dynamic_cast<PreferencesComponent*> (main->getOverlay()->getEmbeddedComponent()), nullptr);
    main->closeOverlays();

    setHelpVisited (0);
    click (footer.getHelpButton());
    // Opening the help stores 2, the value at which the tooltip bar and the footer treat the help
    // as visited.
    EXPECT_EQ (controller->getSettingsFile().getIntValue ("help-visited"), 2);
    main->closeHelp();

    test::ScopedRecordingLauncher launcher;
    click (rack.getTooltip().getHyperlink());
    // Waiting for the hyperlink's launch first fixes the order of the two recorded launches.
    launcher.waitForLaunchers (1);
    click (footer.getUpdateButton());
    EXPECT_EQ (launcher.waitForLaunchers (2).joinIntoString ("|"),
               "https://vennor.example/corvane|end|https://vennor.example/download|end");
}

TEST_F (RackFrameTest, TopRightPlacesTheCpuDisplayBelowTheFooterStrip)
{
    TopRightComponent topRight (*main, *controller);
    topRight.setBounds (0, 0, 300, 62);
    EXPECT_TRUE (topRight.isOpaque());
    EXPECT_EQ (topRight.getLabel().getText(), "CPU");
    EXPECT_EQ (topRight.getLabel().getJustificationType(), juce::Justification::centredRight);
    EXPECT_EQ (topRight.getLabel().getBounds(), juce::Rectangle<int> (137, 34, 78, 26));
    // The label ends at 215, and the CPU display starts 10 pixels later and ends 10 pixels before
    // the 300 pixel edge; both are one row high at y 34.
    EXPECT_EQ (topRight.getCpu().getBounds(), juce::Rectangle<int> (225, 34, 65, 26));
    EXPECT_EQ (topRight.getCpu().getCaption(), nullptr);
    EXPECT_EQ (paint (topRight).getPixelAt (5, 5), juce::Colour (TopRightComponent::backgroundColour));
}

TEST_F (RackFrameTest, MessageOverlayCoversItsParentForHalfASecond)
{
    juce::Component screen;
    screen.setSize (400, 300);
    MessageOverlay overlay (*resources);
    screen.addChildComponent (overlay);
    EXPECT_FALSE (overlay.isVisible());
    // Added to the parent, the overlay already covers the parent's bounds, even while hidden.
    EXPECT_EQ (overlay.getBounds(), screen.getLocalBounds());

    overlay.showMessage ("Fat Bass");
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getTimerInterval(), 500);
    screen.setSize (600, 400);
    // The second showMessage takes up the parent's new 600 × 400 size.
    overlay.showMessage ("Slap Bass");
    EXPECT_EQ (overlay.getBounds(), screen.getLocalBounds());
    EXPECT_EQ (overlay.getMessage(), "Slap Bass");

    const auto image = paint (overlay);
    for (const auto point : { juce::Point<int> (3, 3), juce::Point<int> (300, 100), juce::Point<int> (590, 390) })
    {
        const auto pixel = image.getPixelAt (point.x, point.y);
        // Each sampled point is black at alpha 230, so the screen below shows through faintly.
        EXPECT_EQ (pixel.getAlpha(), 230);
        EXPECT_EQ (pixel.getRed() + pixel.getGreen() + pixel.getBlue(), 0);
    }
    const auto text = whiteArea (image);
    ASSERT_FALSE (text.isEmpty());
    EXPECT_NEAR (text.getCentreX(), 300, 3);
    // The text lies within a 50 pixel band centred vertically: y from 175 to 225 on the 400 pixel
    // screen.
    EXPECT_GE (text.getY(), (400 - 50) / 2);
    EXPECT_LE (text.getBottom(), (400 + 50) / 2);

    // A message within the half second restarts it. What a slow machine makes
    // of the two waits is measured: only a restart less than half a second
    // ago must still show.
    const auto firstShown = juce::Time::getMillisecondCounter();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    const auto restarted = juce::Time::getMillisecondCounter();
    overlay.showMessage ("Fretless");
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    // Only checked when less than 480 ms have passed since the restart, so a slow dispatch loop
    // cannot fail the test wrongly.
    if (juce::Time::getMillisecondCounter() - restarted < 480)
    {
        EXPECT_TRUE (overlay.isVisible()) << "shown " << (restarted - firstShown) << " ms before the restart";
    }
    // Calling the timer callback directly ends the display at once: the overlay hides and its
    // timer stops.
    overlay.timerCallback();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (overlay.isTimerRunning());
}
} // namespace corvane
