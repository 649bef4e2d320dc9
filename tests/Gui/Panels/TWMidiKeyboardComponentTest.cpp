/*
 * Tests TWMidiKeyboardComponent over the KeyboardFixture's controller and player. make builds a
 * keyboard in one orientation, 100 pixels deep. The tests cover key positions and hit testing in
 * each orientation, where the visible range starts and how the octave buttons scroll, and the
 * notes the mouse sends, with none left sounding. They also check that typed keys pass through,
 * which keys light for player frames, the colour ids, and frames arriving through the engine's
 * dispatch.
 */
#include "Gui/Panels/KeyboardFixture.h"
#include "Gui/Panels/TWMidiKeyboardComponent.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
using Keyboard = TWMidiKeyboardComponent;

// Colours agree within 2 per channel with alpha exact, which allows for rounding where overlays
// blend.
bool near (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
           && std::abs (a.getBlue() - b.getBlue()) <= 2 && a.getAlpha() == b.getAlpha();
}

class KeyboardTest : public KeyboardFixture
{
protected:
    void TearDown() override
    {
        // The keyboard goes first because it uses the fixture's controller, and destroying it
        // mid-press sends a note off.
        keyboard.reset();
        KeyboardFixture::TearDown();
    }

    /** A keyboard `length` pixels along its keys and 100 deep. */
    Keyboard& make (int orientation, int length)
    {
        // Each call replaces the previous keyboard, so a test holds at most one at a time.
        keyboard = std::make_unique<Keyboard> (*controller, orientation);
        if (orientation == Keyboard::horizontal)
            keyboard->setSize (length, 100);
        else
            keyboard->setSize (100, length);
        return *keyboard;
    }

    std::unique_ptr<Keyboard> keyboard;
};
} // namespace

// At length 1300 white keys are 16 wide and black keys 11, and an octave spans 7 x 16 = 112
// pixels. C4 (60) starts at 5 x 112 = 560 and C#4 at 569. Key 127 lies 10 octaves up plus 4 white
// keys, at 1120 + 64 = 1184.
TEST_F (KeyboardTest, KeysSitInWholePixelsAtTheirPlaceInTheOctave)
{
    auto& k = make (Keyboard::horizontal, 1300);
    const struct
    {
        int note, x, w;
    } cases[] = { { 60, 560, 16 }, { 61, 569, 11 }, { 63, 588, 11 }, { 127, 1184, 16 }, { 0, 0, 16 }, { 70, 653, 11 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        int x = -1, w = -1;
        k.getKeyPosition (c.note, 16.0f, x, w);
        EXPECT_EQ (x, c.x);
        EXPECT_EQ (w, c.w);
    }
    // On screen, unscrolled: white keys over the whole depth, black keys over 70 % of it.
    EXPECT_EQ (k.getRectangleForKey (60), juce::Rectangle<int> (560, 0, 16, 100));
    EXPECT_EQ (k.getRectangleForKey (61), juce::Rectangle<int> (569, 0, 11, 70));
}

TEST_F (KeyboardTest, APointFindsItsKeyInEveryOrientationAndBlackKeysWinAtTheBack)
{
    // Along the keyboard: C4 (60) spans 560..576, C#4 (61) 569..580; the black
    // key covers the back 70 pixels. Past 1200 no key is left.
    const struct
    {
        float along, fromBack;
        int note;
    } cases[] = { { 572.0f, 10.0f, 61 }, { 572.0f, 80.0f, 60 }, { 565.0f, 5.0f, 60 }, { 578.0f, 69.0f, 61 },
                  { 1190.0f, 50.0f, 127 }, { 1250.0f, 50.0f, -1 }, { 0.5f, 99.0f, 0 } };
    // The same points are mapped into each orientation. Facing left the back edge is at x = 100,
    // and facing right the keys run upward from y = 1300.
    for (const int orientation : { Keyboard::horizontal, Keyboard::verticalFacingLeft, Keyboard::verticalFacingRight })
    {
        auto& k = make (orientation, 1300);
        ASSERT_EQ (k.getLowestVisibleKey(), 0); // the whole range fits
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (orientation) + " at " + juce::String (c.along) + ", " + juce::String (c.fromBack));
            juce::Point<float> point (c.along, c.fromBack);
            if (orientation == Keyboard::verticalFacingLeft)
                point = { 100.0f - c.fromBack, c.along };
            else if (orientation == Keyboard::verticalFacingRight)
                point = { c.fromBack, 1300.0f - c.along };
            EXPECT_EQ (k.xyToNote (point), c.note);
            if (c.note >= 0)
            {
                EXPECT_TRUE (k.getRectangleForKey (c.note).toFloat().contains (point));
            }
        }
        // Points left of the first key or at y = 1300 hit no key.
        EXPECT_EQ (k.xyToNote ({ -1.0f, 50.0f }), -1);
        EXPECT_EQ (k.xyToNote ({ 50.0f, 1300.0f }), -1);
    }
}

// At 600 pixels the view starts at key 48, offset 4 x 112 = 448, so x = 8 hits key 48 and both
// scroll buttons show. At 1200 every key fits and neither button shows. Labels give 60 as C3 and 0
// as C-2, and key 62 gets none.
TEST_F (KeyboardTest, ANarrowKeyboardStartsAtC2AndAWideOneShowsEveryKey)
{
    auto& narrow = make (Keyboard::horizontal, 600);
    EXPECT_EQ (narrow.getLowestVisibleKey(), 48);
    EXPECT_EQ (narrow.getWhiteNoteText (48), "C2");
    EXPECT_EQ (narrow.getKeyOffset(), 448);
    EXPECT_EQ (narrow.xyToNote ({ 8.0f, 90.0f }), 48);
    EXPECT_TRUE (narrow.getScrollDownButton().isVisible());
    EXPECT_TRUE (narrow.getScrollUpButton().isVisible());

    auto& wide = make (Keyboard::horizontal, 1200);
    EXPECT_EQ (wide.getLowestVisibleKey(), 0);
    EXPECT_FALSE (wide.getScrollDownButton().isVisible());
    EXPECT_FALSE (wide.getScrollUpButton().isVisible());

    EXPECT_EQ (wide.getWhiteNoteText (60), "C3");
    EXPECT_EQ (wide.getWhiteNoteText (0), "C-2");
    EXPECT_EQ (wide.getWhiteNoteText (62), "");
}

// The octave buttons go to the next C in their direction. From 48 they reach 60 or 36, from 50 or
// 50.5 the C below or above, and going down from 0 stays at 0.
TEST_F (KeyboardTest, OctaveButtonsMoveToTheNextC)
{
    auto& k = make (Keyboard::horizontal, 600);
    const struct
    {
        float from;
        int delta, to;
    } cases[] = { { 48.0f, 1, 60 }, { 48.0f, -1, 36 }, { 50.0f, -1, 48 }, { 0.0f, -1, 0 }, { 50.5f, 1, 60 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + (c.delta > 0 ? " up" : " down"));
        k.setLowestVisibleKeyFloat (c.from);
        ASSERT_EQ (k.getLowestVisibleKeyFloat(), c.from);
        (c.delta > 0 ? k.getScrollUpButton() : k.getScrollDownButton()).clicked();
        EXPECT_EQ (k.getLowestVisibleKey(), c.to);
    }
    // Never past the last screenful: 600 pixels end with key 127 when the first is 65.
    k.setLowestVisibleKeyFloat (120.0f);
    EXPECT_EQ (k.getLowestVisibleKey(), 65);
    EXPECT_FALSE (k.getScrollUpButton().isVisible());
}

TEST_F (KeyboardTest, TheMousePlaysOneNoteAtATime)
{
    // A drag within one key sends nothing. Crossing into another key sends the old note's off,
    // then the new note's on at velocity 63, while a press plays at 100.
    auto& k = make (Keyboard::horizontal, 1300);
    // C5 (72) spans 672..688, D5 (74) 688..704.
    k.mouseDown (mouseAt (k, 680, 90));
    EXPECT_EQ (played(), "Note on C4 Velocity 100 Channel 1");
    k.mouseDrag (mouseAt (k, 682, 90));
    k.mouseDrag (mouseAt (k, 696, 90));
    EXPECT_EQ (played(), "Note off C4 Velocity 0 Channel 1|Note on D4 Velocity 63 Channel 1");
    k.mouseUp (mouseAt (k, 696, 90));
    EXPECT_EQ (played(), "Note off D4 Velocity 0 Channel 1");
    EXPECT_EQ (k.getMouseNote(), -1);

    // A press between the last key and the edge plays nothing.
    k.mouseDown (mouseAt (k, 1250, 50));
    EXPECT_EQ (played(), "");
}

// A drag past the keys keeps the note, and release, leaving the component or deleting the keyboard
// each send its note off.
TEST_F (KeyboardTest, ANoteNeverHangs)
{
    auto& k = make (Keyboard::horizontal, 1300);
    k.mouseDown (mouseAt (k, 680, 90));
    k.mouseDrag (mouseAt (k, 1250, 50)); // past the keys: the note goes on
    EXPECT_EQ (played(), "Note on C4 Velocity 100 Channel 1");
    k.mouseUp (mouseAt (k, 1250, 50));
    EXPECT_EQ (played(), "Note off C4 Velocity 0 Channel 1");

    k.mouseDown (mouseAt (k, 696, 90));
    EXPECT_EQ (played(), "Note on D4 Velocity 100 Channel 1");
    k.mouseExit (mouseAt (k, 696, 120));
    EXPECT_EQ (played(), "Note off D4 Velocity 0 Channel 1");

    // Deleted mid-press, as when a program change rebuilds the columns.
    k.mouseDown (mouseAt (k, 680, 90));
    EXPECT_EQ (played(), "Note on C4 Velocity 100 Channel 1");
    keyboard.reset();
    EXPECT_EQ (played(), "Note off C4 Velocity 0 Channel 1");
}

// The keyboard takes focus but consumes no typed key and queues no MIDI.
TEST_F (KeyboardTest, TypedKeysPlayNothingAndGoOnToTheWindow)
{
    auto& k = make (Keyboard::horizontal, 1300);
    EXPECT_TRUE (k.getWantsKeyboardFocus());
    EXPECT_FALSE (k.keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (k.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (k.keyStateChanged (true));
    EXPECT_EQ (engine().getNumQueuedMidi(), 0);
}

// Each frame replaces the lit set entirely, and lightKeys returns whether it changed. The two
// chords have equal key sums, 40 + 47 = 41 + 46 = 87, and their change is still seen, while the
// same chord in another order counts as no change.
TEST_F (KeyboardTest, KeysLightForExactlyTheNotesOfTheLatestFrame)
{
    auto& k = make (Keyboard::horizontal, 1300);
    const juce::Colour held (0xffc95d63);
    const auto litKeys = [&k]
    {
        juce::Array<int> lit;
        for (int note = 0; note < 128; ++note)
            if (k.isLit (note))
                lit.add (note);
        return lit;
    };

    // White keys E2 (40) at 368..384 and B2 (47) at 432..448, their front part below the black keys.
    k.playerFrame (player(), frameOf ({ 40, 47 }));
    EXPECT_EQ (litKeys(), juce::Array<int> ({ 40, 47 }));
    auto image = paint (k);
    EXPECT_EQ (image.getPixelAt (376, 90), held);
    EXPECT_EQ (image.getPixelAt (440, 90), held);
    EXPECT_EQ (image.getPixelAt (392, 90), juce::Colour (0xffffffff));

    EXPECT_TRUE (k.lightKeys (frameOf ({})));
    EXPECT_EQ (paint (k).getPixelAt (376, 90), juce::Colour (0xffffffff));

    // The same sum of key numbers, other keys: the display follows.
    EXPECT_TRUE (k.lightKeys (frameOf ({ 40, 47 })));
    EXPECT_TRUE (k.lightKeys (frameOf ({ 41, 46 })));
    EXPECT_EQ (litKeys(), juce::Array<int> ({ 41, 46 }));
    image = paint (k);
    EXPECT_EQ (image.getPixelAt (376, 90), juce::Colour (0xffffffff));
    // A#2 (46) spans 429..440 over the back 70 pixels: the overlay, a plain
    // black outline, and no highlight over its back.
    EXPECT_EQ (image.getPixelAt (434, 35), held);
    EXPECT_EQ (image.getPixelAt (434, 5), held);
    // The edge columns 429 and 439 of the lit black key keep the plain black outline.
    EXPECT_EQ (image.getPixelAt (429, 35), juce::Colour (0xff000000));
    EXPECT_EQ (image.getPixelAt (439, 35), juce::Colour (0xff000000));

    // A steady chord changes nothing; note 0 lights too.
    EXPECT_FALSE (k.lightKeys (frameOf ({ 46, 41 })));
    EXPECT_TRUE (k.lightKeys (frameOf ({ 0 })));
    EXPECT_TRUE (k.isLit (0));
}

// The held-key overlay and a half-alpha copy for mouse-over are set on the framework's colour ids.
// A hovered black key shows the overlay brightened by 0.4, and losing focus removes the hover
// overlay.
TEST_F (KeyboardTest, ColoursComeFromTheFrameworkIdsWithTheInstrumentOverlay)
{
    auto& k = make (Keyboard::horizontal, 1300);
    EXPECT_EQ (k.findColour (juce::MidiKeyboardComponent::keyDownOverlayColourId), juce::Colour (0xffc95d63));
    EXPECT_EQ (k.findColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId), juce::Colour (0x7fc95d63));
    EXPECT_EQ (k.findColour (juce::MidiKeyboardComponent::whiteNoteColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (k.findColour (juce::MidiKeyboardComponent::keySeparatorLineColourId), juce::Colour (0x66000000));
    EXPECT_EQ (k.findColour (juce::KeyboardComponentBase::upDownButtonBackgroundColourId), juce::Colour (0xffd3d3d3));
    EXPECT_TRUE (k.isOpaque());

    // A white key under the pointer takes the half-alpha overlay, a black key too.
    k.mouseMove (mouseAt (k, 376, 90));
    auto image = paint (k);
    EXPECT_TRUE (near (image.getPixelAt (376, 90), juce::Colour (0xffffffff).overlaidWith (juce::Colour (0x7fc95d63))));
    k.mouseMove (mouseAt (k, 434, 35));
    image = paint (k);
    EXPECT_EQ (image.getPixelAt (376, 90), juce::Colour (0xffffffff));
    EXPECT_TRUE (near (image.getPixelAt (434, 60), juce::Colour (0xff000000).overlaidWith (juce::Colour (0x7fc95d63)).brighter (0.4f)));
    k.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_EQ (paint (k).getPixelAt (434, 60), juce::Colour (0xff000000).brighter (0.4f));
}

// A note sent through the controller lights its key only after a block runs and the engine
// dispatches to observers; velocity 0 unlights it the same way.
TEST_F (KeyboardTest, FramesArriveFromTheEngineDispatch)
{
    auto& k = make (Keyboard::verticalFacingRight, 1300);
    controller->sendNote (43, 90);
    runBlock();
    engine().dispatchToObservers();
    EXPECT_TRUE (k.isLit (43));
    controller->sendNote (43, 0);
    runBlock();
    engine().dispatchToObservers();
    EXPECT_FALSE (k.isLit (43));
}
} // namespace corvane
