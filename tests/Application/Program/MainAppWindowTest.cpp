/*
 * Tests the main application window built over the fixture's controller: its first size and
 * centring, its position saved to settings and restored, aspect-locked resizing with a minimum
 * size, and a close that asks the application to quit. Each test builds the window through open()
 * from the shared controller, resources, mode list and section factory. TearDown destroys the
 * window before the controller and the GUI scope, so the window's settings write reaches a live
 * controller. Every test skips when no X display is present.
 */
#include "Application/ControllerFixture.h"
#include "Application/Program/CorvaneApplication.h"
#include "Application/Program/MainAppWindow.h"
#include "Gui/MainComponent.h"
#include "Gui/SectionFactory.h"
#include "Support/ScopedGuiForTests.h"

namespace corvane
{
namespace
{
/** An application object that only notes a quit request. */
class QuitNotingApplication : public CorvaneApplication
{
public:
    // Only counts the request, so the test process keeps running.
    void systemRequestedQuit() override { ++quitRequests; }
    int quitRequests = 0;
};

class MainAppWindowTest : public test::ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        if (! test::hasDisplay())
            GTEST_SKIP() << "needs an X display (run the suite under Xvfb)";
        gui = std::make_unique<test::ScopedGuiForTests>();
        writeThemeColours (resources);
        // The controller is built only after the display check, so skipped tests never create one.
        controller = std::make_unique<TarnwickInterface> (20, "Corvane", "1.2.1", false, "Standalone", audioSystems(),
                                                          &resources);
    }

    void TearDown() override
    {
        // The window goes first because it holds a reference to the controller.
        window.reset();
        controller.reset();
        gui.reset();
        ControllerFixture::TearDown();
    }

    MainAppWindow& open()
    {
        window = std::make_unique<MainAppWindow> (*controller, resources, modes, nullptr, factory);
        return *window;
    }

    std::unique_ptr<test::ScopedGuiForTests> gui;
    UIResources resources;
    ModeList modes { ModeEntry { 2, "Interface", 0, 2 } };
    SectionFactory factory;
    std::unique_ptr<TarnwickInterface> controller;
    std::unique_ptr<MainAppWindow> window;
};
} // namespace

TEST_F (MainAppWindowTest, FirstStartIsCentredAndTheNextOpensWhereTheLastClosed)
{
    auto& first = open();
    EXPECT_EQ (first.getWidth(), 1000);
    EXPECT_EQ (first.getHeight(), 667);
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // A tolerance of one pixel allows for rounding when the 667-pixel height or the screen area is
    // odd.
    EXPECT_NEAR (first.getBounds().getCentreX(), screen.getCentreX(), 1);
    ASSERT_NE (first.getMainComponent(), nullptr);
    EXPECT_EQ (first.getMainComponent()->getBounds(), juce::Rectangle<int> (0, 0, 1000, 667));
    EXPECT_EQ (first.getMainComponent()->getModeList().size(), 1);
    EXPECT_EQ (first.getName(), "Corvane");

    first.setTopLeftPosition (40, 30);
    // Destroying the window writes its position, and the next open() reads it back.
    window.reset();
    EXPECT_EQ (controller->getSettingsFile().getIntValue ("windowx"), 40);
    EXPECT_EQ (controller->getSettingsFile().getIntValue ("windowy"), 30);
    auto& second = open();
    EXPECT_EQ (second.getPosition(), juce::Point<int> (40, 30));
    EXPECT_EQ (second.getWidth(), 1000);
}

TEST_F (MainAppWindowTest, ResizingKeepsTheAspectAndClosesHelp)
{
    auto& w = open();
    auto* main = w.getMainComponent();
    main->showHelp();
    ASSERT_TRUE (main->isHelpMode());

    auto bounds = juce::Rectangle<int> (w.getX(), w.getY(), 1300, 700);
    // Drags only the right edge; 1300x700 is off the 1.5 aspect, so the constrainer must change
    // the size.
    w.getConstrainer()->setBoundsForComponent (&w, bounds, false, false, false, true);
    EXPECT_NEAR ((double) w.getWidth() / w.getHeight(), 1.5, 0.01);
    EXPECT_FALSE (main->isHelpMode());
    EXPECT_EQ (main->getBounds(), w.getLocalBounds());

    // 100x60 is far below the minimum, which must hold the window at 450x300 or more.
    w.getConstrainer()->setBoundsForComponent (&w, { w.getX(), w.getY(), 100, 60 }, false, false, false, true);
    EXPECT_GE (w.getWidth(), 450);
    EXPECT_GE (w.getHeight(), 300);
}

TEST_F (MainAppWindowTest, CloseButtonAsksTheApplicationToQuit)
{
    // Constructing it makes it the running JUCE application object, which closeButtonPressed
    // reaches.
    QuitNotingApplication application;
    open().closeButtonPressed();
    EXPECT_EQ (application.quitRequests, 1);
}
} // namespace corvane
