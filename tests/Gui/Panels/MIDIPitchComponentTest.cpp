/*
 * Checks the articulation panel against the controller it edits, for the bass and guitar editions.
 * Each test builds the panel through buildPanel and then works one of two ways: it sets a value on
 * the controller and calls refresh(), or it picks a list item with notification and reads the
 * value back from the controller. Legato maps stored times to item texts or free text. Aftertouch
 * follows its control without a refresh. Bends combine a mode and a range in one list, and that
 * row exists only where getBendsList() is not null.
 */
#include "Gui/Panels/MIDIPitchComponent.h"
#include "Gui/Panels/RackPanelTest.h"

namespace corvane
{
namespace
{
class ArticulationPanelTest : public test::RackPanelTest
{
protected:
    // The old panel is reset before buildMain, because it was built over the previous main and
    // controller. Otherwise it would briefly refer to objects that are being replaced.
    MIDIPitchComponent& buildPanel (int kind)
    {
        panel.reset();
        buildMain (kind);
        panel = std::make_unique<MIDIPitchComponent> (*main, *controller);
        // A fixed size gives the row layout that the bass test measures through getY().
        panel->setBounds (0, 0, 300, 120);
        return *panel;
    }

    void TearDown() override
    {
        // The panel goes first, so it is destroyed before the base fixture tears down the main and
        // controller it refers to.
        panel.reset();
        RackPanelTest::TearDown();
    }

    std::unique_ptr<MIDIPitchComponent> panel;
};
} // namespace

TEST_F (ArticulationPanelTest, StoredLegatoShowsAsTextAndEachPickStoresItsTime)
{
    auto& articulation = buildPanel (ProductKinds::bass);
    auto& legato = articulation.getLegatoList();
    // Each row holds a stored value, the text it should show, and the expected selected index. An
    // index of -1 means the text is shown with no item selected, even where an item stores that
    // very value (2, 20 and 1000). Values of 1000 and above show "Infinite sustain".
    const struct
    {
        int stored;
        const char* text;
        int selected;
    } shown[] = {
        { 0, "Disabled", 0 },
        { 2, "Enabled / 2ms", -1 },
        { 20, "Enabled / 20ms", -1 },
        { 999, "Enabled / 1 second", 9 },
        { 1000, "Infinite sustain", -1 },
        { 1500, "Infinite sustain", -1 },
    };
    for (const auto& c : shown)
    {
        controller->setLegato (c.stored);
        articulation.refresh();
        EXPECT_EQ (legato.getText(), c.text) << c.stored;
        EXPECT_EQ (legato.getSelectedIndex(), c.selected) << c.stored;
    }

    const int picked[] = { 0, 2, 5, 10, 20, 50, 100, 250, 500, 999, 1000 };
    // The item count must equal the table size, so the loop below pairs every item with its stored
    // time.
    ASSERT_EQ (legato.getNumItems(), (int) std::size (picked));
    for (int index = (int) std::size (picked) - 1; index >= 0; --index)
    {
        legato.setSelectedIndex (index, true);
        // Each pick must write exactly the listed time; for example, index 9 stores 999 and index
        // 10 stores 1000.
        EXPECT_EQ (controller->getControlInt (ControlIds::Legato), picked[index]) << legato.getItemName (index);
    }

    // Picking "Enabled / 20 ms" shows the stored value's own text at the next refresh.
    legato.setSelectedIndex (4, true);
    articulation.refresh();
    EXPECT_EQ (legato.getText(), "Enabled / 20ms");
}

TEST_F (ArticulationPanelTest, AfterTouchFollowsItsControl)
{
    auto& articulation = buildPanel (ProductKinds::bass);
    auto& afterTouch = articulation.getAfterTouchList();
    afterTouch.setSelectedIndex (1, true);
    EXPECT_TRUE (controller->getAfterTouch());
    afterTouch.setSelectedIndex (0, true);
    EXPECT_FALSE (controller->getAfterTouch());

    // No refresh() call comes before the check: a normalised 1.0 on the control selects "Enabled"
    // straight away, unlike legato and bends.
    controller->setControlNormalised (ControlIds::AfterTouch, 1.0f, -1);
    EXPECT_EQ (afterTouch.getSelectedIndex(), 1) << "a MIDI controller's change shows at once";
    EXPECT_EQ (afterTouch.getText(), "Enabled");
}

TEST_F (ArticulationPanelTest, BendsShowTheModeAndRangeAndPicksStoreBoth)
{
    auto& articulation = buildPanel (ProductKinds::guitar);
    ASSERT_NE (articulation.getBendsList(), nullptr);
    auto& bends = *articulation.getBendsList();

    controller->setPitchBends (0);
    articulation.refresh();
    EXPECT_EQ (bends.getSelectedIndex(), 0);
    EXPECT_EQ (bends.getText(), "Disabled");

    controller->setPitchBends (2);
    controller->setPitchBendRange (12);
    articulation.refresh();
    // Mode 2 with range 12 is composed into a text with two blanks, which matches no item name, so
    // nothing is selected.
    EXPECT_EQ (bends.getText(), "Enabled  (Range 12)") << "two blanks: no item carries this text";
    EXPECT_EQ (bends.getSelectedIndex(), -1);

    controller->setPitchBends (0);
    controller->setPitchBendRange (4);
    articulation.refresh();
    // One pick writes both values: the range 12 and the bends mode 2.
    bends.setSelectedIndex (2, true); // "Bend, Range 12"
    EXPECT_EQ (controller->getPitchBendRange(), 12);
    EXPECT_EQ (controller->getControlInt (ControlIds::PitchBends), 2);
    bends.setSelectedIndex (0, true); // "Disabled"
    EXPECT_EQ (controller->getControlInt (ControlIds::PitchBends), 0);
    EXPECT_EQ (controller->getPitchBendRange(), 12) << "switching bends off keeps the range";

    controller->setPitchBends (2);
    articulation.refresh();
    const auto before = bends.getText();
    // The range moves through its control, but the list keeps its earlier text until refresh() is
    // called.
    controller->setControlNormalised (ControlIds::PitchBendRange, 0.0f, -1);
    EXPECT_NE (controller->getPitchBendRange(), 12);
    EXPECT_EQ (bends.getText(), before) << "a range change alone waits for the refresh";

    TWComponent owner (resources.get());
    HelpPageList pages;
    articulation.addHelpMarkers (owner, pages);
    // The guitar edition registers one help page more than the bass edition checked below.
    EXPECT_EQ (pages, (HelpPageList { 42, 45, 46 }));
    EXPECT_EQ (articulation.getLearnTarget (ControlIds::PitchBends), &bends);
}

TEST_F (ArticulationPanelTest, TheBassEditionHasNoBendsRow)
{
    auto& articulation = buildPanel (ProductKinds::bass);
    EXPECT_EQ (articulation.getBendsList(), nullptr);
    // The bass edition still reports three rows; the bends row just has no list.
    EXPECT_EQ (articulation.getNumRows(), 3) << "the third row's height stays empty";
    EXPECT_EQ (articulation.getLearnTarget (ControlIds::PitchBends), nullptr);
    EXPECT_EQ (articulation.getLearnTarget (ControlIds::Legato), &articulation.getLegatoList());
    EXPECT_EQ (articulation.getLearnTarget (ControlIds::AfterTouch), &articulation.getAfterTouchList());
    // The value 6 holds for g = 4: 4 + round (2.4) = 6.
    EXPECT_EQ (articulation.getLegatoList().getY(), 6) << "legato takes the first row: g + round (0.6 g)";

    TWComponent owner (resources.get());
    HelpPageList pages;
    articulation.addHelpMarkers (owner, pages);
    EXPECT_EQ (pages, (HelpPageList { 45, 46 }));
}
} // namespace corvane
