/*
 * Tests the help overlay through a main window fixture. startHelp installs a TestSection as main
 * content and starts help; the section's createHelpComponent builds the page list from its
 * pageIds. click triggers a button and runs the message loop so the posted action happens. The
 * tests cover the page label and buttons, paging by click and arrow key, and Escape reaching the
 * main component. They also cover the dimming overlay with a hole over the explained widget,
 * free-standing pages centred over a full overlay, each edition's page text, and where
 * placePageText puts the text box around a rectangle.
 */
#include "Gui/ComponentOverlayComponent.h"
#include "Gui/CustomHelpComponent.h"
#include "Gui/HelpComponent.h"
#include "Gui/HelpTextComponent.h"
#include "Gui/MainWindowFixture.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
/** A section with a knob at the left, a button at the far right and a
    component without area; its tour lists what `pageIds` names, each widget
    page registered with `addHelpPage`, the others by id only. */
class TestSection : public TWComponent
{
public:
    explicit TestSection (UIResources* r) : TWComponent (r)
    {
        addAndMakeVisible (knob);
        addAndMakeVisible (panic);
        addAndMakeVisible (empty);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }

    void resized() override
    {
        knob.setBounds (100, 200, 80, 80);
        // The panic button sits 10 pixels in from the right edge. `empty` has no area at (500,
        // 300), which lets id 19 test a widget with nothing to show.
        panic.setBounds (getWidth() - 90, 300, 80, 30);
        empty.setBounds (500, 300, 0, 0);
    }

    HelpComponent* createHelpComponent (int firstPage) override
    {
        HelpPageList pages;
        // Ids 31, 55 and 19 are registered with their widget through addHelpPage; any other id is
        // added bare. The help width is two thirds of the section's width.
        for (int id : pageIds)
        {
            if (id == 31)
                addHelpPage (id, pages, &knob);
            else if (id == 55)
                addHelpPage (id, pages, &panic);
            else if (id == 19)
                addHelpPage (id, pages, &empty);
            else
                pages.add (id);
        }
        return TWComponent::createHelpComponent ("Corvane, Test, Interactive Help Pages", (2 * getWidth()) / 3, pages,
                                                 firstPage, 3);
    }

    juce::Array<int> pageIds { 1, 31, 55 };
    juce::Slider knob;
    juce::TextButton panic { "Panic" };
    juce::Component empty;
};

class HelpComponentTest : public MainWindowFixture
{
protected:
    /** The main component with the test section, help started on its first page. */
    HelpComponent& startHelp (juce::Array<int> pageIds = { 1, 31, 55 })
    {
        auto& m = build();
        auto owned = std::make_unique<TestSection> (resources.get());
        section = owned.get();
        section->pageIds = pageIds;
        EXPECT_TRUE (m.setMainContent (std::move (owned), false));
        m.showHelp();
        // If help is not a HelpComponent the EXPECT fails, though the dereference on the next line
        // still follows.
        auto* help = dynamic_cast<HelpComponent*> (m.getHelpOverlay());
        EXPECT_NE (help, nullptr);
        return *help;
    }

    static void click (juce::Button* button)
    {
        // triggerClick only posts the click, so the loop must run before the test reads the page
        // index.
        button->triggerClick();
        runMessageLoop();
    }

    TestSection* section = nullptr;
};
} // namespace

TEST_F (HelpComponentTest, PagesAndTheirButtons)
{
    auto& help = startHelp();
    EXPECT_EQ (help.getName(), "Help");
    EXPECT_EQ (help.getBounds(), main->getLocalBounds());
    EXPECT_EQ (help.getTitle(), "Corvane, Test, Interactive Help Pages");
    ASSERT_NE (help.getPageLabel(), nullptr);
    EXPECT_EQ (help.getPageLabel()->getText(), "Page 1 of 3");
    // Row 26: the label in the middle fifth, two rows from the bottom; buttons of 1.5 rows either side.
    EXPECT_EQ (help.getPageLabel()->getBounds(), juce::Rectangle<int> (400, 615, 200, 39));
    // Window 1000 x 667, row 26. The label fills the middle fifth, 400 to 600, is 1.5 × 26 = 39
    // high and sits at y 667 − 2 × 26 = 615. Next starts at 600 and Previous ends at 400, so
    // Previous is at 361, with the same height.
    EXPECT_EQ (help.getNextButton()->getBounds(), juce::Rectangle<int> (600, 667 - 13 - 39, 39, 39));
    EXPECT_EQ (help.getPreviousButton()->getBounds(), juce::Rectangle<int> (361, 615, 39, 39));
    EXPECT_EQ (help.getNextButton()->getName(), "helpbutton");
    EXPECT_TRUE (help.getNextButton()->getTooltip().startsWith ("Next  (you can also use the right arrow key"));
    EXPECT_NE (help.getNextButton()->getNormalImage(), nullptr);
    EXPECT_NE (help.getPreviousButton()->getOverImage(), nullptr);

    // Previous on the first page rebuilds it: new buttons, same index.
    juce::Component::SafePointer<juce::Component> oldNext (help.getNextButton());
    // Previous on page 0 keeps the index but rebuilds the page, so the SafePointer to the old Next
    // becomes null.
    click (help.getPreviousButton());
    EXPECT_EQ (help.getCurrentPageIndex(), 0);
    EXPECT_EQ (oldNext, nullptr);

    click (help.getNextButton());
    EXPECT_EQ (help.getCurrentPageIndex(), 1);
    EXPECT_EQ (help.getPageLabel()->getText(), "Page 2 of 3");
    click (help.getNextButton());
    // Next on the last page keeps index 2.
    click (help.getNextButton()); // the last page stays
    EXPECT_EQ (help.getCurrentPageIndex(), 2);
    EXPECT_EQ (help.getPageLabel()->getText(), "Page 3 of 3");
    click (help.getPreviousButton());
    EXPECT_EQ (help.getCurrentPageIndex(), 1);
}

TEST_F (HelpComponentTest, OnePageHasNoPageNumber)
{
    auto& help = startHelp ({ 9 });
    // A single page shows no page number, and Next does nothing.
    EXPECT_EQ (help.getPageLabel()->getText(), "");
    click (help.getNextButton());
    EXPECT_EQ (help.getCurrentPageIndex(), 0);
    ASSERT_NE (help.getCustomText(), nullptr);
    EXPECT_EQ (help.getCustomText()->getLink(), "vennor.example");
}

TEST_F (HelpComponentTest, ArrowKeysPageAsClicksDoAndEscapeReachesTheMainComponent)
{
    auto& help = startHelp();
    EXPECT_TRUE (help.getWantsKeyboardFocus());
    // As the window delivers a key to the focused help: its own handler first, then its parent's
    // key listeners (the main component listens to itself). A real window's focus events arrive
    // at times of the X server's choosing, which would make this test flaky.
    auto deliver = [this, &help] (int code) {
        const juce::KeyPress key (code);
        if (! help.keyPressed (key))
            main->keyPressed (key, &help);
    };

    EXPECT_FALSE (help.keyPressed (juce::KeyPress ('a')));
    deliver (juce::KeyPress::rightKey);
    // The arrow posts a click, so the index changes only after the loop runs. Right, right (capped
    // at 2) and left end on 1, and the main component's detail stays 5.
    EXPECT_EQ (help.getCurrentPageIndex(), 0) << "the click is posted";
    runMessageLoop();
    EXPECT_EQ (help.getCurrentPageIndex(), 1);
    deliver (juce::KeyPress::rightKey);
    runMessageLoop();
    deliver (juce::KeyPress::leftKey);
    runMessageLoop();
    EXPECT_EQ (help.getCurrentPageIndex(), 1);
    EXPECT_EQ (main->getCurrentModuleDetail(), 5) << "the main component never saw the arrows";

    // Help does not consume Escape. Passed on to the main component, it closes the help overlay
    // and ends help mode.
    EXPECT_FALSE (help.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    deliver (juce::KeyPress::escapeKey);
    EXPECT_EQ (main->getHelpOverlay(), nullptr);
    EXPECT_FALSE (main->isHelpMode());
}

TEST_F (HelpComponentTest, TheExplainedWidgetStaysUsableAndTheRestIsDimmed)
{
    auto& help = startHelp();
    click (help.getNextButton()); // page 31: the knob
    auto* overlay = dynamic_cast<ComponentOverlayComponent*> (help.getOverlay());
    ASSERT_NE (overlay, nullptr);
    const auto knobInMain = main->getLocalArea (&section->knob, section->knob.getLocalBounds());
    // The hole is the knob's area in main coordinates. The right strip runs from the hole's right
    // edge to x 1000 at the hole's height, and the strip below spans the full width from the
    // hole's bottom to 667.
    EXPECT_EQ (overlay->hole, knobInMain);
    EXPECT_EQ (overlay->sideRect (ComponentOverlayComponent::right),
               juce::Rectangle<int> (knobInMain.getRight(), knobInMain.getY(), 1000 - knobInMain.getRight(),
                                     knobInMain.getHeight()));
    EXPECT_EQ (overlay->sideRect (ComponentOverlayComponent::below),
               juce::Rectangle<int> (0, knobInMain.getBottom(), 1000, 667 - knobInMain.getBottom()));

    // A hit at the knob's centre reaches the knob or one of its children; points beside the hole
    // hit the overlay.
    auto* hit = main->getComponentAt (knobInMain.getCentre());
    EXPECT_TRUE (hit == &section->knob || section->knob.isParentOf (hit));
    EXPECT_NE (dynamic_cast<OverlayComponent*> (main->getComponentAt (5, 5)), nullptr);
    EXPECT_NE (dynamic_cast<OverlayComponent*> (main->getComponentAt (knobInMain.getCentreX(), knobInMain.getBottom() + 1)),
               nullptr);

    // Stacking from the bottom: overlay, page text, Previous, Next, label.
    ASSERT_NE (help.getHelpText(), nullptr);
    EXPECT_EQ (help.getCustomText(), nullptr);
    const juce::Array<juce::Component*> expected { help.getOverlay(), help.getHelpText(), help.getPreviousButton(),
                                                   help.getNextButton(), help.getPageLabel() };
    juce::Array<juce::Component*> order;
    for (auto* child : help.getChildren())
        order.add (child);
    EXPECT_EQ (order, expected);

    // The dimming: black at alpha 0.7, which turns the white section into 30 percent grey on every side.
    EXPECT_EQ (juce::Colour (OverlayComponent::dimmingColour), juce::Colours::black.withAlpha ((juce::uint8) 179));
    const auto image = main->createComponentSnapshot (main->getLocalBounds(), true, 1.0f);
    for (const auto point : { juce::Point<int> (500, 100), juce::Point<int> (50, knobInMain.getCentreY()),
                              juce::Point<int> (800, knobInMain.getCentreY()), juce::Point<int> (500, 500) })
    {
        const auto p = image.getPixelAt (point.x, point.y);
        EXPECT_NEAR (p.getRed(), 77, 1) << point.toString();
        EXPECT_NEAR (p.getBlue(), 77, 1) << point.toString();
    }
}

TEST_F (HelpComponentTest, FreeStandingPagesAreCentredOverAFullOverlay)
{
    struct Case
    {
        int id;
        bool picture;
    };
    // Each of these single-page cases falls back to a free-standing page: 19 is the widget without
    // area, 2 has a picture, and 3 and 1 do not.
    for (const auto& c : { Case { 19, false }, Case { 2, true }, Case { 3, false }, Case { 1, false } })
    {
        SCOPED_TRACE (c.id);
        auto& help = startHelp ({ c.id });
        EXPECT_NE (dynamic_cast<FullOverlayComponent*> (help.getOverlay()), nullptr);
        EXPECT_EQ (help.getHelpText(), nullptr);
        auto* text = help.getCustomText();
        ASSERT_NE (text, nullptr);
        // 666 is 2 × 1000 / 3 in integers, and the text is centred in the 1000 x 667 window.
        EXPECT_EQ (text->getWidth(), 666);
        EXPECT_EQ (text->getPosition(), juce::Point<int> ((1000 - text->getWidth()) / 2, (667 - text->getHeight()) / 2));
        EXPECT_EQ (text->getPicture() != nullptr, c.picture);
        // Clicks on the dimmed screen reach nothing below it.
        EXPECT_NE (dynamic_cast<OverlayComponent*> (main->getComponentAt (2, 2)), nullptr);
        // Main and controller are dropped at the end of each case, so the next startHelp starts
        // from new ones.
        main.reset();
        controller.reset();
    }
}

TEST_F (HelpComponentTest, PagesShowTheEditionsWords)
{
    auto& help = startHelp ({ 59, 58, 1 });
    const auto shown = [&help] { return help.getCustomText()->getText().getText(); };
    // Pages 59 and 58 each open with their own heading and text, and the welcome page ends with no
    // '%' in its text.
    EXPECT_TRUE (shown().startsWith ("bass guitar/Amp\r\n\r\nThe bass guitar amp shapes")) << shown();
    click (help.getNextButton());
    EXPECT_TRUE (shown().startsWith ("Bass/Amp\r\n\r\nThe Bass section")) << shown();
    click (help.getNextButton());
    EXPECT_TRUE (shown().contains ("Welcome to Corvane. Corvane turns your bass guitar into")) << shown();
    EXPECT_FALSE (shown().containsChar ('%'));
}

TEST_F (HelpComponentTest, TextBesideTheExplainedRectangle)
{
    auto& help = startHelp ({ 31 });
    auto* box = help.getHelpText();
    ASSERT_NE (box, nullptr);
    // m is the margin in pixels; the section below the main component's top rows is 1000 x 663.
    const int m = 10, OW = section->getWidth(), OH = section->getHeight();
    ASSERT_EQ (OW, 1000);
    ASSERT_EQ (OH, 663);
    const juce::String shortText ("Keeps hum out."), longText = juce::String::repeatedString ("A long help text. ", 300);

    struct Case
    {
        const char* name;
        juce::Rectangle<int> r;
        const juce::String* text;
        HelpComponent::Side side;
    };
    // For example, "far right" at (900, 300, 80, 40) goes left, with the box from x 10 to 900 − 20
    // = 880. "high in the middle" at y 60 has no room above, so it goes below.
    for (const auto& c : {
             Case { "far right", { 900, 300, 80, 40 }, &shortText, HelpComponent::Side::left },
             Case { "far right, tall text at the top", { 900, 0, 80, 200 }, &longText, HelpComponent::Side::left },
             Case { "far left", { 10, 300, 80, 40 }, &shortText, HelpComponent::Side::right },
             Case { "low in the middle", { 450, 500, 100, 40 }, &shortText, HelpComponent::Side::above },
             Case { "high in the middle", { 450, 60, 100, 40 }, &shortText, HelpComponent::Side::below },
             Case { "tall in the middle", { 450, 40, 100, 620 }, &shortText, HelpComponent::Side::left },
             Case { "nearly all, room above", { 50, 40, 900, 620 }, &shortText, HelpComponent::Side::above },
             Case { "nearly all, room below", { 50, 7, 900, 620 }, &shortText, HelpComponent::Side::below },
             Case { "wide at the bottom right", { 700, 600, 300, 20 }, &shortText, HelpComponent::Side::above },
         })
    {
        SCOPED_TRACE (c.name);
        const auto r = c.r;
        help.placePageText ("Noise Gate", *c.text, r);
        const int tw = box->getWidth(), th = box->getHeight();
        // besideY centres the box on the rectangle, clamped to 0..OH − th. centredX centres it
        // horizontally, clamped to OW / 4..OW − tw.
        const auto besideY = juce::jmin (OH - th, juce::jmax (0, r.getY() + (r.getHeight() - th) / 2));
        const auto centredX = juce::jlimit (OW / 4, OW - tw, r.getX() + (r.getWidth() - tw) / 2);
        switch (c.side)
        {
            case HelpComponent::Side::left:
                EXPECT_EQ (box->getX(), m);
                EXPECT_EQ (box->getRight(), r.getX() - 2 * m);
                EXPECT_EQ (box->getY(), besideY);
                break;
            case HelpComponent::Side::right:
                EXPECT_EQ (box->getX(), r.getRight() + 2 * m);
                EXPECT_EQ (tw, OW / 2);
                EXPECT_EQ (box->getY(), besideY);
                break;
            case HelpComponent::Side::above:
                EXPECT_EQ (tw, (2 * OW) / 3);
                EXPECT_EQ (box->getX(), centredX);
                EXPECT_EQ (box->getY(), juce::jmax (0, r.getY() - 2 * m - th));
                break;
            case HelpComponent::Side::below:
                EXPECT_EQ (tw, (2 * OW) / 3);
                EXPECT_EQ (box->getX(), centredX);
                EXPECT_EQ (box->getY(), juce::jmin (OH - th, r.getBottom() + 2 * m));
                break;
        }
    }
    // Clamps that the table reaches: a tall text at the top, a box pushed to the right edge, both ends of the height.
    help.placePageText ("Noise Gate", longText, { 900, 0, 80, 200 });
    // The long text beside a rectangle at the top is pushed to y 0.
    EXPECT_EQ (box->getY(), 0);
    help.placePageText ("Noise Gate", shortText, { 700, 600, 300, 20 });
    // Centred on (700, 600, 300, 20), x would be 700 + (300 − 666) / 2 = 517, past 1000 − 666 =
    // 334, so the box ends at the right edge.
    EXPECT_EQ (box->getRight(), OW);
    help.placePageText ("Noise Gate", shortText, { 50, 40, 900, 620 });
    EXPECT_EQ (box->getY(), 0);
    // Centred x is 50 + (900 − 666) / 2 = 167, below OW / 4 = 250, so x becomes 250. y is max(0,
    // 40 − 20 − th), which is 0.
    EXPECT_EQ (box->getX(), OW / 4);
    help.placePageText ("Noise Gate", shortText, { 50, 7, 900, 620 });
    // Below a rectangle ending at 627, 647 + th would pass 663, so the box's bottom is held at OH.
    EXPECT_EQ (box->getBottom(), OH);

    // A rectangle over the whole screen leaves no room anywhere, and no negative size.
    help.placePageText ("Noise Gate", shortText, { 0, 0, 1000, 667 });
    // A rectangle covering the whole window leaves no room on any side, yet the box's width and
    // height never go negative.
    EXPECT_GE (box->getWidth(), 0);
    EXPECT_GE (box->getHeight(), 0);

    // Every side can be asked for directly.
    for (auto side : { HelpComponent::Side::above, HelpComponent::Side::below, HelpComponent::Side::left,
                       HelpComponent::Side::right })
        EXPECT_TRUE (help.placePageTextAt ("", shortText, { 400, 300, 100, 40 }, side));
}
} // namespace corvane
