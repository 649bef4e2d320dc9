/*
 * Checks the strip of per-slot module columns: the order of the columns, their title strips, which
 * columns collapse when space runs short, which editor each editor kind gets, presses on headers,
 * the fading outline of the current column, and what a rebuild does to old editors. Each test
 * builds a controller through the fixture, puts processors into slots, sets detail flags on the
 * window and calls screen().refresh(true) before inspecting strip(). The helpers read the column
 * order from x positions, press a header with a chosen mouse button held, and list the slots whose
 * detail flag is set.
 */
#include "Gui/Editors/EditorFixture.h"
#include "Engine/Processors/EditorKind.h"
#include "Gui/Editors/AudioProcessorEditorMode2.h"
#include "Gui/Editors/DescriptionEditor.h"
#include "Gui/Editors/ExternalProcessorEditor.h"
#include "Gui/RecordingMainComponent.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
class PluginDetailsTest : public EditorFixture
{
protected:
    /** Settings persist between controllers of one test, so both modes are set outright. */
    static juce::StringPairArray mode (bool multi)
    {
        juce::StringPairArray settings;
        settings.set ("pluginvisibility", multi ? "2" : "1");
        return settings;
    }

    /** The slots of the columns from left to right. */
    std::vector<int> columnOrder()
    {
        // Pairs are (x, slot), so sorting orders by left edge and breaks ties by slot number;
        // empty slots have no module and are skipped.
        std::vector<std::pair<int, int>> columns;
        for (int slot = 0; slot < PluginDetailsComponent::numSlots; ++slot)
            if (auto* module = strip().getModule (slot))
                columns.emplace_back (module->getX(), slot);
        std::sort (columns.begin(), columns.end());
        std::vector<int> slots;
        for (const auto& column : columns)
            slots.push_back (column.second);
        return slots;
    }

    // Presses the header of the slot's column with the given button held. It swaps the global
    // current modifiers only around mouseDown and then restores them, so later presses and tests
    // see no stuck button. The slot must have a module, because getModule is dereferenced before
    // the header check.
    void click (int slot, juce::ModifierKeys::Flags button)
    {
        auto* header = strip().getModule (slot)->getHeader();
        ASSERT_NE (header, nullptr);
        const auto saved = juce::ModifierKeys::currentModifiers;
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (button);
        header->mouseDown (mouseAt (*header, 2, 2));
        juce::ModifierKeys::currentModifiers = saved;
    }

    // Reads the window's detail flags, not the strip, so it reports expanded columns in slot order
    // whatever the layout.
    std::vector<int> expandedSlots() const
    {
        std::vector<int> slots;
        for (int i = 0; i < MainComponent::numModuleSlots; ++i)
            if (window->getModuleDetailFlag (i))
                slots.push_back (i);
        return slots;
    }
};
} // namespace

// The description column in slot 14 comes first and the other columns follow by ascending slot, in
// both visibility modes.
TEST_F (PluginDetailsTest, ColumnsStandDescriptionFirstThenBySlot)
{
    for (const bool multi : { false, true })
    {
        SCOPED_TRACE (multi);
        build (mode (multi));
        put (13, "Hall", noEditor);
        put (5, "Piano", noEditor);
        screen().refresh (true);
        EXPECT_EQ (columnOrder(), (std::vector<int> { 14, 5, 13 }));

        // Collapsed, every column is a title strip 1.4 rows wide, a gap apart.
        const int total = strip().getTotalWidth();
        // Three collapsed strips of 33 pixels, each followed by a gap g, give 3 * (33 + g).
        EXPECT_EQ (total, 3 * (33 + g));
        // In multi mode the row of columns is centred on 1000 / 2 + row / 12, so it starts half
        // the total width left of that; in single mode it starts one gap in.
        const int firstX = multi ? 1000 / 2 + row / 12 - total / 2 : g;
        // Every column starts at y 2 and is 300 - 2 - g tall, leaving a gap at the bottom.
        EXPECT_EQ (strip().getModule (14)->getBounds(), juce::Rectangle<int> (firstX, 2, 33, 300 - 2 - g));
        EXPECT_EQ (strip().getModule (5)->getX(), firstX + 33 + g);
    }
}

TEST_F (PluginDetailsTest, TitleStripsTakeTheGroupColourDimmedAndTurnWithTheColumn)
{
    build();
    put (9, "Echo", genericParameterEditor);
    // An empty name gives a column with no header; it is checked further down.
    put (2, "", genericParameterEditor);
    window->setModuleDetailFlag (9, true);
    screen().refresh (true);

    auto* echo = strip().getModule (9);
    ASSERT_NE (echo->getHeader(), nullptr);
    // The header colour is the slot's group colour darkened by 0.2.
    EXPECT_EQ (echo->getHeader()->colour, getSlotColour (*resources, 9).darker (0.2f));
    EXPECT_FALSE (echo->getHeader()->vertical);
    EXPECT_TRUE (strip().getModule (14)->getHeader()->vertical);
    EXPECT_EQ (echo->getName(), "Echo");
    EXPECT_EQ (strip().getModule (14)->getName(), "Description");

    // Collapsing turns the header even though nothing else moves.
    window->setModuleDetailFlag (9, false);
    // relayout alone, without a refresh, must update the orientation of the header.
    strip().relayout();
    EXPECT_TRUE (echo->getHeader()->vertical);

    // The column follows its editor's name when it paints.
    echo->getEditor()->setName ("Echo II");
    // The column takes its name from the editor at paint time, not when the editor is renamed.
    paint (strip());
    EXPECT_EQ (echo->getName(), "Echo II");

    // A module without a name: a column without header, which paints.
    auto* unnamed = strip().getModule (2);
    ASSERT_NE (unnamed, nullptr);
    EXPECT_EQ (unnamed->getHeader(), nullptr);
    window->setModuleDetailFlag (2, true);
    strip().relayout();
    // Painting an expanded column that has no header must still produce a valid image.
    EXPECT_TRUE (paint (strip()).isValid());
}

// Slots 2, 5 and 9 start expanded and 5 is current. Each case lists the columns still expanded at
// that strip width: 409 fits all three, at 330 slot 9 collapses, at 300 slot 2 follows, and at 100
// the current column stays even though it cannot fit.
TEST_F (PluginDetailsTest, ColumnsFarthestFromTheCurrentOneCollapseUntilTheyFit)
{
    struct Case
    {
        int width;
        std::vector<int> expanded;
    };
    for (const auto& c : { Case { 409, { 2, 5, 9 } }, Case { 330, { 2, 5 } }, Case { 300, { 5 } },
                           Case { 100, { 5 } } })
    {
        SCOPED_TRACE (c.width);
        build();
        for (const int slot : { 2, 5, 9 })
        {
            put (slot, "Stub " + juce::String (slot), noEditor);
            window->setModuleDetailFlag (slot, true);
        }
        screen().refresh (true);
        // A very wide strip and resized() first measure the natural width of the three expanded
        // columns, so each case narrows from the same 409-pixel layout.
        screen().stripWidth = 10000;
        screen().resized();
        ASSERT_EQ (strip().getTotalWidth(), 409);

        screen().stripWidth = c.width;
        strip().relayout();
        EXPECT_EQ (expandedSlots(), c.expanded);
        EXPECT_EQ (window->getCurrentModuleDetail(), 5);
        // Collapsed columns stay collapsed when there is room again.
        screen().stripWidth = 10000;
        strip().relayout();
        EXPECT_EQ (expandedSlots(), c.expanded);
    }
}

TEST_F (PluginDetailsTest, TheEditorKindChoosesTheEditor)
{
    build();
    put (14, "Stub", genericParameterEditor);
    put (0, "Generic", genericParameterEditor);
    put (1, "Hosted", hostedPluginEditor);
    // Kinds with no editor of their own, including the plain numbers 9, 20 and -1, must still give
    // a column that shows only its title.
    const int titleOnly[] = { noEditor, padSynthEditor, 9, spectrogramView, 20, -1 };
    for (int i = 0; i < 6; ++i)
        put (4 + i, "Kind " + juce::String (titleOnly[i]), titleOnly[i]);
    // Setting the flag on all 15 slots expands every column, so every column that can have an
    // editor builds one.
    for (int slot = 0; slot < 15; ++slot)
        window->setModuleDetailFlag (slot, true);
    screen().refresh (true);

    EXPECT_NE (dynamic_cast<AudioProcessorEditorMode2*> (strip().getModule (0)->getEditor()), nullptr);
    EXPECT_NE (dynamic_cast<ExternalProcessorEditor*> (strip().getModule (1)->getEditor()), nullptr);
    EXPECT_NE (dynamic_cast<DescriptionEditor*> (strip().getModule (14)->getEditor()), nullptr);
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (titleOnly[i]);
        auto* module = strip().getModule (4 + i);
        ASSERT_NE (module, nullptr);
        EXPECT_EQ (module->getEditor(), nullptr);
        // A title-only column asks for five rows of width whatever height it is offered.
        EXPECT_EQ (module->getPreferredWidth (296), 5 * row);
        EXPECT_EQ (module->getName(), "Kind " + juce::String (titleOnly[i]));
    }
}

// In single mode a left press expands the pressed column alone and makes it current, and a second
// press leaves it expanded. In multi mode a left press on a collapsed column adds it, while a
// press on an expanded one collapses it but still makes it current. A right press only asks for
// the chooser and changes neither flags nor the current column.
TEST_F (PluginDetailsTest, LeftClicksExpandOrToggleRightClicksOnlyAskForTheChooser)
{
    {
        SCOPED_TRACE ("single");
        build (mode (false));
        put (5, "Piano", noEditor);
        put (13, "Hall", noEditor);
        window->showModuleDetails (5);
        screen().refresh (true);
        click (13, juce::ModifierKeys::leftButtonModifier);
        EXPECT_EQ (expandedSlots(), (std::vector<int> { 13 }));
        EXPECT_EQ (window->getCurrentModuleDetail(), 13);
        click (13, juce::ModifierKeys::leftButtonModifier);
        EXPECT_EQ (expandedSlots(), (std::vector<int> { 13 }));
    }

    build (mode (true));
    put (5, "Piano", genericParameterEditor);
    put (13, "Hall", noEditor);
    window->setModuleDetailFlag (5, true);
    screen().refresh (true);
    click (13, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (expandedSlots(), (std::vector<int> { 5, 13 }));
    EXPECT_EQ (window->getCurrentModuleDetail(), 13);
    // Each left press restarts the outline flash at full strength.
    EXPECT_EQ (strip().getHighlight(), 1.0f);
    click (5, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (expandedSlots(), (std::vector<int> { 13 }));
    EXPECT_EQ (window->getCurrentModuleDetail(), 5);

    click (13, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (expandedSlots(), (std::vector<int> { 13 }));
    EXPECT_EQ (window->getCurrentModuleDetail(), 5);
    EXPECT_EQ (screen().choosers, juce::Array<int> ({ 13 }));

    // The editor's empty top band lets the press through to the title bar.
    click (5, juce::ModifierKeys::leftButtonModifier);
    auto* piano = strip().getModule (5);
    ASSERT_TRUE (piano->getEditor()->isVisible());
    // A point a quarter of the way across and half a row down lies in the editor's top band, yet
    // the hit test returns the header.
    EXPECT_EQ (piano->getComponentAt (piano->getWidth() / 4, row / 2), piano->getHeader());
}

TEST_F (PluginDetailsTest, NarrowColumnsHideTheirEditor)
{
    build();
    put (5, "Piano", genericParameterEditor);
    window->setModuleDetailFlag (5, true);
    screen().refresh (true);
    auto* piano = strip().getModule (5);
    for (const int width : { 60, 61 })
    {
        piano->setSize (width, 200);
        // The editor is hidden at 60 pixels and shown from 61 on.
        EXPECT_EQ (piano->getEditor()->isVisible(), width > 60) << width;
    }
    // At 61 by 200 the editor is inset by one pixel on every side: 61 - 2 = 59 and 200 - 2 = 198.
    EXPECT_EQ (piano->getEditor()->getBounds(), juce::Rectangle<int> (1, 1, 59, 198));
}

TEST_F (PluginDetailsTest, TheCurrentColumnFlashesWhiteAndFadesToBlack)
{
    build();
    put (5, "Piano", noEditor);
    screen().refresh (true);
    auto* piano = strip().getModule (5);
    // Samples the outline pixel one to the left of the column and 20 pixels down.
    const auto outlineAt = [&] { return paint (strip()).getPixelAt (piano->getX() - 1, piano->getY() + 20); };

    EXPECT_EQ (strip().getHighlight(), 1.0f);
    EXPECT_EQ (outlineAt(), juce::Colours::white);
    strip().timerCallback();
    // One tick leaves a grey near 204, about 0.8 of 255. Four more ticks reach zero, so the fade
    // lasts five ticks, and further ticks keep it at zero.
    EXPECT_TRUE (std::abs (outlineAt().getRed() - 204) <= 3);
    for (int tick = 1; tick < 5; ++tick)
        strip().timerCallback();
    EXPECT_EQ (strip().getHighlight(), 0.0f);
    EXPECT_EQ (outlineAt(), juce::Colours::black);
    strip().timerCallback();
    EXPECT_EQ (strip().getHighlight(), 0.0f);

    // Without a column for the current slot nothing is drawn.
    window->setCurrentModuleDetail (7);
    strip().relayout();
    EXPECT_EQ (outlineAt().getAlpha(), 0);
}

TEST_F (PluginDetailsTest, ARebuildDeletesTheOldEditorsAndFreesReplacedModules)
{
    build();
    bool firstDeleted = false;
    // put returns the stub, whose deleted pointer is set when the stub is destroyed.
    put (5, "First", genericParameterEditor).deleted = &firstDeleted;
    window->setModuleDetailFlag (5, true);
    screen().refresh (true);

    // The slot lets go of the first module; its column still shows it.
    put (5, "Second", genericParameterEditor);
    put (5, "Third", genericParameterEditor);
    controller->getSlot (5).releaseRetired();
    EXPECT_FALSE (firstDeleted);
    EXPECT_EQ (strip().getModule (5)->getName(), "First");

    const auto before = logLines().size();
    // The rebuild frees First, shows Third, and logs exactly one editor close.
    screen().refresh (true);
    EXPECT_TRUE (firstDeleted);
    EXPECT_EQ (strip().getModule (5)->getName(), "Third");
    const auto lines = logLines();
    ASSERT_EQ (lines.size(), before + 1);
    EXPECT_EQ (lines[lines.size() - 1], "Close AudioProcessorEditor");

    // An emptied slot loses its column; the description column always stays.
    controller->getSlot (5).clear();
    screen().refresh (true);
    EXPECT_EQ (strip().getModule (5), nullptr);
    EXPECT_NE (strip().getModule (14), nullptr);
}
} // namespace corvane
