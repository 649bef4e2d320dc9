/*
 * Tests that the agreement screen replaces whatever section the main window is given until the
 * stored agreed version equals the one accepting stores ("1.2.1"). They also check that accepting,
 * being replaced and quitting each leave the expected "Show EULA" and "Close EULA" log lines. Each
 * test builds the window through the fixture with an agreed version, or none, and optionally its
 * own resource archive. It then calls tick() so the window picks its first section, and reads that
 * section back through shownAgreement(). Layout and drawing are checked against the 1000-pixel
 * width the window starts at, and again after a resize.
 */
#include "Gui/AdvancedSection.h"
#include "Gui/EULAComponent.h"
#include "Gui/GuiTest.h"
#include "Gui/MainWindowFixture.h"
#include "Gui/ScalableSVG.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
class EULAComponentTest : public MainWindowFixture
{
protected:
    // Null whenever the current section is anything other than the agreement screen, so the same
    // helper serves to assert both that the screen is up and that it is gone.
    EULAComponent* shownAgreement() const { return dynamic_cast<EULAComponent*> (main->getSection()); }

    int countLogLines (const juce::String& line) const
    {
        const auto lines = logLines();
        // Counts whole lines that equal the text exactly, so a line only containing "Show EULA"
        // does not count; each showing or closing adds one.
        return (int) std::count (lines.begin(), lines.end(), line);
    }

    /** Turns the mouse wheel one notch down over `point` of `editor`, as the
        window delivers it: to the innermost component there. */
    static void wheelDown (juce::TextEditor& editor, juce::Point<int> point)
    {
        // getComponentAt returns the innermost child under the point, such as the editor's
        // viewport rather than the editor itself, so the wheel reaches the component a real window
        // would pick.
        auto* target = editor.getComponentAt (point);
        ASSERT_NE (target, nullptr);
        // The event position has to be in the target's own coordinates, because the target can sit
        // offset inside the editor.
        const auto at = target->getLocalPoint (&editor, point).toFloat();
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f,
                                      0.0f, 0.0f, target, target, juce::Time(), at, juce::Time(), 0, false);
        // A deltaY of -1 is one notch downward; the reversed, smooth and inertial flags are all
        // off.
        target->mouseWheelMove (event, juce::MouseWheelDetails { 0.0f, -1.0f, false, false, false });
    }
};
} // namespace

TEST_F (EULAComponentTest, AcceptedAgreementIsNeverShown)
{
    // The stored version already matches the one accepting writes, so the Advanced screen comes up
    // at once and later sections pass through unchanged.
    auto& m = build ("1.2.1");
    tick();
    EXPECT_NE (dynamic_cast<AdvancedSection*> (m.getSection()), nullptr);
    EXPECT_TRUE (m.setMainContent (std::make_unique<juce::Component> ("Page"), false));
    EXPECT_EQ (m.getSection()->getName(), "Page");
    EXPECT_EQ (countLogLines ("Show EULA"), 0);
}

TEST_F (EULAComponentTest, EverySectionIsReplacedUntilTheAgreementIsAccepted)
{
    // Runs once with no stored version and once with an older one; both must bring the agreement
    // screen up.
    for (const auto& agreed : { std::optional<juce::String>(), std::optional<juce::String> ("1.2.0") })
    {
        SCOPED_TRACE (agreed.value_or ("absent"));
        auto& m = build (agreed);
        tick();
        ASSERT_NE (shownAgreement(), nullptr);
        EXPECT_EQ (countLogLines ("Show EULA"), 1);
        tick(); // a section is there: nothing new
        EXPECT_EQ (countLogLines ("Show EULA"), 1);

        // SafePointer turns null when the component it watches is deleted, which is how the test
        // sees that the first screen was destroyed by the replacement.
        juce::Component::SafePointer<juce::Component> first (m.getSection());
        EXPECT_TRUE (m.setMainContent (std::make_unique<juce::Component> ("Page"), false));
        ASSERT_NE (shownAgreement(), nullptr);
        EXPECT_EQ (first, nullptr) << "the old screen went, a new one came";
        EXPECT_EQ (countLogLines ("Show EULA"), 2);
        EXPECT_EQ (countLogLines ("Close EULA"), 1);

        // Quitting with the screen up closes it too.
        main.reset();
        // Destroying the window counts as a second close, after the one caused by the replacement.
        EXPECT_EQ (countLogLines ("Close EULA"), 2);
        controller.reset();
        // The controller and its data folder are cleared so that the next pass starts from a fresh
        // state.
        dataHome.getChildFile ("Vennor").deleteRecursively();
    }
}

TEST_F (EULAComponentTest, AcceptingStoresTheVersionAndTheNextTickShowsTheAdvancedScreen)
{
    auto& m = build (std::nullopt);
    tick();
    auto* agreement = shownAgreement();
    ASSERT_NE (agreement, nullptr);
    EXPECT_EQ (agreement->getAcceptButton().getButtonText(), "I Accept the Terms");
    EXPECT_EQ (agreement->getAcceptButton().getTooltip(), "Accept EULA");

    agreement->getAcceptButton().triggerClick();
    // The click takes effect only once the message loop runs, so the section and settings are read
    // after it.
    runMessageLoop();
    // Accepting empties the section instead of showing the next screen; the following tick fills
    // it with the Advanced screen.
    EXPECT_EQ (m.getSection(), nullptr);
    EXPECT_EQ (countLogLines ("Close EULA"), 1);
    EXPECT_EQ (controller->getSettingsFile().getValue ("eula-standalone"), "1.2.1");
    EXPECT_FALSE (controller->isNewVersionStart());
    tick();
    EXPECT_NE (dynamic_cast<AdvancedSection*> (m.getSection()), nullptr);
    EXPECT_EQ (countLogLines ("Show EULA"), 1);

    // On disk with the next settings save.
    ASSERT_TRUE (controller->saveSettings());
    // Reads the saved file, so the stored version has to get past the in-memory settings.
    EXPECT_EQ (settingsOnDisk()["eula-standalone"], "1.2.1");
}

TEST_F (EULAComponentTest, LayoutFollowsTheWidth)
{
    auto& m = build (std::nullopt);
    tick();
    auto* agreement = shownAgreement();
    ASSERT_NE (agreement, nullptr);
    // The bounds below are worked out at this width: logo from 300 to 700 across, text box
    // starting 0.175 x 1000 = 175 down, margins of 20.
    ASSERT_EQ (agreement->getWidth(), 1000);
    const int h = agreement->getHeight();
    ASSERT_NE (agreement->getLogo(), nullptr);
    EXPECT_EQ (agreement->getLogo()->getBounds().getTopLeft(), juce::Point<int> (300, 30));
    EXPECT_EQ (agreement->getLogo()->getWidth(), 400);
    EXPECT_EQ (agreement->getLogo()->getHeight(), 100); // the word mark is four times as wide as high
    // The box spans the width less 20 on each side and leaves 105 pixels below it, which hold the
    // 20-pixel gap and the 25-pixel button with 60 to spare.
    EXPECT_EQ (agreement->getTextBox().getBounds(), juce::Rectangle<int> (20, 175, 960, h - 175 - 105));
    EXPECT_EQ (agreement->getAcceptButton().getBounds(),
               juce::Rectangle<int> (400, agreement->getTextBox().getBottom() + 20, 200, 25));

    m.setSize (1020, 680); // 0.175 x 1020 = 178.5 goes to the even neighbour
    EXPECT_EQ (agreement->getTextBox().getY(), 178);
    // 1020 less the two 20-pixel margins.
    EXPECT_EQ (agreement->getTextBox().getWidth(), 980);

    // The snapshot includes children, so the text box's own background shows inside its area.
    const auto image = agreement->createComponentSnapshot (agreement->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (EULAComponent::backgroundColour));
    const auto boxArea = agreement->getTextBox().getBounds();
    // Sampled inside the box near its lower right corner, where the box's light background is
    // expected.
    EXPECT_EQ (image.getPixelAt (boxArea.getRight() - 30, boxArea.getBottom() - 6), juce::Colour (0xfff5f5f5));
}

TEST_F (EULAComponentTest, TheWholeTextCanBeScrolledTo)
{
    build (std::nullopt);
    tick();
    auto& box = shownAgreement()->getTextBox();
    EXPECT_EQ (box.getText(), getAgreementText());
    EXPECT_TRUE (getAgreementText().startsWith ("Corvane End User License Agreement\n"));
    EXPECT_TRUE (box.isReadOnly());
    EXPECT_EQ (box.getTooltip(), "End User License Agreement");
    EXPECT_FLOAT_EQ (box.getFont().getHeight(), 14.0f);

    const auto text = box.getText();
    // A point near the bottom of the visible box; as long as it maps to an index before the text's
    // final blank line, the end of the text is out of view.
    const juce::Point<int> bottomLeft (30, box.getHeight() - 12);
    EXPECT_LT (box.getTextIndexAt (bottomLeft.x, bottomLeft.y), text.lastIndexOf ("\n\n"))
        << "the text is longer than the box";

    // The scroll bar can be used ...
    juce::ScrollBar* bar = nullptr;
    // The search is recursive because the vertical bar sits inside the editor's viewport rather
    // than directly under the box; the last vertical bar found wins.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            if (auto* b = dynamic_cast<juce::ScrollBar*> (child); b != nullptr && b->isVertical())
                bar = b;
            find (*child);
        }
    };
    find (box);
    ASSERT_NE (bar, nullptr);
    EXPECT_TRUE (bar->isVisible());
    EXPECT_TRUE (bar->isEnabled());

    // ... and the wheel reaches the end of the text.
    for (int i = 0; i < 200; ++i)
        wheelDown (box, box.getLocalBounds().getCentre());
    // After 200 notches the same point lies past the final blank line, so the wheel reaches the
    // last paragraph.
    EXPECT_GT (box.getTextIndexAt (bottomLeft.x, bottomLeft.y), text.lastIndexOf ("\n\n"));
}

TEST_F (EULAComponentTest, AnArchiveWithoutTheLogoLeavesItOut)
{
    // The archive holds only an unrelated SVG, so the logo is not found.
    const auto archive = makeArchive ({ { "other.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>" } });
    UIResources bare (archive.getData(), archive.getSize());
    build (std::nullopt, &bare);
    tick();
    auto* agreement = shownAgreement();
    ASSERT_NE (agreement, nullptr);
    EXPECT_EQ (agreement->getLogo(), nullptr);
    // Without a logo the text box still starts at 175, the same top it has when the logo is drawn.
    EXPECT_EQ (agreement->getTextBox().getY(), 175);
    main.reset(); // before the resources it draws with
}
} // namespace corvane
