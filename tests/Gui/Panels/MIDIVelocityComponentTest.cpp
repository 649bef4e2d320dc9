/*
 * Checks the velocity panel: its gain, tone and curve knobs, the curve warning, and the graph that
 * draws a weight bar per pitch with note bars over it. Knob moves write to the controller at once,
 * while setter calls need refresh() before the warning follows. Graph tests fix the graph's size
 * and hand it a note source, a lambda that fills the frame the graph passes and returns whether it
 * did. update() then reads the velocities, and pixels of paint() are checked at positions derived
 * from the column geometry below.
 */
#include "Gui/Panels/MIDIVelocityComponent.h"
#include "Gui/Panels/RackPanelTest.h"
#include "Gui/Panels/VelocityGraph.h"

namespace corvane
{
namespace
{
// These are the colours a weight bar and the inset background are expected to paint.
const juce::Colour weightGrey (0xff555555);
const juce::Colour insetGrey (0xff343434);

class VelocityPanelTest : public test::RackPanelTest
{
protected:
    MIDIVelocityComponent& buildPanel()
    {
        buildMain();
        panel = std::make_unique<MIDIVelocityComponent> (*controller);
        panel->setBounds (0, 0, 320, 200);
        return *panel;
    }

    void TearDown() override
    {
        panel.reset();
        RackPanelTest::TearDown();
    }

    /** One note at `pitch` with `amplitude`, handed over as the player would. */
    static VelocityGraph::NoteSource noteAt (int pitch, float amplitude)
    {
        // The source clears the frame, adds one note and returns 1; a source returning 0 is tested
        // below as a refused copy.
        return [pitch, amplitude] (VorlanFrame& frame)
        {
            frame.clearNotes();
            frame.addNote (1, pitch, amplitude, true);
            return 1;
        };
    }

    std::unique_ptr<MIDIVelocityComponent> panel;
};

/** Graph geometry for a width of 310: f = 6, the first bar at 6 + 10 / 2. */
constexpr int graphWidth = 310, graphHeight = 127, columnStep = 6, firstColumn = 11;

// The centre of a bar's column: bar 10 gives 11 + 60 + (6 - 1) / 2 = 73.
int barCentre (int bar) { return firstColumn + bar * columnStep + (columnStep - 1) / 2; }
} // namespace

TEST_F (VelocityPanelTest, TheCurveWarningShowsAtOnceFromTheKnobAndAfterARefreshOtherwise)
{
    auto& velocity = buildPanel();
    auto& curve = velocity.getCurveKnob();

    curve.setValue (1.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (controller->getVelocityCurve(), 1.5f);
    EXPECT_FALSE (velocity.getWarning().isVisible());

    curve.setValue (1.75, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (controller->getVelocityCurve(), 1.75f);
    // The knob change refreshes the panel itself, so 1.75 shows the warning while 1.5 does not.
    EXPECT_TRUE (velocity.getWarning().isVisible()) << "the knob refreshes the panel at once";

    controller->setVelocityCurve (0.0f);
    velocity.refresh();
    controller->setVelocityCurve (1.67f);
    EXPECT_FALSE (velocity.getWarning().isVisible()) << "a direct setter tells no panel";
    velocity.refresh();
    EXPECT_TRUE (velocity.getWarning().isVisible()) << "1.67f itself is hard";

    controller->setVelocityCurve (0.0f);
    velocity.refresh();
    // A normalised 1.0 moves the curve knob to its end value of 2.0, but the warning still waits
    // for refresh().
    controller->setControlNormalised (ControlIds::VelocityCurve, 1.0f, -1);
    EXPECT_DOUBLE_EQ (curve.getValue(), 2.0);
    EXPECT_FALSE (velocity.getWarning().isVisible()) << "a MIDI controller's curve waits for the refresh";

    controller->setControlNormalised (ControlIds::VelocityGain, 0.25f, -1);
    controller->setControlNormalised (ControlIds::VelocityTone, 0.75f, -1);
    // Gain and tone knobs read as percentages of the stored 0 to 1 values, and they follow their
    // controls at once.
    EXPECT_DOUBLE_EQ (velocity.getGainKnob().getValue(), 25.0);
    EXPECT_DOUBLE_EQ (velocity.getToneKnob().getValue(), 75.0);

    velocity.getGainKnob().setValue (40.0, juce::sendNotificationSync);
    velocity.getToneKnob().setValue (10.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (controller->getVelocityGain(), 0.4f);
    EXPECT_FLOAT_EQ (controller->getVelocityTone(), 0.1f);
}

TEST_F (VelocityPanelTest, WeightBarsFollowGainAndToneOnTheGrid)
{
    auto& velocity = buildPanel();
    auto& graph = velocity.getGraph();
    graph.setBounds (0, 0, graphWidth, graphHeight);
    // The source adds no notes, so only the weight bars are painted.
    graph.setNoteSource ([] (VorlanFrame&) { return 1; });

    controller->setVelocityGain (1.0f);
    controller->setVelocityTone (0.5f);
    auto image = paint (graph);
    const int middle = graphHeight / 2;
    EXPECT_EQ (image.getPixelAt (firstColumn - 1, middle), insetGrey) << "nothing left of the first bar";
    // With tone 0.5, every bar is full height, from row 2 to row H - 3, and the last pixel of each
    // 6-wide step stays inset grey as the gap between bars.
    for (int bar = 0; bar < VelocityGraph::numPitches; ++bar)
    {
        const int left = firstColumn + bar * columnStep;
        EXPECT_EQ (image.getPixelAt (left, 2), weightGrey) << bar;
        EXPECT_EQ (image.getPixelAt (left + columnStep - 2, graphHeight - 3), weightGrey) << bar;
        EXPECT_EQ (image.getPixelAt (left + columnStep - 1, middle), insetGrey) << "a pixel between bars " << bar;
    }
    // One step right of bar 47's centre is 301, which is past the last bar.
    EXPECT_EQ (image.getPixelAt (barCentre (47) + columnStep, middle), insetGrey) << "48 bars only";

    // With tone 1, the weight rises from none at bar 0 to full at bar 36, so bar 18 fills up to
    // about half the height.
    controller->setVelocityTone (1.0f);
    image = paint (graph);
    EXPECT_EQ (image.getPixelAt (barCentre (0), graphHeight - 3), insetGrey) << "the lowest note weighs nothing";
    EXPECT_EQ (image.getPixelAt (barCentre (18), graphHeight * 3 / 4), weightGrey) << "half way up: half weight";
    EXPECT_EQ (image.getPixelAt (barCentre (18), graphHeight / 4), insetGrey);
    for (int bar = 36; bar < VelocityGraph::numPitches; ++bar)
        EXPECT_EQ (image.getPixelAt (barCentre (bar), 2), weightGrey) << "three octaves up weighs fully " << bar;
}

TEST_F (VelocityPanelTest, NoteBarsShowThePlayersVelocityOfEachCurve)
{
    auto& velocity = buildPanel();
    auto& graph = velocity.getGraph();
    graph.setBounds (0, 0, graphWidth, graphHeight);
    controller->setVelocityGain (1.0f);
    controller->setVelocityTone (0.5f);
    const int first = graph.getFirstPitch();
    ASSERT_EQ (first, 28) << "the bass edition's low E";
    const auto noteColour = resources->baseColour.brighter (0.4f);

    // Each pair gives a curve and the velocity expected for amplitude 25: -2 gives 6.25, 0 gives
    // 25, and 2 gives 50.
    for (auto [curve, expected] : { std::pair { -2.0f, 6.25f }, std::pair { 0.0f, 25.0f }, std::pair { 2.0f, 50.0f } })
    {
        controller->setVelocityCurve (curve);
        graph.setNoteSource (noteAt (first + 10, 25.0f));
        velocity.update();
        EXPECT_NEAR (graph.getVelocity (first + 10), expected, 1.0e-3f) << curve;

        const auto image = paint (graph);
        const auto top = (float) graphHeight - expected; // (127 - v) / 127 x H with H = 127
        // For 25 the top is 102: row 103 shows the note colour and row 101 the weight behind it.
        // For 6.25 the top is 120.75, giving rows 122 and 119.
        EXPECT_EQ (image.getPixelAt (barCentre (10), (int) std::ceil (top) + 1), noteColour) << curve;
        EXPECT_EQ (image.getPixelAt (barCentre (10), (int) std::floor (top) - 1), weightGrey) << curve;
        EXPECT_EQ (image.getPixelAt (barCentre (11), (int) std::ceil (top) + 1), weightGrey) << "one bar only";
    }

    // A note beyond the 48 pitches is kept but not drawn.
    controller->setVelocityCurve (0.0f);
    // An empty frame's painting is kept to compare against the note beyond the last bar.
    graph.setNoteSource ([] (VorlanFrame& frame) { frame.clearNotes(); return 1; });
    velocity.update();
    const auto empty = paint (graph);
    // Pitch first + 48 is one past the 48 bars: its velocity is stored, yet the middle row paints
    // the same as the empty frame.
    graph.setNoteSource (noteAt (first + 48, 25.0f));
    velocity.update();
    EXPECT_NEAR (graph.getVelocity (first + 48), 25.0f, 1.0e-3f);
    EXPECT_EQ (graph.getVelocity (first + 10), 0.0f) << "each copy starts from silence";
    const auto beyond = paint (graph);
    for (int x = 0; x < graphWidth; ++x)
        ASSERT_EQ (beyond.getPixelAt (x, graphHeight / 2), empty.getPixelAt (x, graphHeight / 2)) << x;

    // A refused copy changes nothing.
    graph.setNoteSource (noteAt (first + 5, 25.0f));
    velocity.update();
    // A source returning 0 leaves the earlier velocities and drawing in place, so bar 5 still
    // paints its note at row 117, below its top of 102.
    graph.setNoteSource ([] (VorlanFrame& frame) { frame.clearNotes(); return 0; });
    velocity.update();
    EXPECT_NEAR (graph.getVelocity (first + 5), 25.0f, 1.0e-3f);
    EXPECT_EQ (paint (graph).getPixelAt (barCentre (5), graphHeight - 10), noteColour);
}

TEST_F (VelocityPanelTest, HelpAndLearnTargets)
{
    auto& velocity = buildPanel();
    TWComponent owner (resources.get());
    HelpPageList pages;
    velocity.addHelpMarkers (owner, pages);
    EXPECT_EQ (pages, (HelpPageList { 48 }));
    EXPECT_EQ (velocity.getLearnTarget (ControlIds::VelocityGain), &velocity.getGainKnob());
    EXPECT_EQ (velocity.getLearnTarget (ControlIds::VelocityTone), &velocity.getToneKnob());
    EXPECT_EQ (velocity.getLearnTarget (ControlIds::VelocityCurve), &velocity.getCurveKnob());
    // MasterGain is not a control of this panel, so it has no learn target.
    EXPECT_EQ (velocity.getLearnTarget (ControlIds::MasterGain), nullptr);
    EXPECT_EQ (velocity.getNumRows(), 3);
}
} // namespace corvane
