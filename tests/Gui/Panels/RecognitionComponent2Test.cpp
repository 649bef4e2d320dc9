/*
 * Tests the tracking panel, a RecognitionComponent2 built at 300 x 140 over the main component and
 * controller that DevicePanelTest creates with a fake device. Each test builds a fresh panel for
 * one edition kind through makePanel. It then drives either the controller or the panel's widgets
 * and checks that the other side follows. The areas covered are rows and type items per edition,
 * the noise-gate warning, the type list's mapping to polyphony, the pages and boxes the lists
 * open, the input meter's colour once notes are recognised, and the help markers.
 */
#include "Application/TarnwickInterface.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Gui/Panels/DevicePanelTest.h"
#include "Gui/Panels/NoiseGateMeterComponent.h"
#include "Gui/Panels/RecognitionComponent2.h"
#include "Gui/Panels/TuningComponent.h"
#include "Recognition/StandardRecognisers.h"
#include "Support/PluckedString.h"

#include <cmath>

namespace corvane
{
using namespace corvane::test;

namespace
{
// Fixture holding one panel at a time: makePanel replaces it and TearDown drops it.
class TrackingPanelTest : public DevicePanelTest
{
protected:
    RecognitionComponent2& makePanel (int kind)
    {
        // buildWithFake must run first, because the panel's constructor takes the main component
        // and controller that it creates.
        buildWithFake (kind);
        panel = std::make_unique<RecognitionComponent2> (*main, *controller);
        panel->setBounds (0, 0, 300, 140);
        return *panel;
    }

    void TearDown() override
    {
        // The panel refers to main and controller, so it is destroyed before the base TearDown
        // frees them.
        panel.reset();
        DevicePanelTest::TearDown();
    }

    std::unique_ptr<RecognitionComponent2> panel;
};
} // namespace

TEST_F (TrackingPanelTest, RowsDependOnTheEdition)
{
    struct Case
    {
        int kind;
        bool tuningRow;
        juce::StringArray types;
        bool warning;
    };
    // Each case gives an edition kind, whether a tuning row exists, the type list's items in
    // order, and whether the gate warning image exists.
    const Case cases[] = {
        { 20, false, { "Monophonic" }, false },
        { 10, true, { "Monophonic", "Polyphonic" }, true },
        { 30, true, { "Monophonic", "Polyphonic" }, true },
        { 100, true, { "Monophonic", "Polyphonic" }, false },
    };
    for (const auto& c : cases)
    {
        auto& p = makePanel (c.kind);
        // The expected layout has the gap at a sixth of a row, with the first row at gap plus 0.6
        // gap rounded. For a row of 26, gap is 4 and y is 4 + round (2.4) = 6. The type list sits
        // a gap and a row below y when a tuning row exists, otherwise a gap and half a row below.
        const int row = resources->rowHeight, gap = row / 6;
        const int y = gap + (int) std::round (0.6 * gap);
        EXPECT_EQ (p.getTuningList() != nullptr, c.tuningRow) << c.kind;
        EXPECT_EQ (joined (itemNames (p.getTypeList())), joined (c.types)) << c.kind;
        EXPECT_EQ (p.getWarningImage() != nullptr, c.warning) << c.kind;
        EXPECT_EQ (p.getTypeList().getY(), c.tuningRow ? y + gap + row : y + gap + row / 2) << c.kind;
        // The bass edition tracks one voice whatever the patch holds; the others start polyphonic.
        EXPECT_EQ (p.getTypeList().getSelectedItemName(), c.kind == 20 ? "Monophonic" : "Polyphonic") << c.kind;
        if (c.tuningRow)
        {
            EXPECT_EQ (p.getTuningList()->getText(), controller->getTuning().toText()) << c.kind;
        }
        // The panel, main and controller are released before the next case builds new ones.
        panel.reset();
        main.reset();
        controller.reset();
    }
}

// The warning shows only above 0.5: exactly 0.5 stays hidden and 0.51 shows it. The knob reads the
// gate times 100.
TEST_F (TrackingPanelTest, GateWarningShowsAboveHalfAndFollowsTheKnobAtOnce)
{
    auto& p = makePanel (10);
    auto& warning = *p.getWarningImage();
    controller->setNoiseGate (0.5f);
    p.refresh();
    EXPECT_FALSE (warning.isVisible());
    EXPECT_EQ (p.getGateKnob().getValue(), 50.0);

    controller->setNoiseGate (0.51f);
    p.refresh();
    EXPECT_TRUE (warning.isVisible());

    controller->setNoiseGate (0.2f);
    p.refresh();
    // A synchronous knob move writes 0.51 to the controller and re-evaluates the warning at once,
    // with no refresh call.
    p.getGateKnob().setValue (51.0, juce::sendNotificationSync);
    EXPECT_TRUE (warning.isVisible());
    EXPECT_NEAR (controller->getNoiseGate(), 0.51f, 1e-6f);
}

TEST_F (TrackingPanelTest, ControlsFromMidiReachTheKnobAndTheTypeList)
{
    auto& p = makePanel (10);
    // Normalised control values reach the panel without a refresh. A polyphony of 1.0 selects
    // Polyphonic and 0.0 selects Monophonic, and a gate of 0.3 shows as 30.
    controller->setControlNormalised (ControlIds::Polyphony, 1.0f, -1);
    EXPECT_EQ (p.getTypeList().getSelectedItemName(), "Polyphonic");
    controller->setControlNormalised (ControlIds::Polyphony, 0.0f, -1);
    EXPECT_EQ (p.getTypeList().getSelectedItemName(), "Monophonic");
    controller->setControlNormalised (ControlIds::NoiseGate, 0.3f, -1);
    EXPECT_EQ (p.getGateKnob().getValue(), 30.0);
}

TEST_F (TrackingPanelTest, TypePicksSetThePolyphony)
{
    auto& p = makePanel (10);
    // Picking Polyphonic stores a polyphony of 6, and picking Monophonic stores 1.
    pick (p.getTypeList(), "Polyphonic");
    EXPECT_EQ (controller->getControlInt (ControlIds::Polyphony), 6);
    pick (p.getTypeList(), "Monophonic");
    EXPECT_EQ (controller->getControlInt (ControlIds::Polyphony), 1);
}

TEST_F (TrackingPanelTest, TuningListOpensTheTuningPageAndNoPicker)
{
    auto& p = makePanel (10);
    // The tuning list records one overlay event whose page is a TuningComponent, so no picker is
    // opened.
    p.getTuningList()->openPicker();
    EXPECT_EQ (main->events, juce::StringArray ("overlay Set your tuning Close 1 1.15 FF3C3C3C"));
    EXPECT_NE (dynamic_cast<TuningComponent*> (main->overlayPage.get()), nullptr);
}

TEST_F (TrackingPanelTest, BassTypeListExplainsThenOpensItsOneItemPicker)
{
    auto& p = makePanel (20);
    // For kind 20 the type list first records a message box, then its picker.
    p.getTypeList().openPicker();
    ASSERT_EQ (main->events.size(), 2);
    EXPECT_TRUE (main->events[0].startsWith ("box Only Monophonic for Bass 0: Unlike Tarnwick, Corvane only support"));
    EXPECT_EQ (main->events[1], "picker Select tracking type");
}

TEST_F (TrackingPanelTest, MeterTurnsFullColourOnTheFirstUpdateWithRecognisedNotes)
{
    auto& p = makePanel (20);
    auto* player = controller->getPlayer();
    // Recognisers are installed and recognition resumed so that blocks from the fake device can
    // yield notes.
    StandardRecognisers::install (*player);
    controller->resumeRecognition();
    auto& meter = p.getMeter();
    meter.setBounds (0, 0, 20, 60);

    // A plucked-string tone is fed in blocks of 256 samples at 44100 Hz; each feed advances the
    // offset into the tone.
    const int rate = 44100, block = 256;
    PluckedString string;
    string.sampleRate = rate;
    std::vector<float> tone;
    string.addNote (tone, 40.0, 0.6, 0, rate, 0);

    const auto base = resources->baseColour;
    // Before any note is recognised the meter draws in the base colour darkened by 0.85, and
    // afterwards in the base colour itself.
    const auto dim = base.darker (0.85f);
    int offset = 0;
    auto feed = [&]
    {
        fake->runBlock (tone.data() + offset, block);
        offset += block;
    };
    // After a single block the meter is expected to hold only dimmed pixels.
    feed();
    meter.update();
    auto image = paint (meter);
    EXPECT_GT (countPixels (image, dim, 2), 0);
    EXPECT_EQ (countPixels (image, base, 2), 0);

    // Blocks are fed until a note is recognised or the tone runs out; the bound keeps each read
    // inside the tone.
    while (player->getNoteCount() == 0 && offset + block <= (int) tone.size())
        feed();
    ASSERT_GT (player->getNoteCount(), 0) << "no note recognised in the plucked tone";
    // The colour alone asks for the repaint, however little the level moved.
    EXPECT_TRUE (meter.needsRepaint());
    const float shown = meter.getShownLevel();
    meter.update();
    image = paint (meter);
    EXPECT_GT (countPixels (image, base, 2), 0) << "shown level " << shown << " -> " << meter.getShownLevel();
}

TEST_F (TrackingPanelTest, HelpPageAndMeterTooltip)
{
    // The panel is put into a local owner to collect its help pages, and is taken out again before
    // that owner goes out of scope.
    auto& p = makePanel (10);
    TWComponent owner (resources.get());
    owner.setBounds (0, 0, 400, 400);
    owner.addAndMakeVisible (p);
    HelpPageList pages;
    p.addHelpMarkers (owner, pages);
    // The panel adds a single marker, for help page 30.
    EXPECT_EQ (pages, HelpPageList ({ 30 }));
    owner.removeChildComponent (&p);
    EXPECT_EQ (p.getMeter().getTooltip(), "Input volume of your Guitar");
}
} // namespace corvane
