/*
 * Checks how VorlanFrame takes incoming MIDI, writes its notes back out as MIDI, copies itself,
 * follows another frame and stays within fixed storage. The helpers addAged, pitchesOf and
 * midiText build notes of a given age and turn a buffer into short text lines such as "on 2 40
 * 90", so expected output reads as a list. PlayerBlock repeats the player's order of calls for one
 * block. Several tests run it over consecutive blocks so that writeMidi can compare against the
 * keys the last block listed. The last test loops over the real-time calls under an allocation
 * counter.
 */
#include "Engine/FrameNotes.h"
#include "Engine/MidiText.h"
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Realtime/InlineMidiMessage.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
    using test::addAged;
    using test::Lines;
    using test::midiText;
    using test::pitchesOf;
    using Note = VorlanFrame::Note;

    // What the player does once per block: apply the incoming MIDI, age, write,
    // remember the notes for the next block.
    struct PlayerBlock
    {
        // Holds the notes across blocks; run never clears frame.midi, so a test must call
        // clearMidi itself or the same messages are written again.
        VorlanFrame frame;
        // The keys listed at the end of the previous run; writeMidi reads them to tell new, held
        // and ended notes apart, so they must still be the last block's keys when it runs.
        VorlanFrame::NoteKeyList previous;
        juce::MidiBuffer out;

        // Reserves the frame's whole MIDI capacity in the output once, so writing a block's MIDI
        // need not grow it.
        PlayerBlock() { out.ensureSize (VorlanFrame::midiCapacityBytes); }

        Lines run (std::initializer_list<juce::MidiMessage> incoming)
        {
            for (const auto& m : incoming)
                frame.addMidiMessage (m);
            // Aging comes after the note-ons: a note added in this block starts at frames 0 and
            // reaches 1 here, the age writeMidi treats as struck in this block.
            frame.ageNotes();
            // writeMidi replaces what out held, so the returned lines are this block's only.
            frame.writeMidi (previous, out);
            // Listing after writing makes this list the previous keys for the next run; listing
            // earlier would make this block's new notes look held.
            frame.listNotes (previous);
            return midiText (out);
        }
    };
} // namespace

//==============================================================================
TEST (VorlanFrameMidiInput, NoteOnsAndOffsChangeTheNotes)
{
    VorlanFrame frame;

    // A note-on adds a note at frames 0 whose current amplitude is the velocity.
    frame.addMidiMessage (juce::MidiMessage::noteOn (3, 40, (juce::uint8) 90));
    ASSERT_EQ (frame.notes.size(), 1u);
    EXPECT_EQ (frame.notes[0].channel, 3);
    EXPECT_EQ (frame.notes[0].pitch, 40);
    EXPECT_EQ (frame.notes[0].frames, 0); // the block's aging makes it new
    EXPECT_EQ (frame.notes[0].currentAmplitude(), 90.0f);

    frame.addMidiMessage (juce::MidiMessage::noteOn (3, 43, (juce::uint8) 90));
    frame.addMidiMessage (juce::MidiMessage::noteOn (3, 47, (juce::uint8) 90));
    frame.addMidiMessage (juce::MidiMessage::noteOff (3, 43));
    // Note-offs match both channel and key, so channel 2 leaves the channel 3 note 47 sounding.
    frame.addMidiMessage (juce::MidiMessage::noteOff (2, 47)); // other channel: no effect
    EXPECT_EQ (pitchesOf (frame), (std::vector<int> { 40, 47 }));

    frame.addMidiMessage (juce::MidiMessage::noteOn (3, 40, (juce::uint8) 0)); // a note-on of velocity 0 ends the note
    EXPECT_EQ (pitchesOf (frame), (std::vector<int> { 47 }));
    // Note messages change notes only; none of them lands in frame.midi.
    EXPECT_TRUE (frame.midi.isEmpty());
}

TEST (VorlanFrameMidiInput, AHeldKeyStruckAgainStartsOverAtTheEnd)
{
    VorlanFrame frame;
    // addAged returns the new note, so pushPitch moves key 40 off its key before it is struck
    // again.
    addAged (frame, 1, 40, 100.0f, 9).pushPitch (40.4f);
    addAged (frame, 1, 43, 100.0f, 9);

    frame.addMidiMessage (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 70));

    // The re-struck key leaves its place and is added after 43, not updated where it stood.
    EXPECT_EQ (pitchesOf (frame), (std::vector<int> { 43, 40 }));
    const auto& again = frame.notes.back();
    // Its history restarts: age 0, pitch back on the key, amplitude the new velocity, and the ring
    // index at 16 as after init.
    EXPECT_EQ (again.frames, 0);
    EXPECT_EQ (again.currentPitch(), 40.0f);
    EXPECT_EQ (again.currentAmplitude(), 70.0f);
    EXPECT_EQ (again.pitchHistory.index, 16);
}

TEST (VorlanFrameMidiInput, FullFrameDropsANewKeyButRestartsAHeldOne)
{
    VorlanFrame frame;
    // Fills all maxNotes slots, keys 40 to 71, each of age 4.
    for (int i = 0; i < VorlanFrame::maxNotes; ++i)
        addAged (frame, 1, 40 + i, 100.0f, 4);

    // A note-on for a key not held finds no room and is dropped; no note is stolen for it.
    frame.addMidiMessage (juce::MidiMessage::noteOn (1, 90, (juce::uint8) 100));
    EXPECT_EQ (frame.notes.size(), 32u);
    // Channel 0 in containsNote matches a note on any channel.
    EXPECT_FALSE (frame.containsNote (0, 90));
    EXPECT_EQ (frame.notes.back().pitch, 71);

    // Key 45 is already held, so it needs no free slot: it restarts at the end and the count stays
    // 32.
    frame.addMidiMessage (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100));
    EXPECT_EQ (frame.notes.size(), 32u);
    EXPECT_EQ (frame.notes.back().pitch, 45);
    EXPECT_EQ (frame.notes.back().frames, 0);
}

TEST (VorlanFrameMidiInput, PitchWheelIsDroppedAndOtherMessagesKept)
{
    VorlanFrame frame;
    // Three channel messages the frame keeps byte for byte, in the order they arrive.
    const juce::MidiMessage kept[] = {
        juce::MidiMessage::controllerEvent (2, 7, 100),
        juce::MidiMessage::programChange (2, 5),
        juce::MidiMessage::channelPressureChange (2, 60),
    };

    frame.addMidiMessage (kept[0]);
    // The pitch wheel between them is not kept; writeMidi writes its own bends from the note
    // pitches.
    frame.addMidiMessage (juce::MidiMessage::pitchWheel (2, 12000));
    frame.addMidiMessage (kept[1]);
    frame.addMidiMessage (kept[2]);

    std::vector<std::vector<juce::uint8>> seen;
    for (const auto event : frame.midi)
    {
        // Every kept message sits at sample position 0 of the frame's buffer.
        EXPECT_EQ (event.samplePosition, 0);
        seen.emplace_back (event.data, event.data + event.numBytes);
    }

    ASSERT_EQ (seen.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (seen[i], std::vector<juce::uint8> (kept[i].getRawData(), kept[i].getRawData() + kept[i].getRawDataSize()));
}

TEST (VorlanFrameMidiInput, SysExLongerThanAFrameworkMessageHoldsInlineIsLeftOut)
{
    struct Case { int bytes; bool kept; };
    // The longest system exclusive message the frame keeps; the cases lie on each side of it and
    // at InlineMidiMessage::maxBytes.
    const int longest = VorlanFrame::maxIncomingMessageBytes;
    for (const auto c : { Case { 6, true }, Case { longest, true }, Case { longest + 1, false }, Case { InlineMidiMessage::maxBytes, false } })
    {
        SCOPED_TRACE (c.bytes);
        // A message of c.bytes bytes: start byte 0xf0, end byte 0xf7 and filler in between.
        std::vector<std::uint8_t> sysex ((size_t) c.bytes, 0x11);
        sysex.front() = 0xf0;
        sysex.back() = 0xf7;

        VorlanFrame frame;
        frame.addMidiMessage (sysex.data(), c.bytes);
        EXPECT_EQ (frame.midi.getNumEvents(), c.kept ? 1 : 0);
        EXPECT_EQ (frame.droppedMidiMessages, 0u); // left out on purpose, not for want of room

        // Why the line lies there: what the frame keeps, a stage can take as a
        // framework message without the heap; one byte more and it cannot.
        test::AllocationCounter counter;
        const juce::MidiMessage copy (sysex.data(), c.bytes);
        // Checks the copy holds every byte before its allocations are judged.
        EXPECT_EQ (copy.getRawData()[c.bytes - 1], 0xf7);
        EXPECT_EQ (counter.allocations() == 0, c.kept);
    }
}

//==============================================================================
TEST (VorlanFrameWriteMidi, NewNotesGetACentredWheelThenANoteOn)
{
    PlayerBlock block;
    // A message already in frame.midi is written before anything about notes.
    block.frame.midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);

    // A new note first gets a centred bend, 8192 being the middle of the 14-bit range 0 to 16383,
    // which resets any earlier bend on that channel, then its note-on.
    EXPECT_EQ (block.run ({ juce::MidiMessage::noteOn (2, 40, (juce::uint8) 90) }),
               (Lines { "cc 1 64 127", "bend 2 8192", "on 2 40 90" }));

    // The next block: the note sounds on, nothing new to say about it.
    block.frame.clearMidi();
    EXPECT_EQ (block.run ({}), Lines {});

    // The key is in the previous list but gone from the frame, so a note-off is written; the block
    // after says nothing more.
    EXPECT_EQ (block.run ({ juce::MidiMessage::noteOff (2, 40) }), (Lines { "off 2 40" }));
    EXPECT_EQ (block.run ({}), Lines {});
}

TEST (VorlanFrameWriteMidi, AReStruckHeldKeyWritesNoteOffThenNoteOn)
{
    PlayerBlock block;
    // The first block strikes key 40; the empty second block makes it a held note in the previous
    // list.
    block.run ({ juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100) });
    block.run ({});

    // Struck again while held: the old note is ended before the new one's bend and note-on.
    EXPECT_EQ (block.run ({ juce::MidiMessage::noteOn (1, 40, (juce::uint8) 80) }),
               (Lines { "off 1 40", "bend 1 8192", "on 1 40 80" }));
}

TEST (VorlanFrameWriteMidi, NoteOnVelocityIsTheRoundedLimitedAmplitude)
{
    // Velocity rounds half up and is limited to 1..127: 63.5 gives 64, 0.3 gives 1 rather than 0,
    // and 250 gives 127.
    const struct { float amplitude; int velocity; } cases[] = {
        { 63.5f, 64 }, { 63.4f, 63 }, { 0.3f, 1 }, { 250.0f, 127 },
    };

    for (const auto& c : cases)
    {
        VorlanFrame frame;
        addAged (frame, 1, 50, c.amplitude, 1);
        juce::MidiBuffer out;
        // With no previous keys, a note of age 1 is written as new.
        frame.writeMidi ({}, out);
        std::ostringstream noteOn;
        noteOn << "on 1 50 " << c.velocity;
        EXPECT_EQ (midiText (out), (Lines { "bend 1 8192", noteOn.str() })) << c.amplitude;
    }
}

TEST (VorlanFrameWriteMidi, PitchBendOfASingleNote)
{
    struct Case { const char* name; float offset; int bendRange; int noteCount; Lines expected; };
    // Expected bends follow 8192 + offset / range × 8192: one semitone in a range of 2 gives 8192
    // + 4096 = 12288, half a semitone 10240, and −6 in a range of 12 gives 4096. Beyond the range
    // the value is held at 16383 above and at 1 below. A range of 0 writes no bend, nor does a
    // channel with a second note on it.
    const Case cases[] = {
        { "one semitone up, range 2", 1.0f, 2, 1, { "bend 1 12288" } },
        { "half a semitone up", 0.5f, 2, 1, { "bend 1 10240" } },
        { "beyond the range stays below the top", 3.0f, 2, 1, { "bend 1 16383" } },
        { "beyond the range downwards", -3.0f, 2, 1, { "bend 1 1" } },
        { "on the key", 0.0f, 2, 1, { "bend 1 8192" } },
        { "range 12", -6.0f, 12, 1, { "bend 1 4096" } },
        { "no range, no bend", 1.0f, 0, 1, {} },
        { "two notes, no bend", 1.0f, 2, 2, {} },
    };

    for (const auto& c : cases)
    {
        VorlanFrame frame;
        frame.bendRange = c.bendRange;
        addAged (frame, 1, 50, 100.0f, 3).pushPitch (50.0f + c.offset);
        if (c.noteCount == 2)
            addAged (frame, 1, 57, 100.0f, 3);

        VorlanFrame::NoteKeyList previous;
        // Listing before writing makes the note held, so only its bend is written, with no
        // note-on.
        frame.listNotes (previous);
        juce::MidiBuffer out;
        frame.writeMidi (previous, out);
        EXPECT_EQ (midiText (out), c.expected) << c.name;
    }
}

TEST (VorlanFrameWriteMidi, AftertouchForEveryNoteInEveryFrame)
{
    PlayerBlock block;
    // With aftertouch on, each note gets a polyphonic pressure message after its note-on and again
    // in every later block.
    block.frame.aftertouch = true;

    EXPECT_EQ (block.run ({ juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100),
                            juce::MidiMessage::noteOn (1, 47, (juce::uint8) 90) }),
               (Lines { "bend 1 8192", "on 1 40 100", "touch 1 40 100", "bend 1 8192", "on 1 47 90", "touch 1 47 90" }));

    // Writing a new amplitude changes the current one; the pressure is its rounded value, 55.4
    // giving 55.
    block.frame.notes[0].amplitudeHistory.write (55.4f);
    EXPECT_EQ (block.run ({}), (Lines { "touch 1 40 55", "touch 1 47 90" }));
}

TEST (VorlanFrameWriteMidi, LegatoPutsTheOldNoteOffAfterTheNewNoteOn)
{
    struct Case { const char* name; bool legato; std::vector<juce::MidiMessage> incoming; Lines expected; };
    // Each case starts from key 40 struck in a first block. Legato holds the note-offs of ended
    // keys back until after the new note-ons and after everything else the frame writes; a
    // re-struck key is still ended before it starts again.
    const Case cases[] = {
        { "legato: new key first", true,
          { juce::MidiMessage::noteOff (1, 40), juce::MidiMessage::noteOn (1, 43, (juce::uint8) 100) },
          { "bend 1 8192", "on 1 43 100", "off 1 40" } },
        { "without legato: old key first", false,
          { juce::MidiMessage::noteOff (1, 40), juce::MidiMessage::noteOn (1, 43, (juce::uint8) 100) },
          { "off 1 40", "bend 1 8192", "on 1 43 100" } },
        { "legato: a re-struck key still ends before it starts again", true,
          { juce::MidiMessage::noteOn (1, 40, (juce::uint8) 60) },
          { "off 1 40", "bend 1 8192", "on 1 40 60" } },
        { "legato: a sounding note gets nothing", true, {}, {} },
        { "legato: held-back offs come after the frame's messages and aftertouch", true,
          { juce::MidiMessage::controllerEvent (1, 1, 10), juce::MidiMessage::noteOff (1, 40),
            juce::MidiMessage::noteOn (1, 45, (juce::uint8) 90) },
          { "cc 1 1 10", "bend 1 8192", "on 1 45 90", "off 1 40" } },
    };

    for (const auto& c : cases)
    {
        PlayerBlock block;
        block.frame.legato = c.legato;
        block.run ({ juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100) });

        // Repeats run without listNotes, as only this block's output is checked.
        for (const auto& m : c.incoming)
            block.frame.addMidiMessage (m);
        block.frame.ageNotes();
        block.frame.writeMidi (block.previous, block.out);
        EXPECT_EQ (midiText (block.out), c.expected) << c.name;
    }
}

TEST (VorlanFrameWriteMidi, ReplacesWhatTheOutputHeld)
{
    VorlanFrame frame;
    juce::MidiBuffer out;
    out.addEvent (juce::MidiMessage::noteOn (5, 60, (juce::uint8) 1), 12);
    // Even an empty frame empties the output: writeMidi does not append.
    frame.writeMidi ({}, out);
    EXPECT_TRUE (out.isEmpty());
}

//==============================================================================
TEST (VorlanFrameMidiCapacity, MessagesBeyondTheCapacityAreDroppedAndCounted)
{
    VorlanFrame frame;
    const auto* storage = frame.midi.data.begin();

    // A controller takes 3 bytes plus the buffer's 6 bytes of position and length.
    const int fitting = VorlanFrame::midiCapacityBytes / 9;
    // Ten more controllers than fit, all the same size, so the number dropped is exact.
    for (int i = 0; i < fitting + 10; ++i)
        frame.addMidiMessage (juce::MidiMessage::controllerEvent (1, 7, i % 128));

    EXPECT_EQ (frame.midi.getNumEvents(), fitting);
    EXPECT_EQ (frame.droppedMidiMessages, 10u);
    EXPECT_EQ (frame.midi.data.begin(), storage); // never reallocated

    // writeMidi copies what fits and counts the rest: here the new note's messages.
    addAged (frame, 1, 40, 100.0f, 1);
    juce::MidiBuffer out;
    out.ensureSize (VorlanFrame::midiCapacityBytes);
    // The frame's MIDI is full, so the new note's bend and note-on do not fit: the output holds
    // only the controllers and the drop count rises from 10 to 12.
    frame.writeMidi ({}, out);
    EXPECT_EQ (out.getNumEvents(), fitting);
    EXPECT_EQ (frame.droppedMidiMessages, 12u);
}

TEST (VorlanFrameMidiCapacity, LargeMessagesThatFitAreKept)
{
    VorlanFrame frame;
    std::vector<juce::uint8> payload (1000, 0x11);
    // JUCE wraps the 1000 bytes in 0xf0 and 0xf7, giving 1002-byte messages; four fit into the
    // frame's capacity and the fifth is dropped and counted.
    const auto sysex = juce::MidiMessage::createSysExMessage (payload.data(), (int) payload.size());

    for (int i = 0; i < 5; ++i)
        frame.addMidiEvent (sysex);

    EXPECT_EQ (frame.midi.getNumEvents(), 4);
    EXPECT_EQ (frame.droppedMidiMessages, 1u);
}

//==============================================================================
TEST (VorlanFrameCopy, AssignmentCopiesEverythingButTheDropCounters)
{
    VorlanFrame source;
    // Sets every field the copy must carry, plus a drop count it must not.
    addAged (source, 2, 40, 100.0f, 3).loudness = 0.25f;
    addAged (source, 1, 45, 60.0f, 1);
    source.midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 99), 0);
    source.legato = true;
    source.aftertouch = true;
    source.bendRange = 12;
    source.bassLow = 28;
    source.bassHigh = 48;
    source.frameDuration = 5.8f;
    source.inputLevel = 0.3f;
    source.summary = { 0x8421, 0.1f, 5.8, true, 1.0f, 2.0f };
    source.pendingNoteOffs.add (1, 33);
    source.previousNotes.add (1, 34);
    source.releasedNotes.add (1, 35);
    source.droppedMidiMessages = 4;

    VorlanFrame copy;
    // The target's own note must be replaced, not kept beside the copied ones.
    addAged (copy, 1, 70, 100.0f, 1);
    copy = source;

    EXPECT_EQ (pitchesOf (copy), (std::vector<int> { 40, 45 }));
    EXPECT_EQ (copy.notes[0].loudness, 0.25f);
    EXPECT_EQ (copy.notes[0].frames, 3);
    EXPECT_EQ (midiText (copy.midi), (Lines { "cc 1 7 99" }));
    EXPECT_TRUE (copy.legato);
    EXPECT_TRUE (copy.aftertouch);
    EXPECT_EQ (copy.bendRange, 12);
    EXPECT_EQ (copy.bassLow, 28);
    EXPECT_EQ (copy.bassHigh, 48);
    EXPECT_EQ (copy.frameDuration, 5.8f);
    EXPECT_EQ (copy.inputLevel, 0.3f);
    EXPECT_EQ (copy.summary.pitchMask, 0x8421u);
    EXPECT_EQ (copy.summary.durationMs, 5.8);
    EXPECT_TRUE (copy.summary.maskChanged);
    EXPECT_EQ (copy.summary.extra2, 2.0f);
    EXPECT_EQ (copy.pendingNoteOffs, (VorlanFrame::NoteKeyList { { 1, 33 } }));
    EXPECT_EQ (copy.previousNotes, (VorlanFrame::NoteKeyList { { 1, 34 } }));
    EXPECT_EQ (copy.releasedNotes, (VorlanFrame::NoteKeyList { { 1, 35 } }));
    // The drop counter stays with the frame that dropped, so an assigned copy starts at 0.
    EXPECT_EQ (copy.droppedMidiMessages, 0u);

    const VorlanFrame constructed (source);
    EXPECT_EQ (pitchesOf (constructed), (std::vector<int> { 40, 45 }));
    // A copy-constructed frame also reserves maxNotes, so assigning into it later need not
    // allocate.
    EXPECT_GE ((int) constructed.notes.capacity(), VorlanFrame::maxNotes); // room kept for later copies
}

TEST (VorlanFrameCopy, HeaderCopyLeavesNotesAndOptionallyMidi)
{
    VorlanFrame source;
    source.bassLow = 28;
    source.bassHigh = 38;
    source.bendRange = 2;
    source.summary.rms = 0.5f;
    source.midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 99), 0);
    addAged (source, 1, 40, 100.0f, 1);

    for (const bool withMidi : { false, true })
    {
        VorlanFrame target;
        // The target's own MIDI and note show what copyHeaderFrom leaves alone.
        target.midi.addEvent (juce::MidiMessage::programChange (1, 3), 0);
        addAged (target, 1, 60, 100.0f, 4);

        target.copyHeaderFrom (source, withMidi);

        EXPECT_EQ (target.bassLow, 28);
        EXPECT_EQ (target.bassHigh, 38);
        EXPECT_EQ (target.bendRange, 2);
        EXPECT_EQ (target.summary.rms, 0.5f);
        EXPECT_EQ (pitchesOf (target), (std::vector<int> { 60 }));
        // With withMidi the source's controller replaces the target's MIDI; without it the target
        // keeps its program change.
        EXPECT_EQ (midiText (target.midi).front(), withMidi ? "cc 1 7 99" : "other Program change 3 Channel 1");
    }
}

//==============================================================================
TEST (VorlanFrameFollow, FollowerStartsUpdatesAndReleasesTheInputsNotes)
{
    VorlanFrame input, follower, removed;
    input.frameDuration = 5.8f;
    // The input's MIDI and header fields go to the follower along with its notes.
    input.midi.addEvent (juce::MidiMessage::controllerEvent (1, 11, 5), 0);
    input.bassLow = 28;

    // Block 1: two new notes arrive.
    addAged (input, 1, 40, 90.4f, 1).loudness = 0.5f;
    addAged (input, 1, 47, 300.0f, 1);
    // Notes new to the follower are added and updated once from the input; notes the input no
    // longer holds go to removed.
    follower.followFrame (input, &removed);

    ASSERT_EQ (pitchesOf (follower), (std::vector<int> { 40, 47 }));
    EXPECT_EQ (follower.notes[0].frames, 1); // started at 0 and aged by its first update
    EXPECT_EQ (follower.notes[0].currentAmplitude(), 90.4f);
    // The history began at the velocity: amplitude 90.4 gives 90, and 300 is limited to 127 for
    // the second note.
    EXPECT_EQ (follower.notes[0].amplitudeHistory.ago (1), 90.0f); // started from the velocity
    EXPECT_EQ (follower.notes[1].amplitudeHistory.ago (1), 127.0f);
    EXPECT_EQ (follower.notes[0].loudness, 0.5f);
    EXPECT_EQ (midiText (follower.midi), (Lines { "cc 1 11 5" }));
    EXPECT_EQ (follower.bassLow, 28);

    // Block 2: the input's note 40 bends and its note 47 ends; a note only the follower has stays untouched.
    addAged (follower, 2, 60, 50.0f, 7);
    // Ages the input as the player would, so note 40 is at frames 2 like its follower copy.
    input.ageNotes();
    input.notes[0].pushPitch (40.2f);
    input.notes[0].string = 2;
    // Passing nullptr keeps no copy of the ended note in the input.
    input.removeNote (1, 47, nullptr);
    input.clearMidi();
    follower.followFrame (input, &removed);

    EXPECT_EQ (pitchesOf (follower), (std::vector<int> { 40, 60 }));
    EXPECT_EQ (follower.notes[0].frames, 2);
    EXPECT_EQ (follower.notes[0].currentPitch(), 40.2f);
    EXPECT_EQ (follower.notes[0].string, 2);
    // The follower's own note 60 is not in the input, yet it stays and keeps age 7.
    EXPECT_EQ (follower.notes[1].frames, 7);
    EXPECT_TRUE (follower.midi.isEmpty());
    ASSERT_EQ (pitchesOf (removed), (std::vector<int> { 47 }));

    // Block 3: note 40 is struck again in the input: released and restarted.
    input.removeNote (1, 40, nullptr);
    // Age 1 in the input marks key 40 as struck again.
    addAged (input, 1, 40, 70.0f, 1);
    follower.followFrame (input, &removed);
    EXPECT_EQ (pitchesOf (follower), (std::vector<int> { 60, 40 }));
    EXPECT_EQ (follower.notes[1].frames, 1);
    // removed still holds 47 from block 2, as nothing here clears it.
    EXPECT_EQ (pitchesOf (removed), (std::vector<int> { 47, 40 }));
}

//==============================================================================
TEST (VorlanFrameRealTime, SteadyBlocksAllocateNothing)
{
    VorlanFrame frame, copy, follower, removed, header;
    VorlanFrame::NoteKeyList previous, released;
    juce::MidiBuffer out;
    out.ensureSize (VorlanFrame::midiCapacityBytes);
    frame.bendRange = 2;
    frame.aftertouch = true;

    const auto* outStorage = out.data.begin();
    const auto* midiStorage = frame.midi.data.begin();

    test::AllocationCounter counter;
    // Each block varies channel, key, velocity and legato, adds a controller, sometimes a
    // note-off, and a channel 5 note through addNote with replace, so full-frame stealing runs
    // too.
    for (int block = 0; block < 200; ++block)
    {
        const auto key = 30 + block % 40;
        frame.addMidiMessage (juce::MidiMessage::noteOn (1 + block % 3, key, (juce::uint8) (20 + block % 100)));
        frame.addMidiMessage (juce::MidiMessage::controllerEvent (1, 7, block % 128));
        if (block % 3 == 0)
            frame.addMidiMessage (juce::MidiMessage::noteOff (1 + (block + 1) % 3, 30 + (block + 20) % 40));
        // With replace this keeps adding once the frame is full, which is how the frame reaches 32
        // notes.
        frame.addNote (5, key + 1, 80.0f, true);
        frame.legato = block % 2 == 0;
        frame.ageNotes();
        for (auto& note : frame.notes)
            note.updateHistory ((float) note.pitch + 0.1f, 80.0f, 5.8f);

        frame.writeMidi (previous, out);
        // released is cleared each block so its fixed capacity is never reached.
        released.clear();
        frame.collectReleasedNotes (previous, released);
        frame.listNotes (previous);

        copy = frame;
        header.copyHeaderFrom (frame, true);
        // removed is cleared each block so it never fills and starts dropping.
        removed.clearNotes();
        follower.followFrame (frame, &removed);
        // Clearing frame.midi keeps the next block's messages within its capacity.
        frame.clearMidi();
    }

    EXPECT_EQ (counter.allocations(), 0u);
    // The storage pointers show neither buffer was reallocated.
    EXPECT_EQ (out.data.begin(), outStorage);
    EXPECT_EQ (frame.midi.data.begin(), midiStorage);
    EXPECT_EQ (frame.notes.size(), 32u); // the loop did fill the frame
}
} // namespace corvane
