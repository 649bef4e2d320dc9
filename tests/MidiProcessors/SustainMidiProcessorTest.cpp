/*
 * Tests the sustain MIDI machine through a MachineRig, which queues strikes, releases, controller
 * moves and bends and returns the lines the machine emits when a block is run. The first test
 * checks how the normalised type and controller parameters map to members. Each later test drives
 * one sustain type: type 0 passes the pedal through, type 1 holds released notes until the pedal
 * goes up, type 2 also ignores new notes while the pedal is down, and type 3 re-sends the chosen
 * controller as controller 64. The last tests cover rounded bends and sustained notes that age.
 */
#include "MidiProcessors/MachineRig.h"
#include "MidiProcessors/SustainMidiProcessor.h"

#include <gtest/gtest.h>

namespace corvane
{
using test::Lines;
using test::MachineRig;

namespace
{
using S = SustainMidiProcessor;

// The type is encoded in hundredths, so type 2 is set as 0.02; the cases below show that any value
// from 0.03 up reads as type 3.
std::unique_ptr<S> sustainOfType (int type)
{
    auto s = std::make_unique<S>();
    s->setParameter (S::typeParameter, (float) type / 100.0f);
    return s;
}
} // namespace

TEST (Sustain, ParametersMapToTypeAndController)
{
    S s;
    EXPECT_EQ (s.getName(), "Sustain");
    EXPECT_EQ (s.getEditorKind(), sustainEditor);
    // A new machine starts with type 1, the type that holds released notes until the pedal goes
    // up.
    EXPECT_EQ (s.getSustainType(), 1);
    EXPECT_EQ (s.getParameter (S::controllerParameter), 0.5f); // 64 / 128

    struct Case
    {
        int index;
        float value;
        int member;
    };
    // Each case gives a parameter index, the normalised value set and the member expected. The
    // type follows value * 100 and stops at 3, so 0.5 still gives 3. The controller follows value
    // * 128 and stops at 127, so 1.0 gives 127 rather than 128, and 66/128 gives 66.
    const Case cases[] = {
        { S::typeParameter, 0.0f, 0 },         { S::typeParameter, 0.01f, 1 },       { S::typeParameter, 0.02f, 2 },
        { S::typeParameter, 0.03f, 3 },        { S::typeParameter, 0.5f, 3 },        { S::controllerParameter, 1.0f, 127 },
        { S::controllerParameter, 0.0f, 0 },   { S::controllerParameter, 66.0f / 128.0f, 66 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.index << " = " << c.value);
        s.setParameter (c.index, c.value);
        EXPECT_EQ (c.index == S::typeParameter ? s.getSustainType() : s.getSustainController(), c.member);
    }
    // Reading the type back returns the exact value that was set, not a value rebuilt from the
    // member.
    s.setParameter (S::typeParameter, 0.02f);
    EXPECT_FLOAT_EQ (s.getParameter (S::typeParameter), 0.02f);
}

TEST (Sustain, PianoSustainEndsReleasedNotesWhenThePedalGoesUp)
{
    auto s = sustainOfType (1);
    MachineRig rig (*s);

    rig.strike (1, 40, 100);
    // A pedal value of 64 counts as down, and 63 at the release below counts as up, so the
    // threshold lies between them.
    rig.controller (1, 64, 64);
    EXPECT_EQ (rig.noteBlock(), (Lines { "on 1 40 100" }));
    EXPECT_TRUE (s->isPedalDown());
    rig.release (1, 40);
    // Two empty blocks in a row show that the deferred note-off waits for the pedal, however many
    // blocks pass.
    EXPECT_EQ (rig.block(), Lines {});
    EXPECT_EQ (rig.block(), Lines {});
    rig.controller (1, 64, 63);
    EXPECT_EQ (rig.block(), (Lines { "off 1 40" }));

    // With the pedal up a release ends at once.
    rig.strike (1, 41, 100);
    rig.block();
    rig.release (1, 41);
    EXPECT_EQ (rig.block(), (Lines { "off 1 41" }));
}

TEST (Sustain, DeferredNoteStruckAgainStartsAnew)
{
    auto s = sustainOfType (1);
    MachineRig rig (*s);

    rig.controller (1, 64, 127);
    rig.strike (1, 40, 100);
    rig.block();
    rig.release (1, 40);
    rig.block();
    ASSERT_EQ (s->getDeferredNoteOffs().size(), 1);

    rig.strike (1, 40, 90);
    // Striking a pitch that still has a deferred note-off ends the old note and starts the new one
    // in the same block, and the deferred entry is dropped.
    EXPECT_EQ (rig.noteBlock(), (Lines { "off 1 40", "on 1 40 90" }));
    EXPECT_TRUE (s->getDeferredNoteOffs().isEmpty());
    // Still held when the pedal goes up: it sounds on.
    rig.controller (1, 64, 0);
    // Lifting the pedal ends nothing here, because the new note is still held.
    EXPECT_EQ (rig.noteBlock(), Lines {});
    EXPECT_NE (rig.outputNote (1, 40), nullptr);
}

TEST (Sustain, HoldIgnoresNewNotesAndKeepsTheHeldOnes)
{
    auto s = sustainOfType (2);
    MachineRig rig (*s);

    rig.strike (1, 40, 100);
    rig.block();
    rig.controller (1, 64, 127);
    rig.block();
    rig.release (1, 40);
    EXPECT_EQ (rig.block(), Lines {});

    // 100 strikes over the 20 pitches 50 to 69 all yield no lines, so only note 40 keeps sounding
    // and at most one note-off stays deferred.
    for (int i = 0; i < 100; ++i)
    {
        rig.strike (1, 50 + i % 20, 100);
        ASSERT_EQ (rig.noteBlock(), Lines {});
        rig.release (1, 50 + i % 20);
        ASSERT_EQ (rig.noteBlock(), Lines {});
    }
    EXPECT_EQ (rig.output().notes.size(), 1u);
    EXPECT_LE (s->getDeferredNoteOffs().size(), 1);

    rig.controller (1, 64, 0);
    EXPECT_EQ (rig.noteBlock(), (Lines { "off 1 40" }));
}

TEST (Sustain, WithoutTypeThePedalPassesAndNotesEndAtOnce)
{
    auto s = sustainOfType (0);
    MachineRig rig (*s);

    rig.strike (1, 40, 100);
    rig.controller (1, 64, 127);
    // Type 0 forwards the pedal as controller 64. The expected order is the controller line, a
    // centred bend of 8192, then the note-on.
    EXPECT_EQ (rig.block(), (Lines { "cc 1 64 127", "bend 1 8192", "on 1 40 100" }));
    EXPECT_FALSE (s->isPedalDown());
    rig.release (1, 40);
    EXPECT_EQ (rig.block(), (Lines { "off 1 40" }));
}

TEST (Sustain, ForwardTypeSendsThePedalAsController64OnItsChannel)
{
    auto s = sustainOfType (3);
    // The pedal input is read from controller 66, and type 3 re-sends it as controller 64 on the
    // channel it arrived on, while other controllers pass unchanged.
    s->setParameter (S::controllerParameter, 66.0f / 128.0f);
    MachineRig rig (*s);

    rig.controller (2, 66, 100);
    rig.controller (2, 7, 50);
    EXPECT_EQ (rig.block(), (Lines { "cc 2 64 100", "cc 2 7 50" }));
    rig.controller (2, 66, 101); // unchanged state: forwarded all the same
    EXPECT_EQ (rig.block(), (Lines { "cc 2 64 101" }));

    rig.strike (1, 40, 100);
    rig.block();
    rig.release (1, 40);
    // The forwarding type holds nothing itself: the release ends the note at once, even though
    // controller 66 was last at 101.
    EXPECT_EQ (rig.block(), (Lines { "off 1 40" }));
}

TEST (Sustain, BendsAreRoundedWhileSeveralNotesSound)
{
    auto s = sustainOfType (1);
    MachineRig rig (*s);

    rig.strike (1, 40, 100);
    rig.block();
    rig.bend (1, 40, 40.3f, 100.0f);
    rig.block();
    EXPECT_FLOAT_EQ (rig.outputNote (1, 40)->currentPitch(), 40.3f);

    rig.strike (1, 45, 100);
    rig.block();
    rig.bend (1, 40, 40.6f, 100.0f);
    rig.block();
    // With a second note sounding, the 40.6 bend is rounded to 41 and the unbent note stays at 45.
    // With one note sounding, 40.3 passed unchanged.
    EXPECT_FLOAT_EQ (rig.outputNote (1, 40)->currentPitch(), 41.0f);
    EXPECT_FLOAT_EQ (rig.outputNote (1, 45)->currentPitch(), 45.0f);
}

TEST (Sustain, SustainedNoteKeepsItsLastPitchAndLevelAndAges)
{
    auto s = sustainOfType (1);
    MachineRig rig (*s);

    rig.controller (1, 64, 127);
    rig.strike (1, 40, 100);
    rig.block();
    rig.bend (1, 40, 40.2f, 70.0f);
    rig.block();
    rig.release (1, 40);
    // The note's frame count was 1 after the strike and 2 after the bend. Each block of sustain
    // adds one frame, while the last pitch of 40.2 and level of 70 stay.
    for (int frames = 3; frames <= 5; ++frames)
    {
        rig.block();
        const auto* note = rig.outputNote (1, 40);
        ASSERT_NE (note, nullptr);
        EXPECT_EQ (note->frames, frames);
        EXPECT_FLOAT_EQ (note->currentPitch(), 40.2f);
        EXPECT_FLOAT_EQ (note->currentAmplitude(), 70.0f);
    }
}
} // namespace corvane
