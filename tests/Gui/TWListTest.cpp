/*
 * Tests the TWList widget: how it trims item names for display, selection by index, id and name,
 * the order in which listeners are notified, arrow stepping, how a click reaches the main
 * component's picker, and how its box, text and arrows are drawn. The fixture builds a
 * RecordingMainComponent over the shared resources with a row height of 26. Each list from `make`
 * gets one listener "L" that appends to `log`, so tests read notifications and clicks from that
 * log. The RecordingMainComponent records picker requests and picks in its own `events`.
 */
#include "Gui/GuiTest.h"
#include "Gui/RecordingMainComponent.h"
#include "Gui/TWList.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
class TWListTest : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The arrow layout test depends on this row height: arrows appear only when the width is
        // above 4 × 26 = 104.
        resources->setRowHeight (26);
        main = std::make_unique<RecordingMainComponent> (resources.get());
    }

    void TearDown() override
    {
        // `main` was built from `resources.get()`, so it is destroyed before the base fixture
        // tears down.
        main.reset();
        GuiTest::TearDown();
    }

    std::unique_ptr<TWList> make (const juce::StringArray& names, bool arrows = false)
    {
        auto list = std::make_unique<TWList> (*main, "Choose", arrows, false);
        list->addItems (names);
        // "L" is registered first, so it is notified last when a test adds more listeners.
        list->addListener (&listener);
        return list;
    }

    // Counts every log line, so click entries count too.
    int changes() const { return log.size(); }

    std::unique_ptr<RecordingMainComponent> main;
    juce::StringArray log;
    // Declared after `log` because it keeps a reference to it, and members are constructed in
    // declaration order.
    NamedListListener listener { "L", log };
};
} // namespace

// A trailing space followed by a parenthesised group of digits and underscores, or an empty group,
// is removed. Without that space, with other text inside the group, or when there is no name
// before it, the text stays unchanged.
TEST (TWListNames, DisplayNameDropsOnlyNumberSuffixes)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Grand Piano (2)", "Grand Piano" },
        { "Bass (12_3)", "Bass" },
        { "Synth (mk)", "Synth (mk)" },
        { "Grand (Piano) (2)", "Grand (Piano)" },
        { "Piano ()", "Piano" },
        { "Piano(2)", "Piano(2)" },
        { "(2)", "(2)" },
        { "Tube Amp", "Tube Amp" },
        { "Hall (VST3)", "Hall (VST3)" },
        { "", "" },
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ (TWList::displayName (text), shown) << text;
}

TEST_F (TWListTest, SelectionByIndexShowsTheNameAndNotifiesOnChange)
{
    auto list = make ({ "One", "Two (2)", "Three" });
    // With nothing selected, both index and id are -1. Selecting index 1 below gives id 2.
    EXPECT_EQ (list->getSelectedIndex(), -1);
    EXPECT_EQ (list->getSelectedId(), -1);

    list->setSelectedIndex (1, true);
    EXPECT_EQ (list->getText(), "Two");
    EXPECT_EQ (list->getSelectedItemName(), "Two (2)");
    EXPECT_EQ (list->getSelectedId(), 2);
    EXPECT_EQ (changes(), 1);

    list->setSelectedIndex (1, true);
    EXPECT_EQ (changes(), 1) << "no change, no notification";

    // Deselecting counts as a change and notifies, but the shown text is left as it was.
    list->setSelectedIndex (-1, true);
    EXPECT_EQ (list->getText(), "Two") << "the text stays";
    EXPECT_EQ (list->getSelectedIndex(), -1);
    EXPECT_EQ (changes(), 2);

    // With notify false the text still updates, but nothing is logged.
    list->setSelectedIndex (2, false);
    EXPECT_EQ (list->getText(), "Three");
    EXPECT_EQ (changes(), 2);
}

// With notify true, setSelectedId sends one notification even when nothing changes or the id is
// unknown. A real change adds a second one, so id 3 logs 2 entries.
TEST_F (TWListTest, SelectionByIdNotifiesOnceMore)
{
    struct Case
    {
        int id;
        bool notify;
        int expectedIndex, expectedChanges;
    };
    // The list starts on "Two" (id 2) each time.
    const Case cases[] = {
        { 2, true, 1, 1 },   // already selected: the extra notification only
        { 3, true, 2, 2 },   // a change: both
        { 3, false, 2, 0 },
        { 9, true, 1, 1 },   // no such id: the selection stays, one notification
        { 9, false, 1, 0 },
    };
    for (const auto& c : cases)
    {
        auto list = make ({ "One", "Two", "Three" });
        // The list is preset silently and the log is cleared, so only the entries from
        // setSelectedId are counted.
        list->setSelectedIndex (1, false);
        log.clear();
        list->setSelectedId (c.id, c.notify);
        EXPECT_EQ (list->getSelectedIndex(), c.expectedIndex) << "id " << c.id;
        EXPECT_EQ (changes(), c.expectedChanges) << "id " << c.id << " notify " << c.notify;
    }
}

// Each listener is held once. Notifications run from the newest listener to the oldest, so a
// repeated add neither duplicates nor moves an entry.
TEST_F (TWListTest, ListenersHearFromTheLastRegisteredToTheFirst)
{
    auto list = make ({ "One", "Two" });
    NamedListListener second ("M", log), third ("N", log);
    list->addListener (&second);
    list->addListener (&third);
    list->addListener (&second); // once only
    list->setSelectedIndex (0, true);
    EXPECT_EQ (log, juce::StringArray ({ "N changed", "M changed", "L changed" }));

    list->removeListener (&third);
    log.clear();
    list->setSelectedIndex (1, true);
    EXPECT_EQ (log, juce::StringArray ({ "M changed", "L changed" }));
}

TEST_F (TWListTest, SelectItemByName)
{
    auto list = make ({ "Alpha", "Beta" });
    // A miss clears the selection to -1 and puts the given text in the box. Neither a hit nor a
    // miss notifies.
    EXPECT_TRUE (list->selectItemByName ("Beta"));
    EXPECT_EQ (list->getSelectedIndex(), 1);
    EXPECT_FALSE (list->selectItemByName ("beta")) << "exact comparison";
    EXPECT_EQ (list->getSelectedIndex(), -1);
    EXPECT_EQ (list->getText(), "beta");
    EXPECT_EQ (changes(), 0);
}

TEST_F (TWListTest, WholeNamesKeepTheirNumbers)
{
    auto list = make ({ "Cabinet (1_42)", "E 2   (40)" });
    list->setSelectedIndex (1, false);
    // Only the space and the "(40)" are cut from "E 2   (40)", so two of its three spaces stay.
    EXPECT_EQ (list->getText(), "E 2  ") << "by default the number is cut";

    list->setShowsWholeNames (true);
    list->setSelectedIndex (0, false);
    EXPECT_EQ (list->getText(), "Cabinet (1_42)");
    list->setText ("E 2   (40)");
    EXPECT_EQ (list->getText(), "E 2   (40)");
}

// Trace: right selects 0, 1, 2; the fourth right does nothing; left goes to 1, then 0; the last
// left does nothing. That makes 5 changes, so a step at an end, or left with no selection, sends
// no notification.
TEST_F (TWListTest, ArrowsStepThroughTheItemsAndStopAtTheEnds)
{
    auto list = make ({ "A", "B", "C" }, true);
    auto* left = list->getLeftButton();
    auto* right = list->getRightButton();
    ASSERT_NE (left, nullptr);
    ASSERT_NE (right, nullptr);

    list->buttonClicked (left);
    EXPECT_EQ (list->getSelectedIndex(), -1) << "left from no selection";
    list->buttonClicked (right);
    EXPECT_EQ (list->getSelectedIndex(), 0) << "right from no selection selects the first";
    list->buttonClicked (right);
    list->buttonClicked (right);
    list->buttonClicked (right);
    EXPECT_EQ (list->getSelectedIndex(), 2);
    list->buttonClicked (left);
    list->buttonClicked (left);
    list->buttonClicked (left);
    EXPECT_EQ (list->getSelectedIndex(), 0);
    EXPECT_EQ (changes(), 5);
}

TEST_F (TWListTest, ClickTellsTheListenersThenOpensThePicker)
{
    auto list = make ({ "A", "B" });
    // The listener logs the click, then the main component is asked for a picker named after the
    // list's title "Choose". The list serves as both the picker's source and its listener.
    list->mouseDown (mouseAt (*list, 1, 1));
    EXPECT_EQ (log, juce::StringArray ({ "L clicked" }));
    EXPECT_EQ (main->events, juce::StringArray ({ "picker Choose" }));
    EXPECT_EQ (main->pickerList, list.get());
    EXPECT_EQ (main->pickerListener, list.get());

    // The listener hears of the click before the picker is asked for.
    main->events.clear();
    log.clear();
    auto empty = make ({});
    empty->openPicker();
    EXPECT_EQ (log, juce::StringArray ({ "L clicked" }));
    EXPECT_TRUE (main->events.isEmpty()) << "an empty list opens no picker";
}

// selectionChanged with index 2 selects "C". The list's listeners hear of it before the main
// component records the pick, which the shared `events` order shows.
TEST_F (TWListTest, APickNotifiesThenReportsToTheMainComponent)
{
    auto list = make ({ "A", "B", "C" });
    struct Ordered : TWListListener
    {
        Ordered (RecordingMainComponent& m) : main (m) {}
        void listChanged (TWList*) override { main.events.add ("changed"); }
        RecordingMainComponent& main;
    } ordered (*main);
    list->addListener (&ordered);
    list->selectionChanged (nullptr, 2);
    EXPECT_EQ (main->events, juce::StringArray ({ "changed", "picked C" }));
    EXPECT_EQ (list->getText(), "C");
}

TEST_F (TWListTest, PlainAndColouredBoxes)
{
    auto list = make ({});
    list->setSize (200, 26);
    auto image = paint (*list);
    // The plain box is 0xff242424 inside, with a 0xff505050 line on its last row, y 25 of 26.
    EXPECT_EQ (image.getPixelAt (100, 13), juce::Colour (0xff242424));
    EXPECT_EQ (image.getPixelAt (100, 25), juce::Colour (0xff505050)) << "the plain style's bottom line";

    const juce::Colour orange (0xffea8c55);
    list->setBoxColour (orange);
    image = paint (*list);
    // A box colour replaces the plain fill with a horizontal gradient, darkening 0.1 towards the
    // sides, and drops the plain bottom line.
    EXPECT_TRUE (near (image.getPixelAt (100, 13), orange, 2)) << "the gradient starts in the middle";
    EXPECT_TRUE (near (image.getPixelAt (197, 13), orange.darker (0.1f), 6)) << "and darkens to the side";
    EXPECT_NE (image.getPixelAt (100, 25), juce::Colour (0xff505050));
}

// The text is dark on a bright box and light otherwise, unless the dim amount is high (0.2 here).
// The modern style's light text is 0xffdddddd and the classic style's is white.
TEST_F (TWListTest, TextColourFollowsBrightnessAndContrast)
{
    auto list = make ({ "WWWWWW" });
    list->setSelectedIndex (0, false);
    list->setSize (240, 26);
    const juce::Colour dark (0xff262626), light (0xffdddddd);
    struct Case
    {
        juce::uint32 box;
        float dim;
        bool modern;
        bool darkText;
    };
    const Case cases[] = {
        { 0xffd9f0ff, 0.05f, true, true },
        { 0xffd9f0ff, 0.2f, true, false },  // low contrast: light text even on a bright box
        { 0xff266dd3, 0.05f, true, true },  // brightness is the largest channel
        { 0xff303030, 0.05f, true, false }, // a dark box
        { 0xffd9f0ff, 0.05f, false, true },
        { 0xffd9f0ff, 0.2f, false, false },
    };
    for (const auto& c : cases)
    {
        resources->modernStyle = c.modern;
        resources->dimAmount = c.dim;
        list->setBoxColour (juce::Colour (c.box));
        // Inside the box's frame, whose grey is close to the dark text colour.
        const auto image = paint (*list).getClippedImage ({ 8, 3, 224, 20 });
        const auto textColour = c.darkText ? dark : (c.modern ? light : juce::Colours::white);
        EXPECT_GT (countPixels (image, textColour, 2), 20) << juce::String::toHexString ((juce::int64) c.box) << " " << c.dim;
        if (! c.darkText)
        {
            // With light text, no pixel in the clip may be near the dark text colour.
            EXPECT_EQ (countPixels (image, dark, 2), 0);
        }
    }
}

// At width 100, which is not above 104, the arrows get empty bounds and the box starts at x 0. At
// 200, each arrow is b wide and 26 high at either end.
TEST_F (TWListTest, ArrowsTakeTheirWidthOnlyAboveFourRows)
{
    auto list = make ({}, true);
    list->setSize (100, 26); // not above 4 rows of 26
    EXPECT_TRUE (list->getLeftButton()->getBounds().isEmpty());
    EXPECT_EQ (paint (*list).getPixelAt (4, 13), juce::Colour (0xff242424)) << "the box fills the whole width";

    list->setSize (200, 26);
    const auto left = list->getLeftButton()->getBounds();
    const int b = left.getWidth();
    ASSERT_GT (b, 0);
    EXPECT_EQ (left, juce::Rectangle<int> (0, 0, b, 26));
    EXPECT_EQ (list->getRightButton()->getBounds(), juce::Rectangle<int> (200 - b, 0, b, 26));

    // The box sits between the arrows, p = 2 pixels from each.
    list->getLeftButton()->setVisible (false);
    list->getRightButton()->setVisible (false);
    const auto image = paint (*list);
    // With the arrows hidden, the gap at x b and at 200 - b - 1 is transparent, and the box colour
    // shows by x b + 4.
    EXPECT_EQ (image.getPixelAt (b + 4, 13), juce::Colour (0xff242424));
    EXPECT_EQ (image.getPixelAt (b, 13).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (200 - b - 1, 13).getAlpha(), 0);
}

TEST_F (TWListTest, TallListDrawsItsBoxUpright)
{
    auto list = make ({});
    // At 26 × 120 the bottom line lies on row 119, so the box follows the long side.
    list->setSize (26, 120);
    const auto image = paint (*list);
    EXPECT_EQ (image.getPixelAt (13, 60), juce::Colour (0xff242424));
    EXPECT_EQ (image.getPixelAt (13, 119), juce::Colour (0xff505050));
}
} // namespace corvane
