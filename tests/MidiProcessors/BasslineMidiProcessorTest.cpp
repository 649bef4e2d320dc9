/*
 * Tests the bass-line MIDI machine through a MachineRig, which strikes, releases, bends and sends
 * controllers to it. noteBlock() runs a block and returns the note lines put out in that block,
 * while block() advances a block without checking its lines. The fixture builds a bass-edition
 * processor with its default parameters, and pedalMode() sets both automatic bass and Only Bass to
 * zero. The cases cover how the bass note is chosen and replaced, the threshold and highest-pitch
 * gates, the octave shift, pedal capture, reset against parameter changes, setter clamping and the
 * range bytes of each edition.
 */
#include "Engine/Music/Tuning.h"
#include "MidiProcessors/BasslineMidiProcessor.h"
#include "MidiProcessors/MachineRig.h"

#include <gtest/gtest.h>

namespace corvane
{
using test::Lines;
using test::MachineRig;

namespace
{
using B = BasslineMidiProcessor;

/** A bass-edition bassline with its defaults, and a rig around it. */
struct BasslineFixture : ::testing::Test
{
    B bassline { ProductKinds::bass };
    // Declared after bassline, so the member it wraps is already constructed when the rig is
    // built.
    MachineRig rig { bassline };

    // Switches off automatic bass and Only Bass, so every played note passes and only the pedal
    // controller captures a bass note.
    void pedalMode()
    {
        bassline.setParameter (B::autoBassParameter, 0.0f);
        bassline.setParameter (B::onlyBassParameter, 0.0f);
    }
};
} // namespace

TEST_F (BasslineFixture, LowestNoteBecomesTheBassNoteAndOutlivesItsRelease)
{
    EXPECT_EQ (bassline.getEditorKind(), bassLineEditor);
    // Of 28 and 43 only 28 comes out: it is the lowest note, and 43 is above the default highest
    // pitch of 38, so Only Bass drops it.
    rig.strike (1, 28, 80.0f);
    rig.strike (1, 43, 80.0f);
    EXPECT_EQ (rig.noteBlock(), (Lines { "on 1 28 80" }));
    // Releasing the played notes ends nothing, so the two empty blocks below show the bass note
    // still sounding, not merely late.
    rig.release (1, 28);
    rig.release (1, 43);
    EXPECT_EQ (rig.noteBlock(), Lines {});
    EXPECT_EQ (rig.noteBlock(), Lines {});
    EXPECT_NE (rig.outputNote (1, 28), nullptr);

    // Only a louder new lowest note replaces it.
    rig.strike (1, 33, 70.0f);
    EXPECT_EQ (rig.noteBlock(), Lines {});
    rig.release (1, 33);
    rig.block();
    // At 90 it is louder, so the old bass note ends before the new one starts, in that order
    // within one block.
    rig.strike (1, 33, 90.0f);
    EXPECT_EQ (rig.noteBlock(), (Lines { "off 1 28", "on 1 33 90" }));
}

TEST_F (BasslineFixture, ThresholdAndHighestPitchGateTheBassNote)
{
    // One strike on a fresh machine: its pitch and amplitude, and the note lines the first block
    // must hold.
    struct Case
    {
        int pitch;
        float amplitude;
        Lines expected;
    };
    // Around the default threshold of 40 and highest pitch of 38: 39.9 is rejected while 40 is
    // accepted, and 39 is rejected while 38 is accepted.
    const Case cases[] = {
        { 30, 39.9f, {} },
        { 30, 40.0f, { "on 1 30 40" } },
        { 39, 90.0f, {} }, // above 38: no bass note, and Only Bass drops it
        { 38, 90.0f, { "on 1 38 90" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.pitch << " at " << c.amplitude);
        // A new processor and rig for each case, so a bass note from an earlier case cannot block
        // or replace the next one.
        B fresh (ProductKinds::bass);
        MachineRig r (fresh);
        r.strike (1, c.pitch, c.amplitude);
        EXPECT_EQ (r.noteBlock(), c.expected);
    }
}

TEST_F (BasslineFixture, WithoutOnlyBassEveryNotePassesAndTheLowestIsDoubledOnTheBassChannel)
{
    bassline.setParameter (B::onlyBassParameter, 0.0f);
    // 2/16 selects bass channel 2.
    bassline.setParameter (B::channelParameter, 2.0f / 16.0f);
    rig.strike (1, 30, 80.0f);
    rig.strike (1, 45, 70.0f);
    // The lowest note comes out on channel 2 and the higher note passes unchanged on channel 1; no
    // channel-1 line for pitch 30 appears in the block.
    EXPECT_EQ (rig.noteBlock(), (Lines { "on 2 30 80", "on 1 45 70" }));
}

TEST_F (BasslineFixture, OctaveShiftsTheBassNoteDownAndNeverBelowNoteZero)
{
    bassline.setParameter (B::octaveParameter, 0.5f); // -1
    rig.strike (1, 30, 80.0f);
    // One octave down: 30 - 12 = 18.
    EXPECT_EQ (rig.noteBlock(), (Lines { "on 1 18 80" }));

    B deep (ProductKinds::bass);
    deep.setParameter (B::octaveParameter, 0.0f); // -2
    MachineRig r (deep);
    // Two octaves down from 10 gives -14, which is below note 0, so no note is sent.
    r.strike (1, 10, 80.0f);
    EXPECT_EQ (r.noteBlock(), Lines {});
    // The bass note pitch reads 0 and the output holds no notes.
    EXPECT_EQ (deep.getBassNotePitch(), 0);
    EXPECT_TRUE (deep.getOutput().notes.empty());
}

TEST_F (BasslineFixture, PedalCapturesTheLowestSoundingNoteUntilItGoesUp)
{
    pedalMode();
    rig.strike (1, 30, 80.0f);
    rig.strike (1, 35, 80.0f);
    EXPECT_EQ (rig.noteBlock(), (Lines { "on 1 30 80", "on 1 35 80" }));
    // Controller 64 at 64 counts as pedal down, which sends nothing new and captures the lowest
    // sounding note, 30.
    rig.controller (1, 64, 64);
    EXPECT_EQ (rig.noteBlock(), Lines {});
    EXPECT_TRUE (bassline.isPedalDown());
    EXPECT_EQ (bassline.getBassNotePitch(), 30);

    rig.release (1, 30);
    rig.release (1, 35);
    // Only 35 ends on release; the captured 30 stays held.
    EXPECT_EQ (rig.noteBlock(), (Lines { "off 1 35" }));
    EXPECT_EQ (rig.noteBlock(), Lines {});
    // A value of 63 counts as pedal up, which ends the captured note and clears the bass note
    // pitch to 0.
    rig.controller (1, 64, 63);
    EXPECT_EQ (rig.noteBlock(), (Lines { "off 1 30" }));
    EXPECT_EQ (bassline.getBassNotePitch(), 0);
}

TEST_F (BasslineFixture, PedalReleaseEndsTheCapturedNoteWhateverTheOctave)
{
    pedalMode();
    bassline.setParameter (B::octaveParameter, 0.5f);               // -1
    bassline.setParameter (B::highestPitchParameter, 60.0f / 127.0f); // captures up to 48
    // In pedal mode the played 40 passes unshifted even with the octave at -1.
    rig.strike (1, 40, 80.0f);
    EXPECT_EQ (rig.noteBlock(), (Lines { "on 1 40 80" }));
    rig.controller (1, 64, 127);
    rig.block();
    rig.release (1, 40);
    EXPECT_EQ (rig.noteBlock(), Lines {});
    // Pedal up at 0 ends 40 at the pitch it was played, and the output is left with no notes.
    rig.controller (1, 64, 0);
    EXPECT_EQ (rig.noteBlock(), (Lines { "off 1 40" }));
    EXPECT_TRUE (bassline.getOutput().notes.empty());
}

TEST_F (BasslineFixture, ResetForgetsTheBassNoteWhileAParameterChangeKeepsItsIdentity)
{
    rig.strike (1, 28, 80.0f);
    rig.block();
    // Changing the threshold ends the sounding bass note but keeps its pitch as the machine's bass
    // note.
    bassline.setParameter (B::thresholdParameter, 40.0f / 127.0f);
    EXPECT_EQ (rig.noteBlock(), (Lines { "off 1 28" }));
    EXPECT_EQ (bassline.getBassNotePitch(), 28);
    // A second empty block shows the still-held played note is not started again after the change.
    EXPECT_EQ (rig.noteBlock(), Lines {}); // the played note is not struck again

    // A reset takes effect at the next block and clears both pitch and channel to 0.
    bassline.requestReset();
    rig.block();
    EXPECT_EQ (bassline.getBassNotePitch(), 0);
    EXPECT_EQ (bassline.getBassNoteChannel(), 0);
}

TEST_F (BasslineFixture, EditorSettersClampAndEndNoNotes)
{
    rig.strike (1, 28, 80.0f);
    rig.block();
    EXPECT_FALSE (bassline.isResetRequested());

    // Each setter clamps to its range: highest pitch and pedal controller to 0–127, threshold to
    // 0–127, octave to -2–0 and bass channel to 0–16.
    bassline.setHighestPitch (200);
    bassline.setVelocityThreshold (-3);
    bassline.setOctave (1);
    bassline.setBassChannel (17);
    bassline.setPedalController (128);
    EXPECT_EQ (bassline.getHighestPitch(), 127);
    EXPECT_EQ (bassline.getVelocityThreshold(), 0);
    EXPECT_EQ (bassline.getOctave(), 0);
    EXPECT_EQ (bassline.getBassChannel(), 16);
    EXPECT_EQ (bassline.getPedalController(), 127);
    bassline.setOctave (-5);
    bassline.setBassChannel (-1);
    EXPECT_EQ (bassline.getOctave(), -2);
    EXPECT_EQ (bassline.getBassChannel(), 0);
    // Setters do not request a reset, and the sounding bass note with pitch 28 survives them.
    EXPECT_FALSE (bassline.isResetRequested());
    EXPECT_EQ (rig.noteBlock(), Lines {});
    EXPECT_EQ (bassline.getBassNotePitch(), 28);

    bassline.requestReset();
    // The flag stays up until the next block clears it.
    EXPECT_TRUE (bassline.isResetRequested());
    rig.block();
    EXPECT_FALSE (bassline.isResetRequested());
}

TEST_F (BasslineFixture, BassChannelZeroAddsTheBassNoteOnChannelZero)
{
    // A value of 0 selects bass channel 0, and the bass note then appears on channel 0.
    bassline.setParameter (B::channelParameter, 0.0f);
    rig.strike (1, 28, 80.0f);
    rig.block();
    ASSERT_EQ (rig.output().notes.size(), 1u);
    EXPECT_EQ (rig.output().notes[0].channel, 0);
    EXPECT_EQ (rig.output().notes[0].pitch, 28);

    // Replaced by a louder note: the search on channel 0 finds the old note on any channel.
    rig.release (1, 28);
    // A louder note on channel 3 replaces the channel-0 bass note, and only one note remains in
    // the output.
    rig.strike (3, 30, 100.0f);
    rig.block();
    ASSERT_EQ (rig.output().notes.size(), 1u);
    EXPECT_EQ (rig.output().notes[0].pitch, 30);
}

TEST_F (BasslineFixture, BassNoteKeepsItsWholePitchWhileItsPlayedNoteBends)
{
    rig.strike (1, 28, 80.0f);
    rig.block();
    // Bends the played note to 28.4 and drops its amplitude to 60.
    rig.bend (1, 28, 28.4f, 60.0f);
    rig.block();
    const auto* note = rig.outputNote (1, 28);
    ASSERT_NE (note, nullptr);
    // The bass note keeps the whole pitch 28 but follows the amplitude, and it has lived two
    // blocks.
    EXPECT_FLOAT_EQ (note->currentPitch(), 28.0f);
    EXPECT_FLOAT_EQ (note->currentAmplitude(), 60.0f);
    EXPECT_EQ (note->frames, 2);
}

TEST_F (BasslineFixture, RangeBytesFollowTheEditionEveryBlock)
{
    rig.block();
    // After one block the bass edition reports a range of 28 to 38.
    EXPECT_EQ (rig.output().bassLow, 28);
    EXPECT_EQ (rig.output().bassHigh, 38);

    B guitar (ProductKinds::guitar);
    MachineRig r (guitar);
    r.block();
    // The guitar edition reports 38 to 48.
    EXPECT_EQ (guitar.getOutput().bassLow, 38);
    EXPECT_EQ (guitar.getOutput().bassHigh, 48);
}
} // namespace corvane
