/*
 * Tests TWSelectionSlider, a picker that lays names out in a grid of columns, with optional page
 * margins and an optional search editor. The fixture fixes the row height at 26. The make helper
 * sizes each picker for exactly three rows per column and registers PickLog, which records every
 * index the picker reports. Keys, mouse clicks, the wheel and typed letters move the grid's
 * highlight. Only Return, a mouse-up on an item, or a notified selection report a pick. The
 * remaining tests cover the layout, search filtering, the scroll animation and painting.
 */
#include "Gui/GuiTest.h"
#include "Gui/RecordingMainComponent.h"
#include "Gui/SelectionSearchEditor.h"
#include "Gui/SelectorComponent.h"
#include "Gui/TWSelectionSlider.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
// Records each reported index in order, so a test can check both what was picked and how often.
struct PickLog : TWSelectionSliderListener
{
    void selectionChanged (TWSelectionSlider*, int index) override { picks.push_back (index); }
    std::vector<int> picks;
};

class PickerTest : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The 26 here is the height that make builds its sizes and every pixel check from.
        resources->setRowHeight (26);
    }

    /** A picker of these names; the grid is `width` wide with 3 rows per column. */
    std::unique_ptr<TWSelectionSlider> make (const juce::StringArray& names, bool search = false, int width = 500)
    {
        // The colour given here is the highlight colour that the paint test reads back. The height
        // is 3 × 26 + 10 = 88 for the grid, plus 26 for the search row when there is one.
        auto picker = std::make_unique<TWSelectionSlider> (&log, resources.get(), search, juce::Colour (0xffea8c55));
        for (const auto& name : names)
            picker->addItem (name);
        picker->setSize (width, 3 * 26 + 10 + (search ? 26 : 0));
        return picker;
    }

    static bool press (TWSelectionSlider& picker, int key, juce::juce_wchar character = 0)
    {
        // Sends the key with no modifiers and returns whether the picker used it.
        return picker.keyPressed (juce::KeyPress (key, juce::ModifierKeys(), character));
    }

    static bool type (TWSelectionSlider& picker, juce::juce_wchar character)
    {
        // Uses the character itself as the key code, as a typed letter would arrive.
        return press (picker, (int) character, character);
    }

    // Seven names in three rows fill three columns of 3, 3 and 1.
    const juce::StringArray seven { "A1", "A2", "A3", "A4", "A5", "A6", "A7" };
    PickLog log;
};
} // namespace

TEST_F (PickerTest, GridGeometryWithMarginsForMoreThanTwoColumns)
{
    auto picker = make (seven);
    auto& grid = picker->getSelector();
    // Three columns are used, but only two fit in view. That is what brings in the margins of 52,
    // twice the row height.
    EXPECT_EQ (grid.getRowsPerColumn(), 3);
    EXPECT_EQ (grid.getNumColumnsUsed(), 3);
    EXPECT_EQ (grid.getColumns(), 2);
    EXPECT_EQ (grid.getMargin(), 52);
    // (500 − 2 × 52) / 2 = 198 pixels per column.
    EXPECT_EQ (grid.getColumnWidth(), (500 - 104) / 2);
    // Positions count down each column: column 1, row 1 is 3 + 1 = 4.
    EXPECT_EQ (grid.getIndexAt (52 + 5, 5), 0);
    EXPECT_EQ (grid.getIndexAt (52 + 198 + 5, 26 + 5), 4);
    EXPECT_EQ (grid.getIndexAt (52 + 2 * 198 + 5, 2 * 26 + 5), -1) << "past the last item";

    auto small = make ({ "A", "B", "C", "D" });
    // Four names fill two columns, and with every column in view there is no margin.
    EXPECT_EQ (small->getSelector().getMargin(), 0) << "two columns need no page buttons";
}

TEST_F (PickerTest, KeysBrowseTheGrid)
{
    auto picker = make (seven);
    auto& grid = picker->getSelector();
    const int w = grid.getColumnWidth();
    struct Step
    {
        int key;
        int selected, target;
    };
    // Each row gives the key, then the expected selection and target offset. With nothing
    // selected, Down starts at item 0. Right and Left move a whole column, three items, and change
    // the page offset by one column width.
    const Step steps[] = {
        { juce::KeyPress::downKey, 0, 0 },
        { juce::KeyPress::downKey, 1, 0 },
        { juce::KeyPress::downKey, 2, 0 },
        { juce::KeyPress::downKey, 3, -w }, // the top of the next column pages on
        { juce::KeyPress::upKey, 2, 0 },
        { juce::KeyPress::upKey, 1, 0 },
        { juce::KeyPress::upKey, 0, 0 },
        { juce::KeyPress::upKey, 0, 0 },    // the first item stays
        { juce::KeyPress::leftKey, 0, 0 },
        { juce::KeyPress::rightKey, 3, -w },
        { juce::KeyPress::rightKey, 6, -w }, // cannot page past the last column
        { juce::KeyPress::downKey, 6, -w },  // the last item stays
        { juce::KeyPress::rightKey, 6, -w },
        { juce::KeyPress::leftKey, 3, 0 },
    };
    for (const auto& step : steps)
    {
        EXPECT_TRUE (press (*picker, step.key));
        EXPECT_EQ (grid.getSelectedIndex(), step.selected) << "key " << step.key;
        EXPECT_EQ (grid.getTargetOffset(), step.target) << "key " << step.key;
    }
    // Escape is not used here, and moving the highlight never reports a pick.
    EXPECT_FALSE (press (*picker, juce::KeyPress::escapeKey)) << "Escape is the overlay's";
    EXPECT_TRUE (log.picks.empty());
    // Return reports the highlighted item once.
    EXPECT_TRUE (press (*picker, juce::KeyPress::returnKey));
    EXPECT_EQ (log.picks, std::vector<int> { 3 });
}

TEST_F (PickerTest, TypeAheadFindsTheNextNameAndWraps)
{
    // The empty last name is there to show it is never matched.
    auto picker = make ({ "Alpha", "Bravo", "beta", "Charlie", "Bongo", "" });
    auto& grid = picker->getSelector();
    struct Step
    {
        juce::juce_wchar character;
        int selected;
    };
    // Repeated 'b' steps through the names that begin with b in either case: 1, 2, 4, then back to
    // 1. An upper-case 'B' moves nothing, even though Bravo and Bongo begin with B.
    const Step steps[] = {
        { 'b', 1 }, { 'b', 2 }, { 'b', 4 }, { 'b', 1 }, // wraps to the start
        { 'z', 1 },                                     // no match
        { 'B', 1 },                                     // the typed letter is not lowered
        { 'c', 3 }, { 'a', 0 },
    };
    for (const auto& step : steps)
    {
        EXPECT_TRUE (type (*picker, step.character));
        EXPECT_EQ (grid.getSelectedIndex(), step.selected) << (char) step.character;
    }
    EXPECT_TRUE (press (*picker, juce::KeyPress::F1Key)) << "a key without a character is used up";
    // F1 has no character, so it is used up without moving the highlight.
    EXPECT_EQ (grid.getSelectedIndex(), 0) << "and matches nothing, not even the empty name";
}

TEST_F (PickerTest, SearchFiltersAndAPickReportsTheFullPosition)
{
    auto picker = make ({ "Alpha", "Bravo", "Beta", "Charlie" }, true);
    auto& grid = picker->getSelector();
    auto* search = picker->getSearchEditor();
    ASSERT_NE (search, nullptr);
    // The search editor sits one row-height in from the left, and the grid takes the full width
    // beneath it.
    EXPECT_EQ (search->getBounds(), juce::Rectangle<int> (26, 0, 500 - 26, 26));
    EXPECT_EQ (grid.getBounds(), juce::Rectangle<int> (0, 26, 500, 88));

    grid.setSelectedIndex (3, false);
    // With search on, typed letters go into the editor rather than to type-ahead.
    EXPECT_TRUE (type (*picker, 'B'));
    EXPECT_TRUE (type (*picker, 'e'));
    EXPECT_EQ (search->getText(), "Be");
    EXPECT_EQ (grid.getFilteredItems(), juce::StringArray ({ "Beta" }));
    // Filtering resets the highlight to the first match and the view to the start.
    EXPECT_EQ (grid.getSelectedIndex(), 0) << "the first match is highlighted";
    EXPECT_EQ (grid.getTargetOffset(), 0);

    EXPECT_TRUE (press (*picker, juce::KeyPress::backspaceKey));
    EXPECT_EQ (search->getText(), "B");
    EXPECT_EQ (grid.getFilteredItems(), juce::StringArray ({ "Bravo", "Beta" }));
    EXPECT_TRUE (press (*picker, juce::KeyPress::downKey));
    EXPECT_TRUE (press (*picker, juce::KeyPress::returnKey));
    // Down moves to Beta, which is second in the filtered list. Return reports 2, its position in
    // the full list.
    EXPECT_EQ (log.picks, std::vector<int> { 2 }) << "Beta's place in the full list";

    EXPECT_TRUE (press (*picker, juce::KeyPress::backspaceKey));
    // The second Backspace finds the search empty and is still used up.
    EXPECT_TRUE (press (*picker, juce::KeyPress::backspaceKey)) << "Backspace on an empty search is used up";
    EXPECT_EQ (grid.getFilteredItems().size(), 4);

    EXPECT_TRUE (type (*picker, 'x'));
    EXPECT_TRUE (grid.getFilteredItems().isEmpty());
    // With no matches, filtered position 0 maps to no full index.
    EXPECT_EQ (grid.getFullIndex (0), -1);
    EXPECT_TRUE (press (*picker, juce::KeyPress::returnKey));
    EXPECT_EQ (log.picks, std::vector<int> { 2 }) << "an empty grid reports nothing";
}

TEST_F (PickerTest, OnlyRealNamesCanBeSelected)
{
    auto picker = make ({ "A", "", "C" });
    auto& grid = picker->getSelector();
    // Returns true only when a real, different name becomes selected.
    EXPECT_TRUE (grid.setSelectedIndex (2, false));
    EXPECT_FALSE (grid.setSelectedIndex (1, true)) << "an empty name";
    EXPECT_FALSE (grid.setSelectedIndex (3, true));
    EXPECT_FALSE (grid.setSelectedIndex (-1, true));
    EXPECT_TRUE (log.picks.empty());
    // Selecting the current item again with notification returns false, but it is still reported.
    EXPECT_FALSE (grid.setSelectedIndex (2, true)) << "unchanged, but still reported";
    EXPECT_EQ (log.picks, std::vector<int> { 2 });
}

TEST_F (PickerTest, MarginClicksPageAndAClickInTheGridPicks)
{
    auto picker = make (seven);
    auto& grid = picker->getSelector();
    const int w = grid.getColumnWidth(), width = grid.getWidth();

    // A mouse-up in the right margin pages forward one column, and one in the left margin pages
    // back. Neither goes past the ends, and neither picks.
    grid.mouseUp (mouseAt (grid, width - 10, 5));
    EXPECT_EQ (grid.getTargetOffset(), -w);
    grid.mouseUp (mouseAt (grid, width - 10, 5));
    EXPECT_EQ (grid.getTargetOffset(), -w) << "no page past the last column";
    grid.mouseUp (mouseAt (grid, 10, 5));
    EXPECT_EQ (grid.getTargetOffset(), 0);
    grid.mouseUp (mouseAt (grid, 10, 5));
    EXPECT_EQ (grid.getTargetOffset(), 0) << "no page before the first column";
    EXPECT_TRUE (log.picks.empty());

    // A mouse press only highlights. The pick is reported on mouse-up over the same item.
    grid.mouseDown (mouseAt (grid, 10, 5));
    EXPECT_EQ (grid.getSelectedIndex(), -1) << "a press in the margin selects nothing";
    grid.mouseDown (mouseAt (grid, 52 + w + 5, 26 + 5));
    EXPECT_EQ (grid.getSelectedIndex(), 4);
    grid.mouseUp (mouseAt (grid, 52 + w + 5, 26 + 5));
    EXPECT_EQ (log.picks, std::vector<int> { 4 });
}

TEST_F (PickerTest, ScrollAnimationEasesIntoTheTarget)
{
    // A width of 304 gives (304 − 104) / 2 = 100 per column.
    auto picker = make (seven, false, 304); // columns of 100 between margins of 52
    auto& grid = picker->getSelector();
    ASSERT_EQ (grid.getColumnWidth(), 100);
    grid.scrollByPage (-1);
    ASSERT_EQ (grid.getTargetOffset(), -100);
    std::vector<int> offsets;
    // The cap of 20 ticks stops the loop if the offset never arrives.
    while (grid.getCurrentOffset() != grid.getTargetOffset() && offsets.size() < 20)
    {
        grid.timerCallback();
        offsets.push_back (grid.getCurrentOffset());
    }
    // The values fit a step of 30% of the remaining distance, truncated. The first tick gives −100
    // × 0.3 = −30, and the second gives −30 − 70 × 0.3 = −51. The last step jumps from −97 to
    // −100.
    EXPECT_EQ (offsets, (std::vector<int> { -30, -51, -65, -75, -82, -87, -90, -93, -95, -96, -97, -100 }));
}

TEST_F (PickerTest, WheelMovesTheHighlightInWholeStepsAndStopsAtTheEnds)
{
    auto picker = make (seven);
    auto& grid = picker->getSelector();
    grid.setSelectedIndex (3, false);
    juce::MouseWheelDetails up {};
    up.deltaY = 0.2f;
    const auto event = mouseAt (grid, 100, 10);
    // The moves fit three steps per unit of deltaY. One 0.2 turn gives 0.6 of a step and moves
    // nothing, and a second turn moves one step.
    grid.mouseWheelMove (event, up);
    EXPECT_EQ (grid.getSelectedIndex(), 3);
    grid.mouseWheelMove (event, up);
    EXPECT_EQ (grid.getSelectedIndex(), 2);
    for (int i = 0; i < 10; ++i)
        grid.mouseWheelMove (event, up);
    EXPECT_EQ (grid.getSelectedIndex(), 0);

    juce::MouseWheelDetails down {};
    down.deltaY = -1.0f; // three steps at once
    grid.mouseWheelMove (event, down);
    EXPECT_EQ (grid.getSelectedIndex(), 3);
    EXPECT_EQ (grid.getTargetOffset(), 0) << "the second column is still in view";
    grid.mouseWheelMove (event, down);
    EXPECT_EQ (grid.getSelectedIndex(), 6);
    EXPECT_EQ (grid.getTargetOffset(), -grid.getColumnWidth()) << "the view follows the highlight";
    grid.mouseWheelMove (event, down);
    EXPECT_EQ (grid.getSelectedIndex(), 6);
    // Wheel moves only highlight; they never report a pick.
    EXPECT_TRUE (log.picks.empty());
}

TEST_F (PickerTest, PaintsTheHighlightInItsColourAndTheHintWhileTheSearchIsEmpty)
{
    auto picker = make (seven, true);
    picker->setSelectedIndex (4);
    // Laid out again so the selection and view are settled before the paint.
    picker->resized();
    const auto image = paint (*picker);
    const int w = picker->getSelector().getColumnWidth();
    // Item 4 sits in the second column, second row, at x = margin + w when the view shows it.
    const int offset = picker->getSelector().getTargetOffset();
    EXPECT_EQ (offset, 0);
    // The grid starts one row down, below the search editor. Item 4's cell is filled with the
    // highlight colour, and item 0 in an unselected colour.
    EXPECT_EQ (image.getPixelAt (52 + w + 4, 26 + 26 + 4), juce::Colour (0xffea8c55));
    EXPECT_EQ (image.getPixelAt (52 + 4, 26 + 4), juce::Colour (0xff303030));
    // The pixel count allows a tolerance of 40, because the hint text is antialiased.
    EXPECT_EQ (image.getPixelAt (10, 26 + 4).getAlpha(), 0) << "the margins stay empty";
    EXPECT_GT (countPixels (image.getClippedImage ({ 26, 0, 474, 26 }), juce::Colour (0xffd3d3d3), 40), 20)
        << "the hint";
}
} // namespace corvane
