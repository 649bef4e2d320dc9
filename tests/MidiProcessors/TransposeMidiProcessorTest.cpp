/*
 * Tests the transposer, which shifts notes by octaves and semitones, through a MachineRig that
 * plays strikes, releases and controllers and returns the emitted lines. A velocity gate, a pedal
 * controller and retriggering decide when the shift applies. The processor records the offset each
 * note was struck with, by channel and pitch, so a release ends the pitch that was actually sent
 * even after the shift changes. The tests cover parameter mapping, text and layout, gating, pedal
 * timing, retriggering, parameter changes, keyboard bounds, and how shifted notes follow bends.
 */
#include "MidiProcessors/MachineRig.h"
#include "MidiProcessors/TransposeMidiProcessor.h"

#include <gtest/gtest.h>

namespace corvane
{
using test::Lines;
using test::MachineRig;

namespace
{
using P = TransposeMidiProcessor;

// Semitones -12 to +12 map around 0.5 in 24 steps, so -5 gives about 0.292. Octaves -2 to +2 map
// in quarters, so +1 gives 0.75. Numbers 0 to 127 map over 127, so 64 gives about 0.504.
constexpr float semitoneValue (int semitones) { return (float) semitones / 24.0f + 0.5f; }
constexpr float octaveValue (int octaves) { return (float) octaves * 0.25f + 0.5f; }
constexpr float numberValue (int number) { return (float) number / 127.0f; }

// Reads the member behind a parameter index. Any other index falls through to retrigger, read as 0
// or 1.
int memberOf (const P& t, int index)
{
    switch (index)
    {
        case P::octavesParameter:     return t.getOctaves();
        case P::semitonesParameter:   return t.getSemitones();
        case P::minVelocityParameter: return t.getMinVelocity();
        case P::controllerParameter:  return t.getController();
        default:                      return t.getRetrigger() ? 1 : 0;
    }
}

/** A transposer one octave up, pedal-driven by controller 64. */
void useOctavePedal (P& t, bool retrigger)
{
    t.setParameter (P::octavesParameter, octaveValue (1));
    t.setParameter (P::controllerParameter, numberValue (64));
    t.setParameter (P::retriggerParameter, retrigger ? 1.0f : 0.0f);
}
} // namespace

TEST (Transposer, ParametersMapToTheirMembersTextsAndLayout)
{
    P t;
    EXPECT_EQ (t.getName(), "Transposer");
    EXPECT_EQ (t.getEditorKind(), transposeEditor);
    ASSERT_EQ (t.getNumParameters(), 5);

    struct Case
    {
        int index;
        float value;
        int member;
        const char* text;
        double step;
    };
    // The minimum velocity maps 0.5 to 64, so 63.5 rounds up. Retrigger turns on only above 0.5,
    // so 0.51 gives 1 and 0.5 gives 0.
    const Case cases[] = {
        { P::octavesParameter, 0.75f, 1, "+1", 0.25 },
        { P::octavesParameter, 0.5f, 0, "0", 0.25 },
        { P::octavesParameter, 0.0f, -2, "-2", 0.25 },
        { P::octavesParameter, 1.0f, 2, "+2", 0.25 },
        { P::semitonesParameter, 0.0f, -12, "-12", 1.0 / 24.0 },
        { P::semitonesParameter, semitoneValue (-5), -5, "-5", 1.0 / 24.0 },
        { P::semitonesParameter, 1.0f, 12, "+12", 1.0 / 24.0 },
        { P::minVelocityParameter, 0.5f, 64, "64", 1.0 / 127.0 },
        { P::controllerParameter, numberValue (64), 64, "", 1.0 / 127.0 },
        { P::retriggerParameter, 0.51f, 1, "", 1.0 },
        { P::retriggerParameter, 0.5f, 0, "", 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << t.getParameterName (c.index) << " = " << c.value);
        t.setParameter (c.index, c.value);
        EXPECT_EQ (memberOf (t, c.index), c.member);
        EXPECT_EQ (t.getParameterText (c.index), c.text);
        // Reading back and setting again lands on the same member.
        t.setParameter (c.index, t.getParameter (c.index));
        EXPECT_EQ (memberOf (t, c.index), c.member);

        double minimum, maximum, step;
        bool stepped = true;
        t.getParameterRange (c.index, minimum, maximum, step, stepped);
        EXPECT_EQ (minimum, 0.0);
        EXPECT_EQ (maximum, 1.0);
        EXPECT_DOUBLE_EQ (step, c.step);
        // A step is reported for every parameter, yet stepped comes back false.
        EXPECT_FALSE (stepped);
    }

    // An index outside the five parameters gives an empty name and a value of 0.
    EXPECT_EQ (t.getParameterName (5), "");
    EXPECT_EQ (t.getParameter (-1), 0.0f);
    std::vector<int> layout;
    t.getParameterLayout (8, layout);
    // For a width of 8, the layout lists only parameters 0, 1 and 2, each separated by a -2 entry.
    EXPECT_EQ (layout, (std::vector<int> { 0, -2, 1, -2, 2 }));
}

TEST (Transposer, ShiftsANoteAndEndsTheNoteItShiftedAfterTheEditorChangedTheShift)
{
    P t;
    t.setParameter (P::octavesParameter, octaveValue (1));
    t.setParameter (P::semitonesParameter, semitoneValue (-5));
    MachineRig rig (t);

    rig.strike (1, 40, 100);
    // 40 + 12 - 5 = 47.
    EXPECT_EQ (rig.noteBlock(), (Lines { "on 1 47 100" }));
    t.setSemitones (3); // the editor's direct write ends nothing
    t.setOctaves (0);
    EXPECT_EQ (rig.noteBlock(), Lines {});
    rig.release (1, 40);
    // The release ends 47, the pitch that was sent, not 40 shifted by the new settings.
    EXPECT_EQ (rig.noteBlock(), (Lines { "off 1 47" }));
}

TEST (Transposer, VelocityGateWithoutPedal)
{
    P t;
    t.setParameter (P::octavesParameter, octaveValue (1));
    t.setParameter (P::minVelocityParameter, numberValue (64));
    MachineRig rig (t);

    rig.strike (1, 40, 63);
    rig.strike (2, 40, 64);
    // The gate is inclusive: velocity 63 passes unshifted and velocity 64 is raised an octave to
    // 52.
    EXPECT_EQ (rig.noteBlock(), (Lines { "on 1 40 63", "on 2 52 64" }));
    rig.release (2, 40);
    EXPECT_EQ (rig.noteBlock(), (Lines { "off 2 52" }));
    rig.release (1, 40);
    EXPECT_EQ (rig.noteBlock(), (Lines { "off 1 40" }));
}

TEST (Transposer, PedalIsDownFrom63AndItsMessagesStayWhileOthersPassAtPositionZero)
{
    P t;
    useOctavePedal (t, false);
    MachineRig rig (t);

    // The pedal message itself is consumed and not emitted. Controller 7, added directly at sample
    // 100, does come out.
    rig.controller (1, 64, 63);
    rig.played.midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 90), 100);
    EXPECT_EQ (rig.block(), (Lines { "cc 1 7 90" }));
    EXPECT_TRUE (t.isControllerDown());
    rig.strike (1, 40, 100);
    EXPECT_EQ (rig.noteBlock(), (Lines { "on 1 52 100" }));

    rig.controller (1, 64, 62);
    EXPECT_EQ (rig.block(), Lines {});
    EXPECT_FALSE (t.isControllerDown());
    rig.strike (1, 41, 100);
    EXPECT_EQ (rig.noteBlock(), (Lines { "on 1 41 100" }));
}

TEST (Transposer, WithoutRetriggerEachNoteKeepsItsShift)
{
    P t;
    useOctavePedal (t, false);
    MachineRig rig (t);

    // Notes come before the block's messages: the pedal goes down a block ahead.
    rig.controller (1, 64, 127);
    rig.block();
    rig.strike (1, 40, 100);
    EXPECT_EQ (rig.noteBlock(), (Lines { "on 1 52 100" }));
    rig.controller (1, 64, 0);
    // Without retrigger, lifting the pedal leaves the sounding note as it is. The releases below
    // end 52 and 41, each by the offset it was struck with.
    EXPECT_EQ (rig.noteBlock(), Lines {});
    rig.strike (1, 41, 90);
    EXPECT_EQ (rig.noteBlock(), (Lines { "on 1 41 90" }));
    rig.controller (1, 64, 127);
    EXPECT_EQ (rig.noteBlock(), Lines {});
    rig.release (1, 40);
    rig.release (1, 41);
    EXPECT_EQ (rig.noteBlock(), (Lines { "off 1 52", "off 1 41" }));
}

TEST (Transposer, RetriggerStrikesHeldNotesAgainInTheBlockOfThePedalChange)
{
    P t;
    useOctavePedal (t, true);
    MachineRig rig (t);

    rig.controller (1, 64, 127);
    rig.block();
    rig.strike (1, 40, 100);
    EXPECT_EQ (rig.noteBlock(), (Lines { "on 1 52 100" }));
    rig.controller (1, 64, 0);
    // With retrigger, lifting the pedal ends 52 and strikes 40 again at its original velocity of
    // 100 in the same block, and its recorded offset becomes 0.
    EXPECT_EQ (rig.noteBlock(), (Lines { "off 1 52", "on 1 40 100" }));
    EXPECT_EQ (t.getAppliedOffset (1, 40), 0);
    rig.controller (1, 64, 0); // no change: nothing struck again
    EXPECT_EQ (rig.noteBlock(), Lines {});
    // 100 counts as down, so the held note is struck again an octave up.
    rig.controller (1, 64, 100);
    EXPECT_EQ (rig.noteBlock(), (Lines { "off 1 40", "on 1 52 100" }));
}

TEST (Transposer, SamePitchOnTwoChannelsKeepsTwoOffsets)
{
    P t;
    useOctavePedal (t, false);
    MachineRig rig (t);

    rig.controller (1, 64, 127);
    rig.block();
    rig.strike (1, 40, 100);
    rig.controller (1, 64, 0);
    rig.block();
    rig.strike (2, 40, 100);
    EXPECT_EQ (rig.noteBlock(), (Lines { "on 2 40 100" }));
    // The same pitch on two channels keeps separate offsets, so each release ends the right
    // sounding pitch.
    EXPECT_EQ (t.getAppliedOffset (1, 40), 12);
    EXPECT_EQ (t.getAppliedOffset (2, 40), 0);

    rig.release (1, 40);
    EXPECT_EQ (rig.noteBlock(), (Lines { "off 1 52" }));
    rig.release (2, 40);
    EXPECT_EQ (rig.noteBlock(), (Lines { "off 2 40" }));
}

TEST (Transposer, ParameterChangeEndsShiftedNotesWithoutStrikingThemAgain)
{
    P t;
    t.setParameter (P::octavesParameter, octaveValue (1));
    MachineRig rig (t);

    rig.strike (1, 40, 100);
    EXPECT_EQ (rig.noteBlock(), (Lines { "on 1 52 100" }));
    t.setParameter (P::octavesParameter, octaveValue (-1));
    // Unlike the direct setters, setParameter ends shifted notes. It does not strike them again,
    // so the later release emits nothing and only the next strike uses the new -12 shift, giving
    // 28.
    EXPECT_EQ (rig.noteBlock(), (Lines { "off 1 52" }));
    EXPECT_EQ (rig.noteBlock(), Lines {});
    rig.release (1, 40);
    EXPECT_EQ (rig.noteBlock(), Lines {});
    rig.strike (1, 40, 100);
    EXPECT_EQ (rig.noteBlock(), (Lines { "on 1 28 100" }));
}

TEST (Transposer, WithoutPedalControllerZeroPassesAndTouchesNoPedal)
{
    P t;
    t.setParameter (P::octavesParameter, octaveValue (1));
    t.setParameter (P::retriggerParameter, 1.0f);
    MachineRig rig (t);

    rig.strike (1, 40, 100);
    EXPECT_EQ (rig.noteBlock(), (Lines { "on 1 52 100" }));
    rig.controller (1, 0, 100); // bank select
    EXPECT_EQ (rig.block(), (Lines { "cc 1 0 100" }));
    // With no pedal controller set, controller 0 passes through and never counts as a pedal, even
    // with retrigger on.
    EXPECT_FALSE (t.isControllerDown());
    rig.controller (1, 0, 0);
    EXPECT_EQ (rig.block(), (Lines { "cc 1 0 0" }));
}

TEST (Transposer, NotesOutsideTheTableAndShiftsOutsideTheKeyboardStayInBounds)
{
    P t;
    t.setParameter (P::octavesParameter, octaveValue (2));
    MachineRig rig (t);

    rig.strike (17, 40, 100); // a channel the table does not cover passes unshifted
    rig.strike (1, 120, 100); // 144 is no note: nothing sounds
    rig.strike (1, 100, 100);
    rig.block();
    EXPECT_NE (rig.outputNote (17, 40), nullptr);
    EXPECT_EQ (t.getAppliedOffset (17, 40), 0);
    // The offset is recorded for 120 even though its shifted pitch sounds nothing. 100 + 24 = 124
    // sounds, so two notes sound, counting the channel 17 note.
    EXPECT_EQ (t.getAppliedOffset (1, 120), 24);
    EXPECT_NE (rig.outputNote (1, 124), nullptr);
    EXPECT_EQ (rig.output().notes.size(), 2u);

    rig.release (1, 120);
    rig.release (17, 40);
    rig.block();
    // Releasing the out-of-range note clears its offset and sends nothing, so only 124 keeps
    // sounding.
    EXPECT_EQ (t.getAppliedOffset (1, 120), 0);
    EXPECT_EQ (rig.output().notes.size(), 1u);
    EXPECT_NE (rig.outputNote (1, 124), nullptr);
}

TEST (Transposer, ShiftedNoteFollowsItsPlayedNotesBendAndLevel)
{
    P t;
    t.setParameter (P::semitonesParameter, semitoneValue (7));
    MachineRig rig (t);

    rig.strike (1, 40, 100);
    rig.block();
    rig.bend (1, 40, 40.4f, 80.0f);
    rig.block();
    const auto* note = rig.outputNote (1, 47);
    ASSERT_NE (note, nullptr);
    // The bent pitch of 40.4 is carried over shifted by 7 to 47.4, and the level of 80 is copied
    // unchanged.
    EXPECT_FLOAT_EQ (note->currentPitch(), 47.4f);
    EXPECT_FLOAT_EQ (note->currentAmplitude(), 80.0f);
    EXPECT_EQ (note->frames, 2);
}
} // namespace corvane
