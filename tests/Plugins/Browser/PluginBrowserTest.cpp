/*
 * Drives a PluginBrowser opened through the fixture and checks it from outside. It covers the log
 * markers while it exists, its row-based layout at two window sizes, its help pages and
 * rectangles, its button texts, its category tree, how scanned types are sorted and split into
 * tables, and how clicks on tree labels switch the table model and move the highlight. Clicks are
 * sent as mouse events through the window's peer, so the window must be on the desktop before the
 * first press. Tests that need scanned types write them with writeScanned before calling open().
 */
#include "BrowserFixture.h"
#include "Gui/HelpComponent.h"
#include "Gui/HelpTextComponent.h"

#include "Plugins/Browser/ItemLabel.h"
#include "Plugins/Browser/PluginCategoryItem.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
// Adds helpers that find a tree item's label and send mouse presses to it, plus a fixed set of
// four scanned types whose names test natural and case-insensitive sorting.
class PluginBrowserTest : public BrowserFixture
{
protected:
    // Returns null rather than failing when the tree has no row for the item, for example when its
    // parent is closed; the test on destroyed labels relies on that.
    ItemLabel* label (PluginBrowser& p, int item)
    {
        settle();
        // The tree wraps the item's own component in a row component of its own.
        auto* row = p.getTree().getItemComponent (&p.getItem (item));
        // The item's own component is taken to be child 0 of the row; the dynamic_cast yields null
        // if that child is anything but an ItemLabel.
        return row != nullptr ? dynamic_cast<ItemLabel*> (row->getChildComponent (0)) : nullptr;
    }

    /** A press and release through the window's mouse input, `from` and `to` in the label's coordinates. */
    void press (juce::Component& target, juce::Point<int> from, juce::Point<int> to)
    {
        // JUCE only gives a window a peer once it is on the desktop, and the events below need
        // that peer; later calls skip this step.
        if (! window->isOnDesktop())
        {
            window->setVisible (true);
            window->addToDesktop (0);
        }
        auto* peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        // Both points are converted into window coordinates, because the peer takes positions
        // relative to its own component.
        const auto down = window->getLocalPoint (&target, from).toFloat();
        const auto up = window->getLocalPoint (&target, to).toFloat();
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        // Sends five events, each 10 ms after the last: a move to `from` with no button, a press
        // there, a drag to the midpoint, a drag to `to`, and a release at `to`. With from equal to
        // to this is a plain click, and the midpoint step makes a press that ends elsewhere a real
        // drag.
        auto time = juce::Time::currentTimeMillis();
        const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
        peer->handleMouseEvent (mouse, down, {}, 0.0f, 0.0f, time);
        peer->handleMouseEvent (mouse, down, left, 0.0f, 0.0f, time += 10);
        peer->handleMouseEvent (mouse, (down + up) / 2.0f, left, 0.0f, 0.0f, time += 10);
        peer->handleMouseEvent (mouse, up, left, 0.0f, 0.0f, time += 10);
        peer->handleMouseEvent (mouse, up, {}, 0.0f, 0.0f, time += 10);
    }

    // Fails the test at once on a null label, so that click (label (...)) is a single step.
    void click (ItemLabel* target)
    {
        ASSERT_NE (target, nullptr);
        click (*target);
    }

    // Presses and releases at the centre of the target, which makes a plain click.
    void click (juce::Component& target) { press (target, target.getLocalBounds().getCentre(), target.getLocalBounds().getCentre()); }

    // Two instruments and two effects. Under a natural, case-insensitive sort, Synth 2 comes
    // before Synth 10 and alpha comes before Beta.
    void writeFixtureTypes()
    {
        writeScanned (description ("Synth 10", "VST3", true, "/plugins/Synth10.vst3", 1));
        writeScanned (description ("Synth 2", "VST3", true, "/plugins/Synth2.vst3", 2));
        writeScanned (description ("Beta", "VST3", false, "/plugins/Beta.vst3", 3));
        writeScanned (description ("alpha", "VST", false, "/plugins/alpha.so", 4));
    }
};
} // namespace

// The >> marker must be in the log once the browser exists, and << must appear only after the
// window deletes its main content.
TEST_F (PluginBrowserTest, PausesRecognitionWhileItExists)
{
    auto& p = open();
    EXPECT_EQ (p.getName(), "PluginBrowser");
    EXPECT_TRUE (logLines().contains (">>"));
    EXPECT_FALSE (logLines().contains ("<<"));
    window->deleteMainContent();
    EXPECT_TRUE (logLines().contains ("<<"));
}

TEST_F (PluginBrowserTest, LaysItselfOutInRowsOfTheMainComponent)
{
    // The expected geometry for one window size. At both sizes the heading is 1.5 rows tall (39 =
    // 1.5 × 26, 60 = 1.5 × 40).
    struct Case
    {
        int width, height, row;
        juce::Rectangle<int> heading;
        int buttonY, buttonWidth;
        std::array<int, 8> buttonX;
        juce::Rectangle<int> close, tree, table;
        std::array<int, 4> columns;
        int fileMinimum, rowHeight;
    };
    // The button x positions leave a wider gap before the second and fifth buttons: 132 instead of
    // 120 at 1000 wide, and 198 instead of 180 at 1500 wide.
    const Case cases[] = {
        { 1000, 667, 26, { 0, 0, 1000, 39 }, 49, 120, { 4, 136, 256, 376, 508, 628, 748, 868 }, { 957, 4, 39, 39 },
          { 4, 84, 250, 584 }, { 258, 84, 738, 584 }, { 50, 250, 125, 250 }, 125, 20 },
        { 1500, 1000, 40, { 0, 0, 1500, 60 }, 76, 180, { 6, 204, 384, 564, 762, 942, 1122, 1302 }, { 1434, 6, 60, 60 },
          { 6, 130, 375, 872 }, { 387, 130, 1107, 872 }, { 75, 375, 187, 375 }, 187, 32 },
    };
    auto& p = open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        window->setSize (c.width, c.height);
        // Both the window and the browser are resized, so the browser's bounds match the case
        // exactly before its row height is read.
        p.setBounds (0, 0, c.width, c.height);
        // An ASSERT rather than an EXPECT, because every later figure in the case depends on this
        // row height.
        ASSERT_EQ (p.getRowHeight(), c.row);
        EXPECT_EQ (p.getHeading().getBounds(), c.heading);
        for (int i = 0; i < PluginBrowser::numButtons; ++i)
            EXPECT_EQ (p.getButton (i).getBounds(), juce::Rectangle<int> (c.buttonX[(size_t) i], c.buttonY, c.buttonWidth, c.row))
                << p.getButton (i).getButtonText();
        EXPECT_EQ (p.getCloseButton().getBounds(), c.close);
        EXPECT_EQ (p.getTree().getBounds(), c.tree);
        EXPECT_EQ (p.getTable().getBounds(), c.table);

        auto& header = p.getTable().getHeader();
        EXPECT_EQ (header.getHeight(), c.row);
        EXPECT_EQ (p.getTable().getRowHeight(), c.rowHeight);
        // Only visible columns are counted (the true argument), and the loop below needs exactly
        // the four column ids 1 to 4.
        ASSERT_EQ (header.getNumColumns (true), 4);
        const char* titles[] = { "Show", "Name", "Format", "File" };
        for (int column = 1; column <= 4; ++column)
        {
            EXPECT_EQ (header.getColumnName (column), titles[column - 1]);
            EXPECT_EQ (header.getColumnWidth (column), c.columns[(size_t) column - 1]);
        }
        // A column is never narrower than its minimum.
        header.setColumnWidth (4, 1);
        // When asked for width 1, File drops to its minimum: 125 at 1000 wide and 187 at 1500
        // wide.
        EXPECT_EQ (header.getColumnWidth (4), c.fileMinimum);
        // Asked for width 1, the Name column keeps its laid-out width (250 at 1000 wide).
        header.setColumnWidth (2, 1);
        EXPECT_EQ (header.getColumnWidth (2), c.columns[1]);

        // A freshly made item component is 8 rows wide and 1 row high, so 208 × 26 at the smaller
        // size.
        const auto made = p.getItem (PluginBrowser::vstiItem).createItemComponent();
        ASSERT_NE (dynamic_cast<ItemLabel*> (made.get()), nullptr);
        EXPECT_EQ (made->getWidth(), 8 * c.row);
        EXPECT_EQ (made->getHeight(), c.row);
    }

    // The console is built on its own, outside the browser. At 600 × 400 the log editor spans y 10
    // to 270, and the help editor sits 10 below it, ending at 390 with a 10-pixel margin.
    PluginBrowser::ScannerConsole console;
    console.resized();
    EXPECT_EQ (console.getBounds(), juce::Rectangle<int> (0, 0, 600, 400));
    EXPECT_EQ (console.logEditor.getBounds(), juce::Rectangle<int> (10, 10, 580, 260));
    EXPECT_EQ (console.helpEditor.getBounds(), juce::Rectangle<int> (10, 280, 580, 110));
    EXPECT_TRUE (console.logEditor.isMultiLine() && console.logEditor.isReadOnly());
    EXPECT_TRUE (console.helpEditor.isMultiLine() && console.helpEditor.isReadOnly());
}

TEST_F (PluginBrowserTest, HelpExplainsTheTreeTheTableAndTheButtonRow)
{
    auto& p = open();
    // The test owns the help component, and the unique_ptr deletes it when the test ends.
    const std::unique_ptr<HelpComponent> help (window->createHelpComponent (0));
    ASSERT_NE (help, nullptr) << "the main component asks the page";
    EXPECT_EQ (help->getTitle(), "Plugin Manager, Interactive Help Pages");
    // With integer division, 2 * 1000 / 3 is 666.
    EXPECT_EQ (help->getTextWidth(), 2 * 1000 / 3);

    // In the main component's coordinates: the page sits a gap below its top.
    ASSERT_NE (p.getHelpRectangles(), nullptr);
    // The gap is 4. The tree at y 84 in the browser is at 88 here and 4 shorter. The third
    // rectangle's width of 984 runs from the first button at x 4 to the last button's right edge
    // at 868 + 120.
    const std::map<int, juce::Rectangle<int>> explained {
        { 76, { 4, 88, 250, 580 } }, { 77, { 258, 88, 738, 580 } }, { 78, { 4, 53, 984, 26 } }
    };
    EXPECT_EQ (*p.getHelpRectangles(), explained) << "the row runs from Clear to Reverb IR Folder";

    const char* titles[] = { "Plugin Categories", "Plugin List", "Options" };
    // Walks the pages with the Next button, checking the index before each click. After the third
    // click the label still reads Page 3 of 3, so Next stays on the last page.
    for (int page = 0; page < 3; ++page)
    {
        EXPECT_EQ (help->getCurrentPageIndex(), page);
        ASSERT_NE (help->getHelpText(), nullptr) << page;
        EXPECT_TRUE (help->getHelpText()->getText().getText().startsWith (titles[page])) << page;
        help->buttonClicked (help->getNextButton());
    }
    EXPECT_EQ (help->getPageLabel()->getText(), "Page 3 of 3");
}

TEST_F (PluginBrowserTest, ButtonsCarryTheirTextsAndTooltips)
{
    auto& p = open();
    const char* texts[] = { "Clear", "Scan (safe)", "Scan (unsafe)", "Scan one file", "Plugin Folders", "SFZ Folder",
                            "Cabinet IR Folder", "Reverb IR Folder" };
    // The button indices follow the order of these texts, which is also their left-to-right order
    // in the layout test.
    for (int i = 0; i < PluginBrowser::numButtons; ++i)
    {
        EXPECT_EQ (p.getButton (i).getButtonText(), texts[i]);
        EXPECT_TRUE (p.getButton (i).getTooltip().isNotEmpty());
    }
    EXPECT_EQ (p.getButton (PluginBrowser::scanOneFileButton).getTooltip(), "Add a single plugin by selecting a file");
    EXPECT_EQ (p.getHeading().getText(), "Manage Plugins  (add 3rd party instrument- and effect-plugins here)");
    EXPECT_EQ (p.getHeading().findColour (juce::Label::textColourId), juce::Colour (0xffb0b0b0));
}

TEST_F (PluginBrowserTest, TreeHoldsTheCategoriesUnderAHiddenRoot)
{
    auto& p = open();
    auto& tree = p.getTree();
    EXPECT_EQ (tree.getRootItem(), &p.getRootItem());
    EXPECT_FALSE (tree.isRootItemVisible());
    EXPECT_EQ (tree.findColour (juce::TreeView::backgroundColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (p.getTable().findColour (juce::ListBox::backgroundColourId), juce::Colour (0xffffffff));
    // The hidden root holds only the All item, and every other category hangs beneath it.
    EXPECT_EQ (p.getRootItem().getNumSubItems(), 1);

    struct Case
    {
        int item;
        const char* name;
        const char* parent;
        bool subItems, open;
        int index; // among its parent's items
    };
    // The index field gives the item's place among its siblings; for example, Instruments,
    // Effects, Impulse Responses and Midi Machines are children 0 to 3 of All.
    const Case cases[] = {
        { PluginBrowser::allItem, "All Plugins and Samplebanks", "Root", true, true, 0 },
        { PluginBrowser::instrumentsItem, "Instruments", "All Plugins and Samplebanks", true, true, 0 },
        { PluginBrowser::vstiItem, "VSTi", "Instruments", false, false, 0 },
        { PluginBrowser::sfzItem, "SFZ", "Instruments", false, false, 1 },
        { PluginBrowser::effectsItem, "Effects", "All Plugins and Samplebanks", true, true, 1 },
        { PluginBrowser::vstItem, "VST", "Effects", false, false, 0 },
        { PluginBrowser::impulseResponsesItem, "Impulse Responses", "All Plugins and Samplebanks", true, true, 2 },
        { PluginBrowser::cabinetsItem, "Cabinets", "Impulse Responses", false, false, 0 },
        { PluginBrowser::reverbsItem, "Reverbs", "Impulse Responses", false, false, 1 },
        { PluginBrowser::midiMachinesItem, "Midi Machines", "All Plugins and Samplebanks", false, false, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& item = p.getItem (c.item);
        EXPECT_EQ (item.getName(), c.name);
        // The cast requires every parent, the root included, to be a PluginCategoryItem; the
        // root's name is Root.
        auto* parent = dynamic_cast<PluginCategoryItem*> (item.getParentItem());
        ASSERT_NE (parent, nullptr);
        EXPECT_EQ (parent->getName(), c.parent);
        EXPECT_EQ (parent->getSubItem (c.index), &item);
        EXPECT_EQ (item.mightContainSubItems(), c.subItems);
        EXPECT_EQ (item.isOpen(), c.open);
        EXPECT_EQ (item.getItemHeight(), 26);
        // Each item points at the model that the browser keeps for the same index. The root has no
        // model, which is checked after the loop.
        EXPECT_EQ (item.getModel(), &p.getModel (c.item));
    }
    EXPECT_EQ (p.getRootItem().getModel(), nullptr);
}

TEST_F (PluginBrowserTest, SortsAndSplitsWhatTheControllerLists)
{
    writeFixtureTypes();
    auto& p = open();
    const auto all = tableNames (p);
    // The built-in MIDI machines come along; the scanned types sort naturally, ignoring case.
    EXPECT_EQ (p.getTable().getModel(), &p.getModel (PluginBrowser::allItem));
    // The All table runs through the category lists in turn, so the instruments Synth 2 and Synth
    // 10 come before alpha and Beta, although a single case-insensitive sort would put alpha
    // first. Each list keeps natural name order.
    EXPECT_EQ (all.indexOf ("Synth 2"), 0);
    EXPECT_EQ (all.indexOf ("Synth 10"), 1);
    EXPECT_EQ (all.indexOf ("alpha"), 2);
    EXPECT_EQ (all.indexOf ("Beta"), 3);
    EXPECT_EQ (p.getCategoryLists()[vstInstrumentCategory].getNames(), juce::StringArray ({ "Synth 2", "Synth 10" }));
    EXPECT_EQ (p.getCategoryLists()[vstEffectCategory].getNames(), juce::StringArray ({ "alpha", "Beta" }));
    for (const auto& d : p.getCategoryLists()[midiMachineCategory])
        EXPECT_EQ (d.pluginFormatName, "MidiMachine");
    // The four scanned types plus every MIDI machine make up the whole All table here.
    EXPECT_EQ (all.size(), 4 + p.getCategoryLists()[midiMachineCategory].size());

    // A category whose lists are empty shows an empty table.
    click (label (p, PluginBrowser::reverbsItem));
    EXPECT_EQ (p.getTable().getModel(), &p.getModel (PluginBrowser::reverbsItem));
    EXPECT_EQ (p.getTable().getNumRows(), 0);
}

TEST_F (PluginBrowserTest, LabelClicksSwitchTheTableAndMoveTheHighlight)
{
    writeFixtureTypes();
    auto& p = open();
    auto* vsti = label (p, PluginBrowser::vstiItem);
    auto* vst = label (p, PluginBrowser::vstItem);
    ASSERT_TRUE (vsti != nullptr && vst != nullptr);
    // Nothing is highlighted at first, and labels draw their text in 0xff555555.
    EXPECT_EQ (p.getHighlightedLabel(), nullptr);
    EXPECT_EQ (vsti->findColour (juce::Label::textColourId), juce::Colour (0xff555555));

    click (*vsti);
    EXPECT_EQ (p.getTable().getModel(), &p.getModel (PluginBrowser::vstiItem));
    EXPECT_EQ (tableNames (p), juce::StringArray ({ "Synth 2", "Synth 10" }));
    // The clicked label becomes the highlight, with white text on a 0xff808080 background.
    EXPECT_EQ (p.getHighlightedLabel(), vsti);
    EXPECT_EQ (vsti->findColour (juce::Label::textColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (vsti->findColour (juce::Label::backgroundColourId), juce::Colour (0xff808080));

    click (*vst);
    EXPECT_EQ (tableNames (p), juce::StringArray ({ "alpha", "Beta" }));
    EXPECT_EQ (p.getHighlightedLabel(), vst);
    // The label that loses the highlight returns to the plain text colour on a fully transparent
    // background.
    EXPECT_EQ (vsti->findColour (juce::Label::textColourId), juce::Colour (0xff555555));
    EXPECT_EQ (vsti->findColour (juce::Label::backgroundColourId), juce::Colour (0x00ffffff));

    // The highlighted label again: the same model stays, nothing moves.
    auto* modelBefore = p.getTable().getModel();
    click (*vst);
    EXPECT_EQ (p.getTable().getModel(), modelBefore);
    EXPECT_EQ (p.getHighlightedLabel(), vst);

    // Pressed here, released elsewhere: nothing switches.
    press (*vsti, vsti->getLocalBounds().getCentre(), { vsti->getWidth() / 2, vsti->getHeight() * 4 });
    EXPECT_EQ (p.getTable().getModel(), &p.getModel (PluginBrowser::vstItem));
    EXPECT_EQ (p.getHighlightedLabel(), vst);

    // refreshLists sets the table back to the All model, whichever category was shown before.
    p.refreshLists();
    EXPECT_EQ (p.getTable().getModel(), &p.getModel (PluginBrowser::allItem));
}

TEST_F (PluginBrowserTest, LabelDestroyedWhileHighlightedEmptiesTheSlot)
{
    auto& p = open();
    click (label (p, PluginBrowser::cabinetsItem));
    ASSERT_NE (p.getHighlightedLabel(), nullptr);
    p.getItem (PluginBrowser::impulseResponsesItem).setOpen (false); // the tree deletes the rows it hides
    EXPECT_EQ (label (p, PluginBrowser::cabinetsItem), nullptr);
    // The browser must forget a highlighted label once the tree deletes it; otherwise it would
    // keep a pointer to a destroyed component.
    EXPECT_EQ (p.getHighlightedLabel(), nullptr);
}

TEST_F (PluginBrowserTest, DoubleClickTogglesARowScrolledOutOfView)
{
    // Sixty effects are more rows than the table shows, so row 59 has no cell component until the
    // table is scrolled to it.
    for (int i = 0; i < 60; ++i)
        writeScanned (description ("Effect " + juce::String (i), "VST3", false, "/plugins/Effect" + juce::String (i) + ".vst3", 100 + i));
    auto& p = open();
    click (label (p, PluginBrowser::vstItem));
    auto& table = p.getTable();
    ASSERT_EQ (table.getNumRows(), 60);
    EXPECT_EQ (table.getCellComponent (PluginListModel::showColumn, 59), nullptr);

    // Counts clicks on the first row's toggle, to show that a double-click sets the toggle's state
    // without sending a notification.
    struct Counter : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++clicks; }
        void buttonStateChanged (juce::Button*) override {}
        int clicks = 0;
    } counter;
    auto* first = dynamic_cast<juce::ToggleButton*> (table.getCellComponent (PluginListModel::showColumn, 0));
    ASSERT_NE (first, nullptr);
    first->addListener (&counter);

    // A double-click on the Name column flips the Show state. Row 59 has no toggle, so only the
    // hidden set changes; row 0's existing toggle is updated in place.
    p.getModel (PluginBrowser::vstItem).cellDoubleClicked (59, PluginListModel::nameColumn, anyMouseEvent (p));
    p.getModel (PluginBrowser::vstItem).cellDoubleClicked (0, PluginListModel::nameColumn, anyMouseEvent (p));
    EXPECT_FALSE (first->getToggleState());
    EXPECT_EQ (counter.clicks, 0) << "toggles are set without notification";
    EXPECT_EQ (p.getHiddenPlugins().size(), 2u);
    first->removeListener (&counter);

    // Once scrolled into view, row 59's new toggle reads the hidden set and shows the earlier
    // double-click as off.
    table.scrollToEnsureRowIsOnscreen (59);
    auto* last = dynamic_cast<juce::ToggleButton*> (table.getCellComponent (PluginListModel::showColumn, 59));
    ASSERT_NE (last, nullptr);
    EXPECT_FALSE (last->getToggleState());

    // Switching categories, shrinking and double-clicking again after the table dropped its cells.
    click (label (p, PluginBrowser::sfzItem));
    p.setSize (400, 200);
    click (label (p, PluginBrowser::vstItem));
    // This second double-click on row 59 shows it again. The later double-click goes through the
    // All model after refreshLists, while the table's earlier cells are gone.
    p.getModel (PluginBrowser::vstItem).cellDoubleClicked (59, PluginListModel::nameColumn, anyMouseEvent (p));
    p.refreshLists();
    p.getModel (PluginBrowser::allItem).cellDoubleClicked (0, PluginListModel::nameColumn, anyMouseEvent (p));
    EXPECT_EQ (p.getHiddenPlugins().count ("/plugins/Effect59.vst3"), 0u);
}
} // namespace corvane
