/*
 * Tests for the chord wheel tool: the column view, the wheel component's drawing, dragging and
 * naming helpers, and the module in the tool slot that stores root and mode. ChordWheelTest puts a
 * fresh module in the tool slot and sets its root and mode parameters. It then builds a view whose
 * wheel is 300 pixels square and starts two rows down. Frames passed to playerFrame light notes
 * and set the analysed root, and painting then shows both. Mouse events go straight to the wheel's
 * handlers, and the module's root and mode are read back afterward. ChordWheelColumnTest builds
 * the wheel in the program's strip without a wheel module in the tool slot and checks that it
 * still turns while nothing is stored.
 */
#include "Gui/Editors/ChordWheelVisualization.h"
#include "Gui/Editors/EditorFixture.h"
#include "Gui/Editors/EditorTable.h"
#include "Gui/Editors/ToolViewFixture.h"
#include "MidiProcessors/ChordAnalysis.h"
#include "MidiProcessors/ChordWheelProcessor.h"

#include <cmath>

namespace corvane
{
using namespace corvane::test;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

/** A frame with these notes sounding. */
VorlanFrame frameOf (std::initializer_list<int> keys)
{
    VorlanFrame frame;
    for (const int key : keys)
        frame.addNote (1, key, 80.0f, false);
    return frame;
}

/** Pixels that anything was drawn on. */
int drawnPixels (const juce::Image& image)
{
    // A pixel counts when its alpha is non-zero, so even faint antialiasing counts; only a fully
    // transparent image gives 0.
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;
    return count;
}

class ChordWheelTest : public ToolViewFixture<ChordWheelVisualization>
{
protected:
    /** A view whose wheel is 300 x 300, over a chord wheel module in the tool slot. */
    ChordWheelVisualization& makeWheel (int root = 0, int mode = 0)
    {
        module = &putTool (new ChordWheelProcessor());
        // The root is stored normalised over 11 steps, so root 3 becomes 3 / 11 and position 11
        // becomes 1.0.
        module->setParameter (ChordWheelProcessor::rootParameter, (float) root / 11.0f);
        // The mode is passed as 0 for major or 1 for minor, not normalised.
        module->setParameter (ChordWheelProcessor::modeParameter, (float) mode);
        // The view is two rows taller than the wheel because the wheel starts at 2 x row() down.
        return makeView (300, 300 + 2 * row());
    }

    // Points at the module makeWheel last put in the tool slot, so tests can read back what the
    // view stored.
    ChordWheelProcessor* module = nullptr;
};

/** Presses the wheel at `from`, drags it through each of `through` and releases it there. */
void drag (ChordWheelComponent& wheel, juce::Point<int> from, std::initializer_list<juce::Point<int>> through)
{
    // Each drag point turns the wheel relative to the press, and the release is sent at the last
    // drag point, where the wheel settles.
    wheel.mouseDown (mouseAt (wheel, from.x, from.y));
    auto last = from;
    for (const auto p : through)
    {
        wheel.mouseDrag (mouseAt (wheel, p.x, p.y));
        last = p;
    }
    wheel.mouseUp (mouseAt (wheel, last.x, last.y));
}
} // namespace

TEST_F (ChordWheelTest, TheToolKindBuildsTheWheelAtTheStoredKey)
{
    // A creator has to exist for this view kind in slot 4.
    EXPECT_NE (findEditorCreator (chordWheelView, 4), nullptr);
    auto& v = makeWheel (3, 1);
    EXPECT_EQ (v.getName(), "Chord Wheel");
    EXPECT_EQ (v.getTooltip(), "Interactive Circle-of-Fifths. Drag the wheel around to change key.");
    EXPECT_EQ (v.getPreferredWidth (250), 250);
    // Each key position is a twelfth of a turn, pi / 6, counterclockwise, so root 3 gives -3 x pi
    // / 6 = -pi / 2.
    EXPECT_FLOAT_EQ (v.getWheel().getRotation(), -3.0f * pi / 6.0f);
    EXPECT_TRUE (v.getMinorButton().getToggleState());
    EXPECT_FALSE (v.getMajorButton().getToggleState());

    const int r = row();
    EXPECT_EQ (v.getWheel().getBounds(), juce::Rectangle<int> (0, 2 * r, 300, 300));
    // Both buttons are two rows wide and one row high, indented by a sixth of a row and stacked
    // from y 300.
    EXPECT_EQ (v.getMajorButton().getBounds(), juce::Rectangle<int> (r / 6, 300, 2 * r, r));
    EXPECT_EQ (v.getMinorButton().getBounds(), juce::Rectangle<int> (r / 6, 300 + r, 2 * r, r));
}

TEST_F (ChordWheelTest, FramesLightTheirNotesAndTwoPitchClassesGiveARoot)
{
    auto& v = makeWheel();
    const auto& wheel = v.getWheel();
    const auto maskOf = [] (std::initializer_list<int> notes)
    {
        PitchMask mask;
        for (const int n : notes)
            mask.add (n);
        return mask;
    };
    // analysed is the mask left after notes outside the wheel's range are dropped: 40 to 64 are
    // kept and 20, 27, 76, 80 and 91 are not. rooted says whether two or more pitch classes
    // remain.
    const struct
    {
        const char* name;
        std::initializer_list<int> notes;
        PitchMask analysed;
        bool rooted;
    } cases[] = {
        { "no notes", {}, {}, false },
        { "one note", { 40 }, maskOf ({ 40 }), false },
        { "octaves of one class", { 40, 52, 64 }, maskOf ({ 40, 52, 64 }), false },
        { "a fifth", { 40, 47 }, maskOf ({ 40, 47 }), true },
        { "a triad", { 45, 48, 52 }, maskOf ({ 45, 48, 52 }), true },
        { "one note in range", { 20, 40, 76, 91 }, maskOf ({ 40 }), false },
        { "two in range beside two out", { 27, 43, 47, 80 }, maskOf ({ 43, 47 }), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        v.playerFrame (player(), frameOf (c.notes));
        for (const int n : c.notes)
            EXPECT_TRUE (wheel.isLit (n)) << n;
        // Octaves share a pitch class, so 40, 52 and 64 are one class and give no root.
        EXPECT_EQ (wheel.getNoteMask().getBits(), c.analysed.getBits());
        // -1 means no root; otherwise the wheel must agree with estimateChordRoot on the same
        // mask.
        EXPECT_EQ (wheel.getRootPitchClass(), c.rooted ? estimateChordRoot (c.analysed) : -1);
    }
    // The estimate itself: E and B make E; A C E makes A.
    v.playerFrame (player(), frameOf ({ 40, 47 }));
    EXPECT_EQ (wheel.getRootPitchClass(), 4);
    v.playerFrame (player(), frameOf ({ 45, 48, 52 }));
    EXPECT_EQ (wheel.getRootPitchClass(), 9);
    // Each frame starts afresh.
    v.playerFrame (player(), frameOf ({}));
    // Notes from the previous frame do not stay lit.
    EXPECT_FALSE (wheel.isLit (45));
    EXPECT_EQ (wheel.getRootPitchClass(), -1);
}

TEST_F (ChordWheelTest, DraggingTurnsTheWheelAndStoresTheKey)
{
    auto& wheel = makeWheel().getWheel();
    // Points 50 pixels from (150, 150): below it, to its right and to its left.
    const juce::Point<int> below (150, 200), right (200, 150), left (100, 150);

    // From below the centre to its right: a quarter turn against the clock, A at the top.
    wheel.mouseDown (mouseAt (wheel, below.x, below.y));
    wheel.mouseDrag (mouseAt (wheel, right.x, right.y));
    // Below to right is a quarter turn, three twelfths, so the root is already at position 3
    // during the drag.
    EXPECT_EQ (module->getRoot(), 3);
    EXPECT_FLOAT_EQ (module->getParameter (ChordWheelProcessor::rootParameter), 3.0f / 11.0f);
    EXPECT_FLOAT_EQ (wheel.getRotation(), -pi / 2.0f);
    wheel.mouseUp (mouseAt (wheel, right.x, right.y));
    EXPECT_EQ (module->getRoot(), 3);
    EXPECT_FLOAT_EQ (wheel.getRotation(), -pi / 2.0f);

    // A little off a step, the release snaps to the nearest one.
    drag (wheel, below, { { 170, 200 } });
    EXPECT_EQ (module->getRoot(), 4);
    EXPECT_FLOAT_EQ (wheel.getRotation(), -4.0f * pi / 6.0f);

    // With the clock: the rotation is positive and the position still 0..11.
    module->setParameter (ChordWheelProcessor::rootParameter, 0.0f);
    wheel.reset();
    // Below to left is a quarter turn clockwise, -3 steps, stored wrapped as 12 - 3 = 9, with the
    // rotation at position 9's angle.
    drag (wheel, below, { left });
    EXPECT_EQ (module->getRoot(), 9);
    EXPECT_FLOAT_EQ (wheel.getRotation(), -9.0f * pi / 6.0f);

    // From position 11, pressed left of the centre and dragged to its right:
    // 17 steps from C, past a full turn.
    module->setParameter (ChordWheelProcessor::rootParameter, 1.0f);
    wheel.reset();
    // Pressing one pixel below the left point makes the swing to the right point about 178.9
    // degrees rather than 180, so it counts counterclockwise: about 6 steps added to 11, 17 in
    // all, stored as 17 - 12 = 5.
    wheel.mouseDown (mouseAt (wheel, left.x, left.y + 1));
    wheel.mouseDrag (mouseAt (wheel, right.x, right.y));
    EXPECT_LT (wheel.getRotation(), -2.0f * pi);
    EXPECT_EQ (module->getRoot(), 5);
    wheel.mouseUp (mouseAt (wheel, right.x, right.y));
    EXPECT_EQ (module->getRoot(), 5);
    // The release also folds the rotation back within one turn: -5 x pi / 6 instead of -17 x pi /
    // 6.
    EXPECT_FLOAT_EQ (wheel.getRotation(), -5.0f * pi / 6.0f);
}

TEST_F (ChordWheelTest, KeysFromFSharpOnAreNamedWithFlats)
{
    const struct
    {
        int position;
        bool minor;
        const char* key;
    } keys[] = { { 0, false, "C" }, { 1, false, "G" }, { 5, false, "B" },  { 6, false, "Gb" }, { 7, false, "Db" },
                 { 11, false, "F" }, { 0, true, "A" },  { 2, true, "B" },  { 3, true, "F#" },  { 6, true, "Eb" },
                 { 9, true, "C" },  { -1, false, "F" }, { 13, false, "G" } };
    for (const auto& k : keys)
        EXPECT_EQ (ChordWheelComponent::keyName (k.position, k.minor), k.key) << k.position << (k.minor ? " minor" : "");

    // The first argument is a pitch class and the second picks the flat spelling; -1 wraps to 11.
    EXPECT_EQ (ChordWheelComponent::noteName (11, true), "Cb");
    EXPECT_EQ (ChordWheelComponent::noteName (11, false), "B");
    EXPECT_EQ (ChordWheelComponent::noteName (6, true), "Gb");
    EXPECT_EQ (ChordWheelComponent::noteName (6, false), "F#");
    EXPECT_EQ (ChordWheelComponent::noteName (-1, true), "Cb");
    // wrap returns 0..11 for negative input too: -13 becomes 11 and 24 becomes 0.
    EXPECT_EQ (ChordWheelComponent::wrap (-13, 12), 11);
    EXPECT_EQ (ChordWheelComponent::wrap (24, 12), 0);
}

TEST_F (ChordWheelTest, MinorStoresTheModeAndSwitchesTheLabels)
{
    auto& v = makeWheel();
    auto& wheel = v.getWheel();
    v.getMinorButton().triggerClick();
    runLoop();
    EXPECT_EQ (module->getKeyMode(), 1);
    EXPECT_TRUE (wheel.isMinor());
    EXPECT_EQ (wheel.getKeyPosition(), 0) << "the root position stays";
    EXPECT_EQ (ChordWheelComponent::keyName (wheel.getKeyPosition(), wheel.isMinor()), "A");
    EXPECT_EQ (ChordWheelComponent::tonicColour (0, true), ChordWheelComponent::tonicColour (3, false))
        << "the tonic moves three positions clockwise";

    const char* const major[] = { "I", "V", "II", "VI", "III", "VII", "", "", "", "", "", "IV" };
    const char* const minor[] = { "III", "VII", "IV", "I", "V", "II", "#VI", "", "#VII", "", "", "VI" };
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (ChordWheelComponent::degreeLabel (i, false), major[i]) << i;
        EXPECT_EQ (ChordWheelComponent::degreeLabel (i, true), minor[i]) << i;
    }

    v.getMajorButton().triggerClick();
    runLoop();
    EXPECT_EQ (module->getKeyMode(), 0);
    EXPECT_FALSE (v.getMinorButton().getToggleState());
}

TEST_F (ChordWheelTest, AShortColumnDrawsTheButtonsButNoWheel)
{
    const int r = row();
    auto& v = makeWheel();
    // The wheel 2.5 rows high: nothing drawn.
    v.setSize (300, 2 * r + (5 * r) / 2);
    // Holds only when 5 x row is even, so this confirms the wheel really is exactly 2.5 rows high.
    ASSERT_EQ (v.getWheel().getHeight() * 2, 5 * r);
    EXPECT_EQ (drawnPixels (paint (v.getWheel())), 0);
    const auto column = paint (v);
    // A sixth of a row in, then one row across and half a row above the bottom, inside the Minor
    // button.
    EXPECT_NE (column.getPixelAt (r / 6 + r, v.getHeight() - r / 2).getAlpha(), 0) << "the Minor button";

    v.setSize (300, 2 * r + (5 * r) / 2 + 1);
    EXPECT_GT (drawnPixels (paint (v.getWheel())), 0);
}

TEST_F (ChordWheelTest, TheCentreDiscHasTheTonicsHue)
{
    for (const auto& key : { std::pair { 0, 0 }, std::pair { 4, 0 }, std::pair { 0, 1 }, std::pair { 9, 1 } })
    {
        SCOPED_TRACE (juce::String (key.first) + (key.second != 0 ? " minor" : " major"));
        auto& wheel = makeWheel (key.first, key.second).getWheel();
        const auto image = paint (wheel);
        // Below the key's mode, inside the disc of radius 300 / 10.2.
        const auto pixel = image.getPixelAt (150, 155 + 24);
        const auto tonic = ChordWheelComponent::tonicColour (key.first, key.second != 0);
        EXPECT_EQ (pixel, tonic);
        // The tonic's hue is (28 - position) mod 12 twelfths for major and (25 - position) for
        // minor: key 4 major gives 24 mod 12 = 0, and minor at 0 gives 1 / 12.
        EXPECT_NEAR (pixel.getHue(), (float) ChordWheelComponent::wrap ((key.second != 0 ? 25 : 28) - key.first, 12) / 12.0f,
                     0.01f);
    }
}

TEST_F (ChordWheelTest, LitNotesAndTheRootBrightenTheirSegments)
{
    auto& v = makeWheel();
    // E and B: E (position 4) is the root, B (position 5) only sounds.
    v.playerFrame (player(), frameOf ({ 40, 47 }));
    const auto image = paint (v.getWheel());
    // Position j's segment is centred at j x 30 degrees clockwise from 12
    // o'clock; 10 degrees past that, clear of its note name.
    const auto at = [&image] (int position, float radius)
    {
        // Angles are measured clockwise from 12 o'clock with y growing downward, around the
        // drawing centre (150, 155).
        const float a = ((float) position * 30.0f + 10.0f) * pi / 180.0f;
        return image.getPixelAt ((int) std::lround (150.0f + radius * std::sin (a)), (int) std::lround (155.0f - radius * std::cos (a)));
    };
    // The same hue rule as the tonic, applied to each position of C major.
    const auto hue = [] (int j) { return (float) ChordWheelComponent::wrap (28 - j, 12) / 12.0f; };
    // In key, saturation is 0.5; brightness is 1 for the root and for sounding notes and 0.5 for
    // unlit segments. The outer ring is sampled at radius 100 and the inner at 45.
    EXPECT_EQ (at (4, 100.0f), juce::Colour (hue (4), 0.5f, 1.0f, 1.0f)) << "the root's outer segment";
    EXPECT_EQ (at (5, 100.0f), juce::Colour (hue (5), 0.5f, 0.5f, 1.0f)) << "an unlit outer segment";
    EXPECT_EQ (at (5, 45.0f), juce::Colour (hue (5), 0.5f, 1.0f, 1.0f)) << "a sounding inner segment";
    EXPECT_EQ (at (3, 45.0f), juce::Colour (hue (3), 0.5f, 0.5f, 1.0f)) << "a silent inner segment";
    // Position 7 is outside C major (no degree label), so its segment is paler and darker:
    // saturation 0.3, brightness 0.25.
    EXPECT_EQ (at (7, 100.0f), juce::Colour (hue (7), 0.3f, 0.25f, 1.0f)) << "out of key";
}

//==============================================================================
namespace
{
/** The program's strip, with a chord wheel module in a MIDI machine slot. */
class ChordWheelColumnTest : public EditorFixture
{
protected:
    void TearDown() override
    {
        // The window is destroyed before the base fixture's teardown runs.
        window.reset();
        EditorFixture::TearDown();
    }

    ChordWheelVisualization& wheelColumn()
    {
        // A module in slot 0 with root 5; its values must stay as they are whatever the wheel
        // does.
        elsewhere = new ChordWheelProcessor();
        elsewhere->setParameter (ChordWheelProcessor::rootParameter, 5.0f / 11.0f);
        controller->getSlot (0).setProcessor (elsewhere, 12);
        build();
        // Turning on slot 0's detail flag makes the rebuilt strip give it a column whose editor is
        // the wheel view.
        window->setModuleDetailFlag (0, true);
        strip().rebuildModules();
        auto* column = strip().getModule (0);
        auto* view = column != nullptr ? dynamic_cast<ChordWheelVisualization*> (column->getEditor()) : nullptr;
        EXPECT_NE (view, nullptr);
        view->setSize (300, 300 + 2 * row);
        return *view;
    }

    ChordWheelProcessor* elsewhere = nullptr;
};
} // namespace

TEST_F (ChordWheelColumnTest, WithoutAWheelModuleInTheToolSlotNothingIsStored)
{
    for (const bool otherTool : { false, true })
    {
        SCOPED_TRACE (otherTool ? "another tool" : "an empty tool slot");
        EditorStub* tool = nullptr;
        if (otherTool)
        {
            // Slot 4 gets a different tool whose parameter writes are recorded in writes.
            tool = &put (4, "Waveform", waveformView);
            tool->parameters = { { "Level" }, { "Speed" } };
        }
        auto& v = wheelColumn();
        auto& wheel = v.getWheel();
        // With no wheel module in the tool slot, the wheel starts at C major with no rotation.
        EXPECT_FALSE (wheel.hasWheelModule());
        EXPECT_EQ (wheel.getKeyPosition(), 0);
        EXPECT_FALSE (wheel.isMinor());
        EXPECT_EQ (wheel.getRotation(), 0.0f);

        wheel.mouseDown (mouseAt (wheel, 150, 200));
        wheel.mouseDrag (mouseAt (wheel, 200, 150));
        EXPECT_FLOAT_EQ (wheel.getRotation(), -pi / 2.0f) << "the wheel still turns";
        wheel.mouseUp (mouseAt (wheel, 200, 150));
        v.getMinorButton().triggerClick();
        runLoop();
        v.getMajorButton().triggerClick();
        runLoop();
        v.playerFrame (*controller->getPlayer(), frameOf ({ 40, 47 }));
        paint (v);

        // Slot 0's module keeps root 5 and major mode through the drag, both clicks, a frame and a
        // paint.
        EXPECT_EQ (elsewhere->getRoot(), 5);
        EXPECT_EQ (elsewhere->getKeyMode(), 0);
        if (tool != nullptr)
        {
            EXPECT_TRUE (tool->writes.isEmpty()) << tool->writes.joinIntoString (", ");
        }
        EXPECT_EQ (wheel.getKeyPosition(), 0);
        // Empties slot 4 so that each pass builds its own tool slot contents.
        controller->getSlot (4).clear();
    }
}
} // namespace corvane
