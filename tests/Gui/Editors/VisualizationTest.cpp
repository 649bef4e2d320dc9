/*
 * Tests the keyboard column and poly tuner tool views over a KeyboardFixture. makeColumn and
 * makeTuner build the views, and tick drives one round: recognised string notes, a block, the
 * engine's dispatch to observers and one tuner advance. The tests cover the editor table's
 * creators for slot 4 and the column's width, layout, lowest key and lit keys. They also cover the
 * tuner's gliding pitch, its per-string notes, pointer colour, dial placement and size limit, what
 * it keeps when the player holds its lock, and that deleted views leave the engine.
 */
#include "Engine/Music/Tuning.h"
#include "Engine/Processors/EditorKind.h"
#include "Gui/Editors/EditorTable.h"
#include "Gui/Editors/KeyboardVisualization.h"
#include "Gui/Editors/PolyTuneVisualization.h"
#include "Gui/Panels/KeyboardFixture.h"

#include <thread>

namespace corvane
{
using namespace corvane::test;

namespace
{
using Note = StringNotesRecogniser::StringNote;
using Dial = PolyTunerComponent::Dial;

class VisualizationTest : public KeyboardFixture
{
protected:
    // The views are dropped before the fixture tears down the controller and engine they observe.
    void TearDown() override
    {
        column.reset();
        tuner.reset();
        KeyboardFixture::TearDown();
    }

    int row() const { return resources->rowHeight; }

    KeyboardVisualization& makeColumn()
    {
        column = std::make_unique<KeyboardVisualization> (*main, *controller);
        return *column;
    }

    /** A shown tuner whose display is w x h. */
    PolyTunerComponent& makeTuner (int w = 300, int h = 200)
    {
        tuner = std::make_unique<PolyTuneVisualization> (*main, *controller);
        // Two rows are added to the height so the tuner display inside comes out w x h, as the doc
        // promises.
        tuner->setSize (w, h + 2 * row());
        tuner->setVisible (true);
        return tuner->getTuner();
    }

    /** One block with these notes recognised, its frame dispatched, one tuner tick. */
    bool tick (std::vector<Note> notes)
    {
        recognise (std::move (notes));
        runBlock();
        engine().dispatchToObservers();
        return tuner->getTuner().advance();
    }

    std::unique_ptr<KeyboardVisualization> column;
    std::unique_ptr<PolyTuneVisualization> tuner;
};
} // namespace

TEST_F (VisualizationTest, TheToolSlotKindsBuildTheirViews)
{
    EXPECT_NE (findEditorCreator (polyTunerView, 4), nullptr);
    EXPECT_NE (findEditorCreator (keyboardView, 4), nullptr);
    EXPECT_NE (findEditorCreator (polyTunerView, 4), findEditorCreator (keyboardView, 4));

    auto& c = makeColumn();
    EXPECT_EQ (c.getName(), "Keyboard");
    EXPECT_EQ (c.getSlot(), Visualization::toolSlot);
    EXPECT_TRUE (c.wantsPlayerEvents);
    EXPECT_TRUE (c.wantsMediaEvents);
    EXPECT_EQ (c.getKeyboard().getOrientation(), TWMidiKeyboardComponent::verticalFacingRight);
    makeTuner();
    EXPECT_EQ (tuner->getName(), "Poly Tuner");
    // The tuner takes whatever width it is offered.
    EXPECT_EQ (tuner->getPreferredWidth (180), 180);
}

TEST_F (VisualizationTest, TheKeyboardColumnIsThreeRowsWideAndFillsWhatIsBelowTheTitle)
{
    auto& c = makeColumn();
    const int r = row();
    // The numbers below assume row 26. Three rows make 78, whatever width is offered, and at 78 x
    // 600 the keys are 0.6 × 26 = 15.6 wide in bounds (2, 36, 74, 560).
    ASSERT_EQ (r, 26);
    EXPECT_EQ (c.getPreferredWidth (100), 3 * r);
    EXPECT_EQ (c.getPreferredWidth (1000), 3 * r);

    c.setSize (78, 600);
    EXPECT_FLOAT_EQ (c.getKeyboard().getKeyWidth(), 0.6f * 26.0f);
    EXPECT_EQ (c.getKeyboard().getBounds(), juce::Rectangle<int> (2, 36, 74, 560));

    // Exactly two and a half rows high: the short layout.
    c.setSize (78, 65);
    // At 65 = 2.5 × 26 the short layout applies: 8-pixel keys over the full height, 46 wide at x
    // 19.
    EXPECT_FLOAT_EQ (c.getKeyboard().getKeyWidth(), 8.0f);
    EXPECT_EQ (c.getKeyboard().getBounds(), juce::Rectangle<int> (19, 0, 46, 65));
}

TEST_F (VisualizationTest, TheKeyboardColumnStartsAtTheLowestOpenString)
{
    const auto tuning = [] (std::vector<std::uint8_t> notes, int transpose)
    {
        auto t = Tuning::fromNoteList (notes);
        t.setStringCount ((int) notes.size());
        t.setTranspose ((std::uint8_t) transpose);
        return t;
    };
    // The first visible key is the lowest open string plus the transpose: 28 for the bass tuning,
    // 28 − 12 = 16 for one string an octave down, and 127 with no strings.
    const struct
    {
        const char* name;
        Tuning tuning;
        float requested;
    } cases[] = { { "bass", tuning ({ 28, 33, 38, 43 }, 0), 28.0f },
                  { "an octave down", tuning ({ 28 }, -12), 16.0f },
                  { "no strings", tuning ({}, 0), 127.0f } };
    for (const auto& t : cases)
    {
        SCOPED_TRACE (t.name);
        ASSERT_TRUE (player().setTuning (t.tuning));
        EXPECT_EQ (makeColumn().getKeyboard().getLowestVisibleKeyFloat(), t.requested);
    }
    // The request is 255 with no player and with the player's last tuning (no strings). The
    // keyboard turned that into the 127 seen above.
    EXPECT_EQ (KeyboardVisualization::lowestKeyRequest (nullptr), 255);
    EXPECT_EQ (KeyboardVisualization::lowestKeyRequest (&player()), 255);

    // Laid out, 255 ends on the last screenful.
    column->setSize (78, 600);
    // Once laid out 600 high, the keyboard cannot start at 127 and still fill the column, so its
    // lowest visible key falls below 127.
    EXPECT_LT (column->getKeyboard().getLowestVisibleKey(), 127);
}

TEST_F (VisualizationTest, TheKeyboardColumnLightsTheKeysOfEachFrame)
{
    auto& c = makeColumn();
    c.setSize (78, 600);
    // Note 31 at velocity 90, one block and one dispatch are enough to light key 31.
    controller->sendNote (31, 90);
    runBlock();
    engine().dispatchToObservers();
    EXPECT_TRUE (c.getKeyboard().isLit (31));
}

TEST_F (VisualizationTest, TheTunerGlidesAndSnapsToTheRememberedPitch)
{
    auto& t = makeTuner();
    // Worked glide, at 12 percent of the gap per tick. The first 40.3 snaps to the remembered
    // 40.0; then 40 + 0.12 × 0.3 = 40.036, and 40.036 + 0.12 × 0.264 = 40.06768. The note 45.2
    // snaps to 45.0, and back on semitone 40 the glide resumes from 40.06768 to 40.095558.
    const struct
    {
        float played, shown;
    } steps[] = { { 40.3f, 40.0f }, { 40.3f, 40.036f }, { 40.3f, 40.06768f }, { 45.2f, 45.0f }, { 40.3f, 40.06768f },
                  { 40.3f, 40.095558f } };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.played);
        EXPECT_TRUE (tick ({ { (int) std::lround (step.played), 0, step.played } }));
        EXPECT_NEAR (t.getShownPitch (0), step.shown, 1.0e-4f);
    }
    // Each semitone remembers its own glide. 45 keeps its snapped 45, and untouched semitones hold
    // their own number (0 and 127).
    EXPECT_NEAR (t.getSemitoneMemory (40), 40.095558f, 1.0e-4f);
    EXPECT_EQ (t.getSemitoneMemory (45), 45.0f);
    EXPECT_EQ (t.getSemitoneMemory (0), 0.0f);
    EXPECT_EQ (t.getSemitoneMemory (127), 127.0f);

    // Hidden, the timer stops; shown again, everything starts afresh.
    EXPECT_TRUE (t.isRunning());
    // Hiding stops the tuner's timer. Showing it again restarts the timer and clears both shown
    // pitches and semitone memories.
    tuner->setVisible (false);
    EXPECT_FALSE (t.isRunning());
    tuner->setVisible (true);
    EXPECT_TRUE (t.isRunning());
    EXPECT_EQ (t.getShownPitch (0), 0.0f);
    EXPECT_EQ (t.getSemitoneMemory (40), 40.0f);
}

TEST_F (VisualizationTest, EachStringShowsItsLatestNoteAndPitchZeroClearsIt)
{
    auto& t = makeTuner();
    // String 1 gets two notes and shows the later one, 43, while string 0, with no note, shows 0.
    tick ({ { 40, 1, 40.0f }, { 43, 1, 43.0f }, { 50, 4, 50.0f } });
    EXPECT_EQ (t.getShownPitch (1), 43.0f);
    EXPECT_EQ (t.getShownPitch (4), 50.0f);
    EXPECT_EQ (t.getShownPitch (0), 0.0f);

    // A note without a pitch, or on a string the tuner does not know, shows nothing.
    tick ({ { 40, 1, 0.0f }, { 50, 6, 50.0f }, { 52, -1, 52.0f } });
    // Every string reads 0 after this tick. Pitch 0 clears string 1, strings 6 and −1 are ignored,
    // and string 4, absent from this list, is cleared too.
    for (int string = 0; string < PolyTunerComponent::numStrings; ++string)
        EXPECT_EQ (t.getShownPitch (string), 0.0f) << string;

    // Without a fresh copy the tick does nothing.
    EXPECT_FALSE (t.advance());
}

TEST_F (VisualizationTest, TheTunersPointerIsInTuneWithinATenthOfASemitone)
{
    const struct
    {
        // A deviation up to and including a tenth of a semitone either way gets the in-tune
        // colour; 0.1001 either way gets the other.
        float deviation;
        juce::uint32 colour;
    } cases[] = { { 0.0f, 0x7f008000 }, { 0.0999f, 0x7f008000 }, { -0.0999f, 0x7f008000 }, { 0.1f, 0x7f008000 },
                  { 0.1001f, 0x7f66aa66 }, { -0.1001f, 0x7f66aa66 }, { 0.5f, 0x7f66aa66 } };
    for (const auto& c : cases)
        EXPECT_EQ (PolyTunerComponent::pointerColour (c.deviation), juce::Colour (c.colour)) << c.deviation;
}

TEST_F (VisualizationTest, DialsTakeTheirPlacesByString)
{
    auto& t = makeTuner (300, 200);
    tick ({ { 40, 0, 40.0f } });
    // One dial is expected for string 0 at 150, 108 with 100 and pitch 40, and the painted hub
    // shows at 150, 102.
    ASSERT_EQ (t.getDials(), (std::vector<Dial> { { 150, 108, 100, 40.0f } }));
    // The hub, above the string line that crosses the centre.
    EXPECT_EQ (paint (t).getPixelAt (150, 102), juce::Colour (0xff555555));

    tick ({ { 40, 0, 40.0f }, { 45, 3, 45.0f }, { 64, 5, 64.0f } });
    // Pitch 0 on string 3 drops its dial, leaving two dials, listed with pitch 64 first and 40
    // second.
    tick ({ { 40, 0, 40.0f }, { 45, 3, 0.0f }, { 64, 5, 64.0f } });
    EXPECT_EQ (t.getDials(), (std::vector<Dial> { { 108, 42, 42, 64.0f }, { 275, 167, 42, 40.0f } }));
    const auto image = paint (t);
    EXPECT_EQ (image.getPixelAt (275, 163), juce::Colour (0xff555555));
    EXPECT_EQ (image.getPixelAt (108, 39), juce::Colour (0xff555555));
}

TEST_F (VisualizationTest, ATunerWiderThanFiveTimesItsHeightDrawsNothing)
{
    auto& t = makeTuner (600, 100);
    // 600 is more than 5 × 100, so advance returns false and makes no dials, though the pitch is
    // still taken. At 500, exactly five times the height, it draws.
    EXPECT_FALSE (tick ({ { 40, 0, 40.0f } }));
    EXPECT_EQ (t.getShownPitch (0), 40.0f);
    EXPECT_TRUE (t.getDials().empty());
    t.setSize (500, 100);
    EXPECT_TRUE (tick ({ { 40, 0, 40.0f } }));
    EXPECT_FALSE (t.getDials().empty());
}

TEST_F (VisualizationTest, ABusyPlayerLeavesTheTunerItsLastList)
{
    auto& t = makeTuner();
    tick ({ { 40, 0, 40.0f } });

    // A block that holds the player's lock while the interface dispatches.
    auto& r = recognise ({ { 45, 2, 45.0f } });
    // `hold` keeps the block waiting while the player's lock is held. `entered` lets the test
    // dispatch during that wait, so the tuner's try-lock fails and it keeps the list with pitch
    // 40. `release` then lets the block finish.
    r.hold = true;
    std::thread audio ([this] { runBlock(); });
    ASSERT_TRUE (r.entered.wait (60000));
    engine().dispatchToObservers();
    r.release.signal();
    audio.join();
    r.hold = false;

    ASSERT_EQ (t.getNoteList().notes.size(), 1u);
    EXPECT_EQ (t.getNoteList().notes[0].pitch, 40);
    EXPECT_TRUE (t.advance()); // the tick still runs on the old list
    EXPECT_EQ (t.getShownPitch (2), 0.0f);
}

TEST_F (VisualizationTest, DeletedViewsLeaveTheEngine)
{
    makeColumn();
    makeTuner();
    tick ({ { 40, 0, 40.0f } });
    // After both views are deleted, a further block and dispatch must reach no observer of theirs.
    column.reset();
    tuner.reset();
    runBlock();
    engine().dispatchToObservers();
    SUCCEED(); // the address sanitizer run reports any observer left behind
}

} // namespace corvane
