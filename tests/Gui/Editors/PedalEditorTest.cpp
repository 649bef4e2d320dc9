/*
 * Tests for the editors of the sustain, transpose and bassline modules. Each test installs a
 * module in slot 0, opens its editor in the built window, and checks that the widgets show the
 * module's values, write changes back and lay out to fixed tables at two row heights. It also
 * checks that the pedal widget sends its controller through the running engine. The fixture keeps
 * one editor at a time, so each open() replaces the last. setRow() changes the shared row height
 * by resizing the window and then resizes any open editor. Audio tests call startAudio() and then
 * runBlock() to let queued MIDI reach the port log.
 */
#include "Engine/Music/Tuning.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Engine/Player/VorlanEngine.h"
#include "Gui/Editors/BasslineEditorComponent.h"
#include "Gui/Editors/EditorFixture.h"
#include "Gui/Editors/SustainEditorComponent.h"
#include "Gui/Editors/TransposeEditorComponent.h"
#include "MidiProcessors/BasslineMidiProcessor.h"
#include "MidiProcessors/SustainMidiProcessor.h"
#include "MidiProcessors/TransposeMidiProcessor.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
using Bounds = juce::Rectangle<int>;

class PedalEditorTest : public EditorFixture
{
protected:
    // Every test starts with the window built, so the slots, strip and resources exist before a
    // module is installed.
    void SetUp() override
    {
        EditorFixture::SetUp();
        build();
    }

    void TearDown() override
    {
        // The editor is released first because it was built from the window and controller that
        // the base TearDown takes down.
        editor.reset();
        EditorFixture::TearDown();
    }

    template <typename Module, typename... Arguments>
    Module& install (Arguments... arguments)
    {
        // The slot receives the new module through setProcessor. The returned reference is then
        // used while the slot holds the module.
        auto* module = new Module (arguments...);
        controller->getSlot (slot).setProcessor (module, 12);
        return *module;
    }

    template <typename Editor>
    Editor& open (int width = 0)
    {
        // Any earlier editor is replaced. A width of 0 asks for the editor's preferred width at
        // the fixed height of 300.
        editor = std::make_unique<Editor> (*window, *controller, slot);
        editor->setSize (width > 0 ? width : editor->getPreferredWidth (300), 300);
        // The cast recovers the concrete type just created, so it cannot be null here.
        return *dynamic_cast<Editor*> (editor.get());
    }

    /** The device running, its MIDI going out to "Synth A". */
    void startAudio()
    {
        // The application is activated before the output is opened and the engine started. A
        // failed open ends the test through ASSERT_TRUE.
        controller->applicationActivated();
        ASSERT_TRUE (controller->openMidiOutput ("Synth A"));
        controller->getEngine()->play();
    }

    // This runs one 256-sample block on the most recently created device. The pedal tests show
    // queued MIDI taking effect only inside such a block.
    void runBlock() { deviceType->lastCreated->runBlock (256); }

    /** The controller messages that reached the MIDI output. */
    juce::StringArray sentControllers (int number)
    {
        // Only channel-1 messages with value 0 or 127 sent to "Synth A" are matched, in the order
        // sent. A press then a release gives "127", "0".
        juce::StringArray found;
        for (const auto& sent : portLog.sent)
            for (int value : { 0, 127 })
                if (sent == "Synth A:" + juce::MidiMessage::controllerEvent (1, number, value).getDescription())
                    found.add (juce::String (value));
        return found;
    }

    static juce::Label* findLabel (juce::Component& parent, const juce::String& text)
    {
        // Only direct children are searched, and the first label with exactly this text wins. Null
        // means none was found.
        for (auto* child : parent.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text)
                return label;
        return nullptr;
    }

    /** Checks each widget's bounds at the current row height against its row of the table. */
    static void expectBounds (const std::vector<std::tuple<juce::String, juce::Component*, Bounds>>& table)
    {
        for (const auto& [name, widget, expected] : table)
        {
            // SCOPED_TRACE names the row in a failure. A null widget ends the check of the
            // remaining rows.
            SCOPED_TRACE (name);
            ASSERT_NE (widget, nullptr);
            EXPECT_EQ (widget->getBounds(), expected);
        }
    }

    void setRow (int rowHeight)
    {
        // The window is 25 rows tall, so row 24 needs 600 pixels and row 30 needs 750; the
        // assertion confirms the resulting row height.
        window->setSize (1000, 25 * rowHeight);
        ASSERT_EQ (resources->rowHeight, rowHeight);
        if (editor != nullptr)
            editor->setSize (editor->getPreferredWidth (300), 300);
    }

    static constexpr int slot = 0;
    std::unique_ptr<ProcessorEditor> editor;
};
} // namespace

TEST_F (PedalEditorTest, TheMachinesKindsChooseTheirEditors)
{
    install<SustainMidiProcessor>();
    controller->getSlot (1).setProcessor (new TransposeMidiProcessor(), 12);
    controller->getSlot (2).setProcessor (new BasslineMidiProcessor (ProductKinds::bass), 12);
    for (int s = 0; s < 3; ++s)
        window->setModuleDetailFlag (s, true);
    screen().refresh (true);
    // refresh(true) rebuilds the strip with detail on for all three slots, and each module class
    // must get its own editor.
    EXPECT_NE (dynamic_cast<SustainEditorComponent*> (strip().getModule (0)->getEditor()), nullptr);
    EXPECT_NE (dynamic_cast<TransposeEditorComponent*> (strip().getModule (1)->getEditor()), nullptr);
    EXPECT_NE (dynamic_cast<BasslineEditorComponent*> (strip().getModule (2)->getEditor()), nullptr);
    // At height 296 the preferred widths are whole rows: 4 for sustain, 7 for transpose, 8 for
    // bassline.
    EXPECT_EQ (strip().getModule (0)->getPreferredWidth (296), 4 * row);
    EXPECT_EQ (strip().getModule (1)->getPreferredWidth (296), 7 * row);
    EXPECT_EQ (strip().getModule (2)->getPreferredWidth (296), 8 * row);
}

TEST_F (PedalEditorTest, SustainShowsAndWritesItsTypeAndController)
{
    auto& sustain = install<SustainMidiProcessor>();
    sustain.setSustainType (SustainMidiProcessor::holdInstrument);
    sustain.setSustainController (20);
    auto& e = open<SustainEditorComponent>();
    // holdInstrument shows as item 2 with its text, and the knob and value label show controller
    // 20.
    EXPECT_EQ (e.getModeList().getSelectedId(), 2);
    EXPECT_EQ (e.getModeList().getText(), "Hold instrument, switch to Bass");
    EXPECT_EQ (e.getControllerKnob().getValue(), 20.0);
    EXPECT_EQ (e.getValueLabel().getText(), "20");

    // Choosing item 3 writes forwardToInstrument. Moving the knob writes the controller and
    // updates the label.
    e.getModeList().setSelectedId (3, true);
    EXPECT_EQ (sustain.getSustainType(), SustainMidiProcessor::forwardToInstrument);
    e.getControllerKnob().setValue (66.0, juce::sendNotificationSync);
    EXPECT_EQ (sustain.getSustainController(), 66);
    EXPECT_EQ (e.getValueLabel().getText(), "66");

    // A type the chooser has no item for shows as its number.
    sustain.setSustainType (SustainMidiProcessor::noSustain);
    // refreshValues is needed because the module was changed directly, not through the editor.
    e.refreshValues();
    EXPECT_EQ (e.getModeList().getSelectedIndex(), -1);
    EXPECT_EQ (e.getModeList().getText(), "0");
}

TEST_F (PedalEditorTest, TransposerModesShownAndChosen)
{
    auto& transposer = install<TransposeMidiProcessor>();
    auto& e = open<TransposeEditorComponent>();
    // A group counts as shown only when every one of its widgets is visible.
    const auto pedalGroupShown = [&] { return e.getControllerKnob().isVisible() && e.getRetriggerKnob().isVisible() && e.getPedal().isVisible(); };
    const auto velocityGroupShown = [&] { return e.getMinVelocityKnob().isVisible() && e.getMinVelocityValue().isVisible(); };

    struct Shown
    {
        int controller, minVelocity, mode;
        bool pedalGroup, velocityGroup;
    };
    // With both set the module follows the pedal, and only that group shows in the shared rows.
    for (const auto& c : { Shown { 0, 0, 1, false, false }, Shown { 0, 30, 2, false, true }, Shown { 64, 0, 3, true, false },
                           Shown { 5, 30, 3, true, false } })
    {
        // The mode is derived from both values: both zero gives 1, only a minimum velocity gives
        // 2, and any controller gives 3. So controller 5 with velocity 30 shows the pedal group
        // alone.
        SCOPED_TRACE (juce::String (c.controller) + "/" + juce::String (c.minVelocity));
        transposer.setController (c.controller);
        transposer.setMinVelocity (c.minVelocity);
        e.refreshValues();
        EXPECT_EQ (e.getModeList().getSelectedId(), c.mode);
        EXPECT_EQ (pedalGroupShown(), c.pedalGroup);
        EXPECT_EQ (velocityGroupShown(), c.velocityGroup);
        // The octave and semitone knobs stay visible in every mode.
        EXPECT_TRUE (e.getOctaveKnob().isVisible() && e.getSemitoneKnob().isVisible());
    }

    struct Chosen
    {
        int mode, controller, minVelocity;
    };
    for (const auto& c : { Chosen { 3, 64, 0 }, Chosen { 2, 0, 64 }, Chosen { 1, 0, 0 } })
    {
        SCOPED_TRACE (c.mode);
        // Each case starts from controller 7 and minimum velocity 9 to show that choosing a mode
        // overwrites both: 3 sets 64 and 0, 2 sets 0 and 64, and 1 clears both.
        transposer.setController (7);
        transposer.setMinVelocity (9);
        e.getModeList().setSelectedId (c.mode, true);
        EXPECT_EQ (transposer.getController(), c.controller);
        EXPECT_EQ (transposer.getMinVelocity(), c.minVelocity);
        EXPECT_EQ (e.getModeList().getSelectedId(), c.mode);
        EXPECT_EQ (pedalGroupShown(), c.mode == 3);
        EXPECT_EQ (velocityGroupShown(), c.mode == 2);
        if (c.mode == 2)
        {
            // The velocity label follows the 64 written by the mode change.
            EXPECT_EQ (e.getMinVelocityValue().getText(), "64");
        }
    }
}

TEST_F (PedalEditorTest, TransposerKnobsWriteTheModuleAndSignTheirTexts)
{
    auto& transposer = install<TransposeMidiProcessor>();
    auto& e = open<TransposeEditorComponent>();
    // Positive values get a leading "+"; zero and negative values show as plain numbers.
    const std::pair<int, const char*> octaves[] = { { -2, "-2" }, { -1, "-1" }, { 0, "0" }, { 1, "+1" }, { 2, "+2" } };
    for (const auto& [value, text] : octaves)
    {
        e.getOctaveKnob().setValue (value, juce::sendNotificationSync);
        EXPECT_EQ (transposer.getOctaves(), value);
        EXPECT_EQ (e.getOctaveValue().getText(), text);
    }
    e.getSemitoneKnob().setValue (-7.0, juce::sendNotificationSync);
    EXPECT_EQ (transposer.getSemitones(), -7);
    EXPECT_EQ (e.getSemitoneValue().getText(), "-7");
    e.getSemitoneKnob().setValue (12.0, juce::sendNotificationSync);
    EXPECT_EQ (e.getSemitoneValue().getText(), "+12");

    // Mode 3 shows the pedal group before its controller and retrigger knobs are set.
    e.getModeList().setSelectedId (3, true);
    e.getControllerKnob().setValue (20.0, juce::sendNotificationSync);
    EXPECT_EQ (transposer.getController(), 20);
    EXPECT_EQ (e.getControllerValue().getText(), "20");
    e.getRetriggerKnob().setValue (1.0, juce::sendNotificationSync);
    EXPECT_TRUE (transposer.getRetrigger());

    // Values set with a later notification come back to the module unchanged.
    transposer.setOctaves (-1);
    // refreshValues pushes the module's values into the knobs. After runLoop delivers any pending
    // notifications, the module must still hold -1 octaves and retrigger on.
    e.refreshValues();
    runLoop();
    EXPECT_EQ (transposer.getOctaves(), -1);
    EXPECT_TRUE (transposer.getRetrigger());
}

TEST_F (PedalEditorTest, BasslineModesBothWays)
{
    auto& bassline = install<BasslineMidiProcessor> (ProductKinds::bass);
    auto& e = open<BasslineEditorComponent>();
    struct Mode
    {
        int id;
        bool onlyBass, autoBass;
    };
    // Ids map to the two flags: 1 sets both, 2 only bass, 3 auto bass, 4 neither.
    for (const auto& m : { Mode { 1, true, true }, Mode { 2, true, false }, Mode { 3, false, true }, Mode { 4, false, false } })
    {
        SCOPED_TRACE (m.id);
        bassline.setOnlyBass (m.onlyBass);
        bassline.setAutoBass (m.autoBass);
        e.refreshValues();
        EXPECT_EQ (e.getModeList().getSelectedId(), m.id);

        // Both flags are flipped first, so choosing the id must write both back.
        bassline.setOnlyBass (! m.onlyBass);
        bassline.setAutoBass (! m.autoBass);
        e.getModeList().setSelectedId (m.id, true);
        EXPECT_EQ (bassline.getOnlyBass(), m.onlyBass);
        EXPECT_EQ (bassline.getAutoBass(), m.autoBass);
    }
}

TEST_F (PedalEditorTest, BasslineResetsForModeOctaveAndChannelOnly)
{
    auto& bassline = install<BasslineMidiProcessor> (ProductKinds::bass);
    auto& e = open<BasslineEditorComponent>();
    startAudio();
    struct Case
    {
        const char* name;
        std::function<void()> act;
        bool resets;
    };
    const Case cases[] = {
        { "mode", [&] { e.getModeList().setSelectedId (2, true); }, true },
        { "octave", [&] { e.getOctaveKnob().setValue (-1.0, juce::sendNotificationSync); }, true },
        { "channel", [&] { e.getChannelKnob().setValue (3.0, juce::sendNotificationSync); }, true },
        { "pitch", [&] { e.getPitchKnob().setValue (45.0, juce::sendNotificationSync); }, false },
        { "velocity", [&] { e.getVelocityKnob().setValue (90.0, juce::sendNotificationSync); }, false },
        { "controller", [&] { e.getControllerKnob().setValue (21.0, juce::sendNotificationSync); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A loop pass and a block before each case clear any earlier reset request, which the
        // assertion checks.
        runLoop();
        runBlock();
        ASSERT_FALSE (bassline.isResetRequested());
        c.act();
        // Only mode, octave and channel changes request a reset; pitch, velocity and controller
        // changes do not.
        EXPECT_EQ (bassline.isResetRequested(), c.resets);
    }
    // Every knob wrote its value, whether or not it requested a reset.
    EXPECT_EQ (bassline.getOctave(), -1);
    EXPECT_EQ (bassline.getBassChannel(), 3);
    EXPECT_EQ (bassline.getHighestPitch(), 45);
    EXPECT_EQ (bassline.getVelocityThreshold(), 90);
    EXPECT_EQ (bassline.getPedalController(), 21);
}

TEST_F (PedalEditorTest, BasslinePitchNamesAndRangeByEdition)
{
    // Pitch 60 is C3 and 40 is E1. 128 and -1 lie outside MIDI's 0 to 127 and give empty names.
    const std::pair<int, const char*> names[] = { { 40, "E1" }, { 26, "D0" }, { 60, "C3" }, { 61, "C#3" }, { 128, "" }, { -1, "" } };
    for (const auto& [note, name] : names)
        EXPECT_EQ (BasslineEditorComponent::pitchName (note), name) << note;

    auto& bassline = install<BasslineMidiProcessor> (ProductKinds::bass);
    bassline.setHighestPitch (40);
    auto& e = open<BasslineEditorComponent>();
    EXPECT_EQ (e.getPitchValue().getText(), "E1");
    // The bass edition limits the knob to 26 to 52. The guitar edition, set below, uses 38 to 64:
    // the same 26-semitone span, twelve higher.
    EXPECT_EQ (e.getPitchKnob().getMinimum(), 26.0);
    EXPECT_EQ (e.getPitchKnob().getMaximum(), 52.0);

    // The edition applies to editors opened afterwards. The last line of this test sets the bass
    // edition back for later tests.
    setProductIdentity (ProductKinds::guitar, {}, "1.2.1", false, "Standalone");
    auto& guitar = open<BasslineEditorComponent>();
    EXPECT_EQ (guitar.getPitchKnob().getMinimum(), 38.0);
    EXPECT_EQ (guitar.getPitchKnob().getMaximum(), 64.0);
    setProductIdentity (ProductKinds::bass, "Corvane", "1.2.1", false, "Standalone");
}

TEST_F (PedalEditorTest, WidgetsFollowTheLayoutTablesAtTwoRowHeights)
{
    struct Layout
    {
        int row, g;
    };
    install<SustainMidiProcessor>();
    for (const auto& [r, g] : { Layout { 24, 4 }, Layout { 30, 5 } })
    {
        SCOPED_TRACE (r);
        setRow (r);
        auto& e = open<SustainEditorComponent>();
        // For r = 24 and g = 4, w = 96 and c = 80. So the chooser is {4, 48, 88, 24} and the pedal
        // {12, 128, 72, 72}. The knob is 36 square at 24 and 45 at 30.
        const int w = 4 * r;
        const int c = 3 * r + 2 * g;
        expectBounds ({ { "chooser", &e.getModeList(), { g, 2 * r, w - 2 * g, r } },
                        { "knob", &e.getControllerKnob(), { g, c, r == 24 ? 36 : 45, r == 24 ? 36 : 45 } },
                        { "name", findLabel (e, "MIDI CC"), { 2 * r, c, w - 2 * r, r == 24 ? 19 : 24 } },
                        { "value", &e.getValueLabel(), { 2 * r, r == 24 ? 92 : 115, w - 2 * r, r } },
                        { "pedal", &e.getPedal(), { r / 2, c + 2 * r, 3 * r, 3 * r } } });
    }

    // The same slot now holds a transposer, and open() below replaces the sustain editor.
    controller->getSlot (slot).setProcessor (new TransposeMidiProcessor(), 12);
    {
        setRow (24);
        auto& e = open<TransposeEditorComponent>();
        // At row 24 the chooser spans the 168-pixel width (7 rows) less 4 pixels on each side. The
        // large knobs are 48 square and the small ones 36.
        expectBounds ({ { "Octaves", findLabel (e, "Octaves"), { 24, 36, 48, 19 } },
                        { "octave value", &e.getOctaveValue(), { 24, 48, 48, 24 } },
                        { "Semitones", findLabel (e, "Semitones"), { 96, 36, 48, 19 } },
                        { "octave knob", &e.getOctaveKnob(), { 24, 74, 48, 48 } },
                        { "semitone knob", &e.getSemitoneKnob(), { 96, 74, 48, 48 } },
                        { "chooser", &e.getModeList(), { 4, 134, 168 - 8, 24 } },
                        { "Min. velocity", findLabel (e, "Min. velocity"), { 60, 166, 48, 19 } },
                        { "velocity value", &e.getMinVelocityValue(), { 60, 178, 48, 24 } },
                        { "velocity knob", &e.getMinVelocityKnob(), { 60, 204, 48, 48 } },
                        { "pedal", &e.getPedal(), { 96, 184, 72, 72 } },
                        { "MIDI CC", findLabel (e, "MIDI CC"), { 12, 177, 48, 19 } },
                        { "cc value", &e.getControllerValue(), { 12, 189, 48, 24 } },
                        { "cc knob", &e.getControllerKnob(), { 60, 177, 36, 36 } },
                        { "Retrigger", findLabel (e, "Retrigger"), { 12, 237, 48, 19 } },
                        { "retrigger knob", &e.getRetriggerKnob(), { 60, 225, 36, 36 } } });
        // setRow(30) resizes the open editor, so the same widgets are checked again with figures
        // about 30/24 as large. For example, the octave knob grows from 48 to 60 and the chooser
        // to 210 - 10.
        setRow (30);
        expectBounds ({ { "Octaves", findLabel (e, "Octaves"), { 30, 45, 60, 24 } },
                        { "octave value", &e.getOctaveValue(), { 30, 60, 60, 30 } },
                        { "octave knob", &e.getOctaveKnob(), { 30, 93, 60, 60 } },
                        { "semitone knob", &e.getSemitoneKnob(), { 120, 93, 60, 60 } },
                        { "chooser", &e.getModeList(), { 5, 168, 210 - 10, 30 } },
                        { "Min. velocity", findLabel (e, "Min. velocity"), { 75, 208, 60, 24 } },
                        { "velocity knob", &e.getMinVelocityKnob(), { 75, 256, 60, 60 } },
                        { "pedal", &e.getPedal(), { 120, 232, 90, 90 } },
                        { "MIDI CC", findLabel (e, "MIDI CC"), { 15, 223, 60, 24 } },
                        { "cc value", &e.getControllerValue(), { 15, 238, 60, 30 } },
                        { "cc knob", &e.getControllerKnob(), { 75, 223, 45, 45 } },
                        { "Retrigger", findLabel (e, "Retrigger"), { 15, 298, 60, 24 } },
                        { "retrigger knob", &e.getRetriggerKnob(), { 75, 283, 45, 45 } } });
    }

    // The bassline editor is 8 rows wide: 192 at row 24 and 240 at row 30.
    controller->getSlot (slot).setProcessor (new BasslineMidiProcessor (ProductKinds::bass), 12);
    {
        setRow (24);
        auto& e = open<BasslineEditorComponent>();
        expectBounds ({ { "pitch name", findLabel (e, "Highest Bass Pitch"), { 12, 40, 48, 24 } },
                        { "pitch value", &e.getPitchValue(), { 12, 64, 48, 24 } },
                        { "velocity name", findLabel (e, "Bass Velocity Threshold"), { 72, 40, 48, 24 } },
                        { "octave name", findLabel (e, "Bass Octave Offset"), { 132, 40, 48, 24 } },
                        { "pitch knob", &e.getPitchKnob(), { 18, 88, 36, 36 } },
                        { "velocity knob", &e.getVelocityKnob(), { 78, 88, 36, 36 } },
                        { "octave knob", &e.getOctaveKnob(), { 136, 88, 36, 36 } },
                        { "chooser", &e.getModeList(), { 4, 136, 192 - 8, 24 } },
                        { "pedal", &e.getPedal(), { 108, 182, 72, 72 } },
                        { "channel name", findLabel (e, "Bass MIDI Channel"), { 6, 175, 48, 19 } },
                        { "channel knob", &e.getChannelKnob(), { 60, 175, 36, 36 } },
                        { "cc name", findLabel (e, "Pedal MIDI CC"), { 6, 223, 48, 19 } },
                        { "cc knob", &e.getControllerKnob(), { 60, 223, 36, 36 } } });
        setRow (30);
        expectBounds ({ { "pitch name", findLabel (e, "Highest Bass Pitch"), { 15, 50, 60, 30 } },
                        { "pitch value", &e.getPitchValue(), { 15, 80, 60, 30 } },
                        { "velocity name", findLabel (e, "Bass Velocity Threshold"), { 90, 50, 60, 30 } },
                        { "octave name", findLabel (e, "Bass Octave Offset"), { 165, 50, 60, 30 } },
                        { "pitch knob", &e.getPitchKnob(), { 23, 110, 45, 45 } },
                        { "velocity knob", &e.getVelocityKnob(), { 97, 110, 45, 45 } },
                        { "octave knob", &e.getOctaveKnob(), { 171, 110, 45, 45 } },
                        { "chooser", &e.getModeList(), { 5, 170, 240 - 10, 30 } },
                        { "pedal", &e.getPedal(), { 135, 229, 90, 90 } },
                        { "channel name", findLabel (e, "Bass MIDI Channel"), { 7, 220, 60, 24 } },
                        { "channel knob", &e.getChannelKnob(), { 75, 220, 45, 45 } },
                        { "cc name", findLabel (e, "Pedal MIDI CC"), { 7, 280, 60, 24 } },
                        { "cc knob", &e.getControllerKnob(), { 75, 280, 45, 45 } } });
    }
}

TEST_F (PedalEditorTest, BasslineTooltipsDescribeTheBassline)
{
    install<BasslineMidiProcessor> (ProductKinds::bass);
    auto& e = open<BasslineEditorComponent>();
    EXPECT_EQ (e.getPitchKnob().getTooltip(), "Set the highest pitch that can start a bass note");
    EXPECT_EQ (e.getVelocityKnob().getTooltip(), "Set the lowest velocity that starts a bass note");
    EXPECT_EQ (e.getControllerKnob().getTooltip(), "Set the MIDI CC that your Splitter pedal use");
}

TEST_F (PedalEditorTest, ClickingThePedalSendsItsControllerAndThePictureFollows)
{
    auto& sustain = install<SustainMidiProcessor>();
    // Forwarded, the pedal's value reaches the output as controller 64 on the pedal's channel.
    sustain.setSustainType (SustainMidiProcessor::forwardToInstrument);
    sustain.setSustainController (20);
    auto& e = open<SustainEditorComponent>();
    auto& pedal = e.getPedal();
    startAudio();

    // A full queue loses its oldest entry, never the click.
    auto& engine = *controller->getEngine();
    // The queue still holds 199 after the click, so an older entry made room for it.
    for (int i = 0; i < 199; ++i)
        ASSERT_TRUE (controller->queueMidiMessage (juce::MidiMessage::controllerEvent (1, 21, i % 128)));
    pedal.mouseUp (mouseAt (pedal, 30, 30));
    EXPECT_EQ (engine.getNumQueuedMidi(), 199);
    // The click is only queued, and the pedal goes down when the next block runs. Clearing the log
    // first leaves just that block's output to search.
    EXPECT_FALSE (sustain.isPedalDown());
    portLog.sent.clear();
    runBlock();
    EXPECT_TRUE (sustain.isPedalDown());
    EXPECT_EQ (sentControllers (64), juce::StringArray ("127"));

    // The picture changes to down only after the timer tick and a paint.
    EXPECT_FALSE (pedal.isDrawnDown());
    pedal.timerCallback();
    // b is a quarter row. The down picture reaches x = 3b at the top and x = 3r - 3b - 1 at the
    // bottom, and the pixels just outside those edges are transparent.
    const int r = row, b = r / 4;
    auto down = paint (pedal);
    EXPECT_TRUE (pedal.isDrawnDown());
    EXPECT_EQ (down.getPixelAt (3 * b, 0), juce::Colour (PedalPicture::downColour));
    EXPECT_EQ (down.getPixelAt (3 * r - 3 * b - 1, 3 * r - 1), juce::Colour (PedalPicture::downColour));
    EXPECT_EQ (down.getPixelAt (3 * b - 1, 5).getAlpha(), 0);
    EXPECT_EQ (down.getPixelAt (3 * r - 3 * b, 5).getAlpha(), 0);

    // A second click releases the pedal and sends value 0 in the next block.
    pedal.mouseUp (mouseAt (pedal, 30, 30));
    portLog.sent.clear();
    runBlock();
    EXPECT_FALSE (sustain.isPedalDown());
    EXPECT_EQ (sentControllers (64), juce::StringArray ("0"));
    auto up = paint (pedal);
    EXPECT_FALSE (pedal.isDrawnDown());
    // Wider at the top, lighter at the top.
    EXPECT_GT (up.getPixelAt (3 * b - 2, 5).getAlpha(), 0);
    EXPECT_EQ (up.getPixelAt (3 * b - 2, 3 * r - 4).getAlpha(), 0);
    EXPECT_GT (up.getPixelAt (3 * r / 2, 5).getBrightness(), up.getPixelAt (3 * r / 2, 3 * r - 3).getBrightness());
    EXPECT_GT (up.getPixelAt (3 * r / 2, 5).getRed(), 0x70);
}

TEST_F (PedalEditorTest, AnEmptiedSlotTakesNoWritesAndTheClickSendsNothing)
{
    // The test holds its own reference, so the module outlives the slot being cleared and can
    // still be read.
    juce::ReferenceCountedObjectPtr<SustainMidiProcessor> sustain (&install<SustainMidiProcessor>());
    auto& e = open<SustainEditorComponent>();
    startAudio();
    e.getPedal().mouseUp (mouseAt (e.getPedal(), 30, 30));
    runBlock();
    ASSERT_TRUE (sustain->isPedalDown());
    // The comma operator paints before isDrawnDown() is read.
    ASSERT_TRUE ((paint (e.getPedal()), e.getPedal().isDrawnDown()));

    controller->getSlot (slot).clear();
    e.getPedal().mouseUp (mouseAt (e.getPedal(), 30, 30));
    // With the slot empty, the click queues nothing.
    EXPECT_EQ (controller->getEngine()->getNumQueuedMidi(), 0);
    paint (e.getPedal());
    EXPECT_FALSE (e.getPedal().isDrawnDown());
    e.getControllerKnob().setValue (90.0, juce::sendNotificationSync);
    e.getModeList().setSelectedId (3, true);
    // The held module still reports controller 64 and pianoSustain, so neither the knob nor the
    // chooser wrote to it after the slot was cleared.
    EXPECT_EQ (sustain->getSustainController(), 64);
    EXPECT_EQ (sustain->getSustainType(), SustainMidiProcessor::pianoSustain);

    // A module of another class in the slot is left alone as well.
    auto& transposer = install<TransposeMidiProcessor>();
    e.getControllerKnob().setValue (91.0, juce::sendNotificationSync);
    // The knob's 91 does not reach the transposer, whose controller stays at 0.
    EXPECT_EQ (transposer.getController(), 0);
}
} // namespace corvane
