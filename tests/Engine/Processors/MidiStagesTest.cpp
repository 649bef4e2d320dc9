/*
 * Tests the velocity and legato MIDI stages and the MidiProcessor callback base. StageRig runs a
 * stage the way the player does. It ages a held VorlanFrame, lets the stage process it, turns the
 * stage's output into MIDI by comparing it with the previous block's keys, and renders that MIDI
 * as text lines. The velocity tests trace amplitude through tone, gain and curve against a bass
 * tuning. The legato tests check how a millisecond hold time becomes a frame count and when held
 * notes end. A warm-up-then-count test checks that the chained stages stop allocating, and
 * OctaveMachine shows how the base turns frame changes into noteOnOff and rawMidi calls.
 */
#include "Engine/Processors/LegatoMidiProcessor.h"
#include "Engine/Processors/VelocityMidiProcessor.h"
// GCC 12 reports a false -Wrestrict inside the string concatenation of
// midiText when it is inlined at -O3.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#include "Engine/MidiText.h"
#pragma GCC diagnostic pop
#include "Engine/Music/Tuning.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane
{
using test::Lines;
using test::midiText;

namespace
{
// Legato hold counts come from this frame length: 100 ms gives floor(100 / 5.8 + 0.5) =
// floor(17.74) = 17 frames.
constexpr float frameMs = 5.8f;

/** Drives one stage the way the player does: the held frame ages once per
    block, the stage processes it, and the stage's output is turned into MIDI
    against the keys of the previous block. */
template <typename Stage>
struct StageRig
{
    // A reference, so the stage must outlive the rig.
    Stage& stage;
    VorlanFrame held;
    // The keys of the last block's output. writeMidi compares against them, so a note that is
    // still held produces no new note-on.
    VorlanFrame::NoteKeyList previousOutput;
    // The stages only read the frame, so an empty buffer is passed as the audio.
    juce::AudioBuffer<float> noAudio { 0, 0 };
    juce::MidiBuffer midi;

    explicit StageRig (Stage& s, bool legato = false) : stage (s)
    {
        held.frameDuration = frameMs;
        held.legato = legato;
        // MIDI capacity is reserved up front, so writing a block's messages does not grow the
        // buffer.
        midi.ensureSize (VorlanFrame::midiCapacityBytes);
    }

    void strike (int channel, int pitch, float amplitude)
    {
        // Any existing note on this key is removed first, so a re-strike starts a fresh note
        // instead of failing to add a duplicate.
        held.removeNote (channel, pitch, nullptr);
        ASSERT_TRUE (held.addNote (channel, pitch, amplitude, false));
        // Set to 0 because block() ages the frame before processing, which makes a new note's
        // count 1, as the tests expect on the first block.
        held.notes.back().frames = 0;
    }

    void release (int channel, int pitch) { held.removeNote (channel, pitch, nullptr); }

    /** One block; returns the MIDI the stage's output produced. */
    Lines block()
    {
        // The order matters. The frame ages, the stage processes, MIDI is written against the
        // previous keys, and only then are the previous keys replaced for the next block.
        held.ageNotes();
        stage.process (noAudio, held);
        auto out = stage.getOutput();
        out.writeMidi (previousOutput, midi);
        out.listNotes (previousOutput);
        return midiText (midi);
    }

    const VorlanFrame::Note* outputNote (int channel, int pitch)
    {
        return stage.getOutput().findNote (channel, pitch);
    }
};

Tuning bassTuning() { return Tuning (20); }
} // namespace

TEST (VelocityStage, MapsAmplitudeThroughToneGainAndCurve)
{
    struct Case
    {
        const char* what;
        float tone, gain, curve;
        int pitch;
        float amplitude;
        float expected;
    };
    // Bass tuning: the lowest open string is 28.
    const std::vector<Case> cases = {
        { "neutral tone, half gain, linear: half the amplitude", 0.5f, 0.5f, 0.0f, 40, 100.0f, 50.0f },
        { "neutral tone keeps low and high notes alike", 0.5f, 0.5f, 0.0f, 90, 64.0f, 32.0f },
        { "full tone silences the lowest string", 1.0f, 1.0f, 0.0f, 28, 100.0f, 0.0f },
        { "full tone leaves three octaves up untouched", 1.0f, 1.0f, 0.0f, 64, 80.0f, 80.0f },
        { "full tone halfway up halves", 1.0f, 1.0f, 0.0f, 46, 80.0f, 40.0f },
        { "dark tone leaves the lowest string", 0.0f, 1.0f, 0.0f, 28, 80.0f, 80.0f },
        { "dark tone silences three octaves up", 0.0f, 1.0f, 0.0f, 70, 80.0f, 0.0f },
        { "below the lowest string with full tone: limited to 0", 1.0f, 1.0f, 0.0f, 20, 80.0f, 0.0f },
        { "curve -2 squares", 0.5f, 1.0f, -2.0f, 40, 50.0f, 25.0f },
        { "curve 2 takes the square root", 0.5f, 1.0f, 2.0f, 40, 50.0f, 70.7107f },
        { "curve 1 at quarter level", 0.5f, 1.0f, 1.0f, 40, 25.0f, 100.0f * std::pow (0.25f, 1.0f / 1.5f) },
    };
    // Worked examples with the lowest string at 28. At full tone, pitch 64 is 36 semitones up and
    // keeps 80, while 46 is halfway and gives 40. With curve -2, the level 50/100 = 0.5 squared
    // gives 25, and curve 2 gives sqrt(0.5) times 100 = 70.71.
    const Tuning tuning = bassTuning();
    for (const auto& c : cases)
    {
        // A new stage for each case, so no setting carries over from the previous case.
        VelocityMidiProcessor stage (&tuning);
        stage.setTone (c.tone);
        stage.setGain (c.gain);
        stage.setCurve (c.curve);
        EXPECT_NEAR (stage.mapVelocity (c.pitch, c.amplitude), c.expected, 1.0e-3f) << c.what;
    }
}

TEST (VelocityStage, WithoutStringsOrTuningEveryNoteIsBelowTheLowestString)
{
    const Tuning noStrings;
    // An empty tuning and no tuning at all must behave the same.
    for (const Tuning* tuning : { &noStrings, (const Tuning*) nullptr })
    {
        VelocityMidiProcessor stage (tuning);
        stage.setGain (1.0f);
        stage.setTone (0.0f); // lowers notes above the lowest string only
        // A dark tone only lowers notes above the lowest string, so 90 passing through unchanged
        // shows that pitch 60 counts as below it.
        EXPECT_FLOAT_EQ (stage.mapVelocity (60, 90.0f), 90.0f);
    }
}

TEST (VelocityStage, RefusesControlValuesThatAreNotFinite)
{
    VelocityMidiProcessor stage (nullptr);
    EXPECT_FALSE (stage.setGain (std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE (stage.setTone (std::numeric_limits<float>::infinity()));
    EXPECT_FALSE (stage.setCurve (-std::numeric_limits<float>::infinity()));
    // Each refused setter leaves its default in place: gain 0.5, tone 0.5 and curve 0.
    EXPECT_EQ (stage.getGain(), 0.5f);
    EXPECT_EQ (stage.getTone(), 0.5f);
    EXPECT_EQ (stage.getCurve(), 0.0f);
}

TEST (VelocityStage, NotesEnterWithTheMappedVelocityFollowTheirTwinAndLeave)
{
    const Tuning tuning = bassTuning();
    VelocityMidiProcessor stage (&tuning);
    StageRig rig (stage);

    rig.strike (1, 40, 100.0f);
    // A new note comes out as a centred pitch bend of 8192 and then a note-on. Its velocity is 100
    // times the default gain of 0.5, which is 50.
    EXPECT_EQ (rig.block(), (Lines { "bend 1 8192", "on 1 40 50" }));
    const auto* note = rig.outputNote (1, 40);
    ASSERT_NE (note, nullptr);
    EXPECT_EQ (note->frames, 1);

    // The input note gets louder, brighter and moves; the output follows with
    // the mapped amplitude and ages with it.
    auto* input = rig.held.findNote (1, 40);
    input->brightness = 0.3f;
    input->loudness = 0.7f;
    input->string = 2;
    // The output tracks the input's newest amplitude through the same mapping: 120 times 0.5 is
    // 60.
    input->amplitudeHistory.write (120.0f);
    input->pitchHistory.write (40.25f);
    EXPECT_EQ (rig.block(), Lines {});
    note = rig.outputNote (1, 40);
    EXPECT_EQ (note->frames, 2);
    EXPECT_FLOAT_EQ (note->currentAmplitude(), 60.0f);
    EXPECT_FLOAT_EQ (note->currentPitch(), 40.25f);
    EXPECT_EQ (note->brightness, 0.3f);
    EXPECT_EQ (note->loudness, 0.7f);
    EXPECT_EQ (note->string, 2);

    rig.release (1, 40);
    // The release of the input note removes the output note and writes its note-off.
    EXPECT_EQ (rig.block(), (Lines { "off 1 40" }));
    EXPECT_TRUE (stage.getOutput().notes.empty());
}

TEST (VelocityStage, AMappedVelocityOfZeroDropsTheNoteOn)
{
    const Tuning tuning = bassTuning();
    VelocityMidiProcessor stage (&tuning);
    stage.setTone (1.0f); // silences the lowest string
    stage.setGain (1.0f);
    StageRig rig (stage);

    rig.strike (1, 28, 100.0f);
    rig.strike (1, 64, 100.0f);
    // Pitch 28 maps to velocity 0, so its note-on is dropped. Pitch 64 is untouched at full tone
    // and comes out at 100.
    EXPECT_EQ (rig.block(), (Lines { "bend 1 8192", "on 1 64 100" }));
    EXPECT_EQ (rig.outputNote (1, 28), nullptr);

    rig.release (1, 28);
    // No note-off is written for a note that never sounded.
    EXPECT_EQ (rig.block(), Lines {}); // nothing to release either
}

TEST (VelocityStage, CarriesTheFramesOwnMessagesAndHeader)
{
    VelocityMidiProcessor stage (nullptr);
    StageRig rig (stage);
    rig.held.addMidiMessage (juce::MidiMessage::controllerEvent (1, 7, 100));
    rig.held.bassLow = 30;
    rig.held.inputLevel = 0.25f;
    // Messages already in the frame pass through, and the header fields are copied into the
    // output.
    EXPECT_EQ (rig.block(), (Lines { "cc 1 7 100" }));
    EXPECT_EQ (stage.getOutput().bassLow, 30);
    EXPECT_EQ (stage.getOutput().inputLevel, 0.25f);
    EXPECT_EQ (stage.getOutput().frameDuration, frameMs);
}

TEST (LegatoStage, HoldsAReleasedNoteForTheHoldTime)
{
    struct Case
    {
        int holdMs;
        int frames;
    };
    // floor(100 / 5.8 + 0.5) = 17; the stored top value 30000 ms gives 5172.
    for (const auto& c : { Case { 100, 17 }, Case { 30000, 5172 }, Case { 5, 2 } })
    {
        // 30000 ms gives floor(5172.41 + 0.5) = 5172. 5 ms gives floor(0.86 + 0.5) = 1, which is
        // raised to the two-frame minimum.
        SCOPED_TRACE (c.holdMs);
        LegatoMidiProcessor stage (c.holdMs);
        StageRig rig (stage, true);

        rig.strike (1, 40, 90.0f);
        EXPECT_EQ (rig.block(), (Lines { "bend 1 8192", "on 1 40 90" }));
        rig.release (1, 40);
        // The release block itself emits nothing, and the counter starts at the full hold count.
        EXPECT_EQ (rig.block(), Lines {});
        EXPECT_EQ (stage.getReleaseCounter (40), c.frames);

        // frames - 1 silent blocks follow. The note-off comes on the block after them.
        for (int i = 1; i < c.frames; ++i)
        {
            auto midi = rig.block();
            if (! midi.empty())
                FAIL() << "frame " << i << ": " << midi[0];
        }
        ASSERT_NE (rig.outputNote (1, 40), nullptr);
        EXPECT_EQ (rig.block(), (Lines { "off 1 40" })); // exactly `frames` blocks after the release
        EXPECT_EQ (rig.outputNote (1, 40), nullptr);
    }
}

TEST (LegatoStage, AHeldNoteKeepsAgingWithItsLastPitchAndAmplitude)
{
    LegatoMidiProcessor stage (100);
    StageRig rig (stage, true);
    rig.strike (1, 40, 90.0f);
    rig.block();
    // A pitch change while the key is down. Once the key is released, the held output keeps this
    // pitch, not the struck one.
    rig.held.findNote (1, 40)->pitchHistory.write (40.5f);
    rig.block();
    rig.release (1, 40);
    rig.block();
    rig.block();
    const auto* note = rig.outputNote (1, 40);
    ASSERT_NE (note, nullptr);
    // Four blocks have run, so the count keeps rising while the note is only held by the stage.
    EXPECT_EQ (note->frames, 4);
    EXPECT_FLOAT_EQ (note->currentPitch(), 40.5f);
    EXPECT_FLOAT_EQ (note->currentAmplitude(), 90.0f);
}

TEST (LegatoStage, ReStrikingAHeldKeyRetriggersOnlyWhenLouder)
{
    struct Case
    {
        const char* what;
        float second;
        Lines midi;
    };
    const std::vector<Case> cases = {
        { "quieter: the note just goes on", 60.0f, {} },
        { "equal: the note just goes on", 90.0f, {} },
        { "louder: note-off, then the new note-on", 110.0f, { "off 1 40", "bend 1 8192", "on 1 40 110" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LegatoMidiProcessor stage (1000);
        StageRig rig (stage, true);
        rig.strike (1, 40, 90.0f);
        rig.block();
        rig.release (1, 40);
        rig.block();
        ASSERT_GT (stage.getReleaseCounter (40), 0);

        // The re-strike comes while the released key is still being counted.
        rig.strike (1, 40, c.second);
        EXPECT_EQ (rig.block(), c.midi);
        EXPECT_EQ (stage.getReleaseCounter (40), 0); // counting stopped in every case

        // And it no longer ends by itself.
        for (int i = 0; i < 200; ++i)
            rig.block();
        EXPECT_NE (rig.outputNote (1, 40), nullptr);
    }
}

TEST (LegatoStage, ANewKeyReleasesEveryOtherCountingKeyInTheNextFrame)
{
    LegatoMidiProcessor stage (1000);
    StageRig rig (stage, true);
    rig.strike (1, 40, 90.0f);
    rig.strike (1, 45, 90.0f);
    rig.block();
    rig.release (1, 40);
    rig.release (1, 45);
    rig.block();

    // The new note sounds together with the held ones for one frame, its
    // note-on first ...
    rig.strike (1, 47, 80.0f);
    // The counters of the held keys drop to 1, so the new note overlaps them for exactly this one
    // block.
    EXPECT_EQ (rig.block(), (Lines { "bend 1 8192", "on 1 47 80" }));
    EXPECT_EQ (stage.getReleaseCounter (40), 1);
    EXPECT_EQ (stage.getReleaseCounter (45), 1);
    // ... then the others end.
    EXPECT_EQ (rig.block(), (Lines { "off 1 40", "off 1 45" }));
    EXPECT_EQ (stage.getOutput().notes.size(), 1u);
}

TEST (LegatoStage, KeyZeroIsCountedAndReleasedLikeAnyOther)
{
    LegatoMidiProcessor stage (20); // 3 frames at 5.8 ms
    StageRig rig (stage, true);
    // The note enters as a raw note-on message, not through strike, and key 0 must not be treated
    // as "no key".
    rig.held.addMidiMessage (juce::MidiMessage::noteOn (1, 0, (juce::uint8) 70));
    EXPECT_EQ (rig.block(), (Lines { "bend 1 8192", "on 1 0 70" }));
    rig.held.addMidiMessage (juce::MidiMessage::noteOff (1, 0));
    rig.block();
    EXPECT_EQ (stage.getReleaseCounter (0), 3);
    rig.block();
    rig.block();
    // Three blocks after the release, matching floor(20 / 5.8 + 0.5) = 3.
    EXPECT_EQ (rig.block(), (Lines { "off 1 0" }));
}

TEST (LegatoStage, HoldCountNeedsAPositiveFiniteFrameDuration)
{
    LegatoMidiProcessor stage (100);
    EXPECT_EQ (stage.holdFrames (5.8f), 17);
    EXPECT_EQ (stage.holdFrames (1000.0f), 2); // at least two frames
    for (float d : { 0.0f, -5.8f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        EXPECT_EQ (stage.holdFrames (d), 2) << d;
    // A tiny duration with a long hold gives a huge count. The test expects a large positive
    // number, not a wrapped or negative one.
    EXPECT_GT (LegatoMidiProcessor (30000).holdFrames (1.0e-30f), 1000000); // huge, not overflowed

    // A note released in a frame without a usable duration still ends.
    StageRig rig (stage, true);
    rig.strike (1, 40, 90.0f);
    rig.block();
    // A zero duration in the release frame falls back to the two-frame minimum, so the note still
    // ends two blocks later.
    rig.held.frameDuration = 0.0f;
    rig.release (1, 40);
    rig.block();
    EXPECT_EQ (stage.getReleaseCounter (40), 2);
    rig.block();
    EXPECT_EQ (rig.block(), (Lines { "off 1 40" }));
}

TEST (MidiStages, RunWithoutAllocatingOnceWarm)
{
    const Tuning tuning = bassTuning();
    VelocityMidiProcessor velocity (&tuning);
    LegatoMidiProcessor legato (50);
    VorlanFrame held;
    held.frameDuration = frameMs;
    juce::AudioBuffer<float> noAudio (0, 0);

    auto runBlocks = [&] (int count) {
        for (int i = 0; i < count; ++i)
        {
            if (i % 7 == 0)
            {
                held.clearNotes();
                held.addNote (1, 30 + i % 20, 80.0f, false);
                held.addNote (2, 60 + i % 5, 40.0f, false);
                held.addMidiMessage (juce::MidiMessage::controllerEvent (1, 1, i % 128));
            }
            held.ageNotes();
            velocity.process (noAudio, held);
            // The legato stage processes the velocity stage's output in place, as a chain of
            // stages would.
            VorlanFrame& chain = const_cast<VorlanFrame&> (velocity.getOutput());
            legato.process (noAudio, chain);
            // MIDI is cleared each block, so each controller message is seen in only one block.
            held.clearMidi();
        }
    };
    // Fifty warm-up blocks run before the counter is created. Only the next 200 must allocate
    // nothing.
    runBlocks (50);
    test::AllocationCounter counter;
    runBlocks (200);
    EXPECT_EQ (counter.allocations(), 0u);
}
} // namespace corvane

namespace corvane
{
namespace
{
/** Plays every note an octave up and counts the raw messages it saw. */
class OctaveMachine : public MidiProcessor
{
public:
    juce::String getName() override { return "Octave"; }

    // Velocity 0 means a release, which removes the octave-up note. A new note gets frames = 1,
    // the count that marks a fresh note.
    void noteOnOff (int channel, int pitch, int velocity) override
    {
        if (velocity == 0)
            output.removeNote (channel, pitch + 12, nullptr);
        else if (output.addNote (channel, pitch + 12, (float) velocity, false))
            output.notes.back().frames = 1;
    }

    // Counts the non-note messages the base passes on, which the test expects to be the single
    // controller message.
    void rawMidi (juce::MidiMessage) override { ++rawMessages; }

    int rawMessages = 0;
};
} // namespace

TEST (MidiProcessorBase, WalksTheFrameThroughTheCallbacksIntoItsOutputAndLeavesTheAudio)
{
    OctaveMachine machine;
    VorlanFrame frame;
    frame.frameDuration = 5.8f;
    juce::AudioBuffer<float> in (2, 16), out (2, 16);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (in.getWritePointer (c), 0.5f * (float) (c + 1), 16);

    ASSERT_TRUE (frame.addNote (3, 40, 90.0f, false));
    frame.addMidiMessage (juce::MidiMessage::controllerEvent (3, 64, 127));
    ASSERT_TRUE (machine.processBlock (in, out, 48000, frame));
    // Each channel's constant input comes out unchanged: 0.5 on the left and 1.0 on the right.
    EXPECT_EQ (out.getSample (0, 5), 0.5f); // a MIDI machine passes the audio as it came
    EXPECT_EQ (out.getSample (1, 5), 1.0f);
    ASSERT_NE (machine.getOutput().findNote (3, 52), nullptr);
    EXPECT_EQ (machine.getOutput().findNote (3, 40), nullptr);
    EXPECT_EQ (machine.rawMessages, 1);
    EXPECT_EQ (midiText (machine.getOutput().midi), (Lines { "cc 3 64 127" }));
    EXPECT_EQ (machine.getOutput().frameDuration, 5.8f);

    // Held: no new note-on; released: the callback hears the note-off.
    frame.clearMidi();
    frame.ageNotes();
    // After aging, the held note gives no second note-on, and the cleared input MIDI leaves the
    // output MIDI empty.
    machine.processBlock (in, out, 48000, frame);
    EXPECT_EQ (machine.getOutput().notes.size(), 1u);
    EXPECT_TRUE (machine.getOutput().midi.isEmpty());

    frame.removeNote (3, 40, nullptr);
    // Removing the input note reaches noteOnOff with velocity 0, which empties the output.
    machine.processBlock (in, out, 48000, frame);
    EXPECT_TRUE (machine.getOutput().notes.empty());

    // Struck again in one frame: reported released and new at once.
    frame.addNote (3, 40, 90.0f, false);
    machine.processBlock (in, out, 48000, frame);
    frame.removeNote (3, 40, nullptr);
    frame.addNote (3, 40, 100.0f, false);
    machine.processBlock (in, out, 48000, frame);
    ASSERT_NE (machine.getOutput().findNote (3, 52), nullptr);
    // The note-off has to come before the new note-on. In the other order, the add would meet an
    // existing note and the removal would then leave no note at all, so amplitude 100 shows the
    // off came first.
    EXPECT_FLOAT_EQ (machine.getOutput().findNote (3, 52)->currentAmplitude(), 100.0f);
}
} // namespace corvane
