/*
 * Checks VorlanFrame::Note on its own and how a VorlanFrame adds, steals, removes, finds and lists
 * notes. A note keeps rings of pitch, amplitude and score history; init fills sixteen entries, and
 * updateHistory pushes one entry per frame, sets the reference pitch from a window of about 50 ms
 * while the note is young, and afterwards marks drift of keys above 45. FullFrame starts its tests
 * with all 32 slots taken so the rules for stealing a note can be checked case by case. addAged
 * and pitchesOf come from the shared test helpers.
 */
#include "Engine/FrameNotes.h"
#include "Engine/Player/VorlanFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace corvane
{
namespace
{
    using test::addAged;
    using test::pitchesOf;
    using Note = VorlanFrame::Note;
    using Key = VorlanFrame::NoteKey;

    // A renderer the tests can count references of.
    struct TestRenderer : VorlanFrame::VoiceRenderer
    {
    };
} // namespace

//==============================================================================
TEST (VorlanFrameNote, InitLeavesSixteenEntriesAndIndexSixteen)
{
    Note note;
    // A voice and other leftovers that init must clear.
    note.voice = new TestRenderer();
    note.harmonics[3] = { 440.0, 0.5f };
    note.loudness = 3.0f;
    note.string = 2;
    note.pitchMoved = true;
    for (int i = 0; i < 30; ++i)
        note.scoreHistory.write (7.0f); // leftovers from an earlier life must not survive

    // Restarts the note at key 40 with reference pitch 40.25 and frames 1.
    note.init (3, 40, 90.0f, 40.25f);

    EXPECT_EQ (note.frames, 1);
    EXPECT_EQ (note.channel, 3);
    EXPECT_EQ (note.pitch, 40);
    EXPECT_FALSE (note.pitchMoved);
    EXPECT_EQ (note.referencePitch, 40.25f);
    EXPECT_EQ (note.string, 0);
    EXPECT_EQ (note.loudness, 0.0f);
    EXPECT_EQ (note.voice, nullptr);
    EXPECT_EQ (note.harmonics[3].frequency, 0.0);

    // All three rings end at index 16.
    for (const auto* ring : { &note.pitchHistory, &note.amplitudeHistory, &note.scoreHistory })
        EXPECT_EQ (ring->index, 16);

    for (int i = 0; i < VorlanFrame::historySize; ++i)
    {
        // Entries 1 to 16 hold the start values; slot 0 and those above 16 stay zero, and the
        // score ring gets none, so the 30 earlier writes are gone.
        const bool filled = i >= 1 && i <= 16;
        SCOPED_TRACE (i);
        EXPECT_EQ (note.pitchHistory.values[i], filled ? 40.25f : 0.0f);
        EXPECT_EQ (note.amplitudeHistory.values[i], filled ? 90.0f : 0.0f);
        EXPECT_EQ (note.scoreHistory.values[i], 0.0f);
    }

    // The current values are read at index 16.
    EXPECT_EQ (note.currentPitch(), 40.25f);
    EXPECT_EQ (note.currentAmplitude(), 90.0f);
}

TEST (VorlanFrameNote, VelocityRoundsAndLimitsTheCurrentAmplitude)
{
    // 0 and NaN give 1, very large amplitudes give 127, and 63.5 rounds up to 64.
    const struct { float amplitude; int velocity; } cases[] = {
        { 63.4f, 63 }, { 63.5f, 64 }, { 0.2f, 1 }, { 0.0f, 1 }, { 126.6f, 127 }, { 300.0f, 127 },
        { 1.0e30f, 127 }, { std::numeric_limits<float>::quiet_NaN(), 1 },
    };

    for (const auto& c : cases)
    {
        Note note;
        note.amplitudeHistory.write (c.amplitude);
        EXPECT_EQ (note.velocity(), c.velocity) << c.amplitude;
    }
}

TEST (VorlanFrameNote, CopiesShareTheVoiceAndReleaseItWhenGone)
{
    // The local pointer holds the first reference.
    VorlanFrame::VoiceRendererPtr renderer = new TestRenderer();
    {
        VorlanFrame frame;
        frame.addNote (1, 40, 100.0f, false);
        frame.notes[0].voice = renderer;

        VorlanFrame copy;
        copy = frame;
        EXPECT_EQ (copy.notes[0].voice, renderer);
        // Three references: this pointer, the frame's note and the copy's note, so assignment
        // shares the renderer rather than duplicating it.
        EXPECT_EQ (renderer->getReferenceCount(), 3);

        frame.clearNotes();
        // clearNotes gives up the frame's reference.
        EXPECT_EQ (renderer->getReferenceCount(), 2);
    }
    // Leaving the scope destroys the copy and its reference.
    EXPECT_EQ (renderer->getReferenceCount(), 1);
}

TEST (VorlanFrameNote, PushPitchMarksAMoveOfMoreThanHalfASemitone)
{
    // More than half a semitone from the reference of 40 marks a move: 40.5 and 39.5 are exactly
    // 0.5 away and do not.
    const struct { float pitch; bool moved; } cases[] = {
        { 40.5f, false }, { 39.5f, false }, { 40.51f, true }, { 39.4f, true },
    };

    for (const auto& c : cases)
    {
        Note note;
        note.init (1, 40, 100.0f, 40.0f);
        note.pushPitch (c.pitch);
        EXPECT_EQ (note.pitchMoved, c.moved) << c.pitch;
        EXPECT_EQ (note.currentPitch(), c.pitch);
    }
}

//==============================================================================
// 5.8 ms frames: the 50 ms window holds 9 frames and the 20 ms window 3.
TEST (VorlanFrameNoteHistory, ReferenceIsTheMeanOfTheNineLatestPitchesWhileSettling)
{
    Note note;
    note.init (1, 40, 100.0f, 40.0f);

    // Five updates at 41 after the start at 40.
    for (int i = 0; i < 5; ++i)
        note.updateHistory (41.0f, 90.0f, 5.8f);

    // Five new entries and four of the start pitch: a window of 8 or 10 gives another value.
    EXPECT_NEAR (note.referencePitch, 40.0f + 5.0f / 9.0f, 1.0e-5f);
    // One frame from init plus five updates.
    EXPECT_EQ (note.frames, 6);
    EXPECT_EQ (note.currentAmplitude(), 90.0f);

    for (int i = 0; i < 4; ++i)
        note.updateHistory (41.0f, 90.0f, 5.8f);
    // Nine updates fill the window with 41.
    EXPECT_NEAR (note.referencePitch, 41.0f, 1.0e-5f);

    // Settled (frames 10 > 9): the reference stays put from here on.
    note.updateHistory (43.0f, 90.0f, 5.8f);
    EXPECT_NEAR (note.referencePitch, 41.0f, 1.0e-5f);
    EXPECT_FALSE (note.pitchMoved); // key 40: never moved by drift
}

TEST (VorlanFrameNoteHistory, DriftOfTheThreeLatestPitchesMarksKeysAbove45)
{
    const struct { int key; float newPitchOffset; int updates; bool moved; } cases[] = {
        { 50, 0.5f, 1, false }, // mean drift 0.167
        { 50, 0.5f, 2, true },  // 0.333 > 0.33 (a 4-entry window gives 0.25)
        { 50, 0.7f, 1, false }, // 0.233 (a 2-entry window gives 0.35)
        { 50, -0.5f, 2, true }, // downwards too
        { 46, 1.0f, 3, true },
        { 45, 1.0f, 3, false }, // keys of 45 and below never drift-move
        { 40, 5.0f, 3, false },
    };

    for (const auto& c : cases)
    {
        Note note;
        note.init (1, c.key, 100.0f, (float) c.key);
        // Nine updates at the key settle the note at frames 10 with its reference exactly on the
        // key, so only the later updates can drift.
        for (int i = 0; i < 9; ++i)
            note.updateHistory ((float) c.key, 100.0f, 5.8f);
        ASSERT_FALSE (note.pitchMoved);
        ASSERT_EQ (note.frames, 10);

        for (int i = 0; i < c.updates; ++i)
            note.updateHistory ((float) c.key + c.newPitchOffset, 100.0f, 5.8f);

        EXPECT_EQ (note.pitchMoved, c.moved) << "key " << c.key << " offset " << c.newPitchOffset << " x" << c.updates;
        // Drift may mark the move but leaves the settled reference where it was.
        EXPECT_EQ (note.referencePitch, (float) c.key);
    }
}

TEST (VorlanFrameNoteHistory, NoDriftTestWhileSettling)
{
    Note note;
    note.init (1, 60, 100.0f, 60.0f);
    // While settling, these pitches two semitones off the key never mark the note moved.
    for (int i = 0; i < 9; ++i)
        note.updateHistory (62.0f, 100.0f, 5.8f);
    EXPECT_FALSE (note.pitchMoved);
}

TEST (VorlanFrameNoteHistory, ShortBlocksAverageTheWholeRingWithoutWrapping)
{
    // 64-sample blocks at 48 kHz: 50 ms is 38 frames, more than the 20-entry ring.
    const float d = 64.0f / 48.0f;
    Note note;
    note.init (1, 40, 100.0f, 40.0f);

    // Thirty rising pitches, 40.01 to 40.30, bringing frames to 31.
    for (int i = 1; i <= 30; ++i)
        note.updateHistory (40.0f + 0.01f * (float) i, 100.0f, d);

    // Still settling (frames 31 <= 38): the mean of the 20 latest pitches, 40.11 .. 40.30.
    EXPECT_NEAR (note.referencePitch, 40.205f, 1.0e-4f);

    // The window still closes after the 38 frames of 50 ms: the last mean taken
    // (at age 38) covers pitches 40.19 .. 40.30 and eight entries of 40.3.
    for (int i = 0; i < 40; ++i)
        note.updateHistory (40.3f, 100.0f, d);
    EXPECT_NEAR (note.referencePitch, (12.0f * 40.245f + 8.0f * 40.3f) / 20.0f, 1.0e-4f);
    EXPECT_FALSE (note.pitchMoved);
}

TEST (VorlanFrameNoteHistory, UnusableDurationsStillPushAndAgeButLeaveReferenceAndMoveAlone)
{
    // Zero, negative, infinite and NaN frame durations.
    const float durations[] = { 0.0f, -5.8f, std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN() };

    for (const auto d : durations)
    {
        Note note;
        note.init (1, 60, 100.0f, 60.0f);
        note.updateHistory (63.0f, 80.0f, d);

        EXPECT_EQ (note.referencePitch, 60.0f) << d;
        EXPECT_FALSE (note.pitchMoved) << d;
        // The update still counts as a frame and its values are stored.
        EXPECT_EQ (note.frames, 2) << d;
        EXPECT_EQ (note.currentPitch(), 63.0f) << d;
        EXPECT_EQ (note.currentAmplitude(), 80.0f) << d;
    }
}

TEST (VorlanFrameNoteHistory, VeryLongFramesUseTheLatestEntryAndStayFinite)
{
    Note note;
    note.init (1, 60, 100.0f, 60.0f);
    note.frames = 0; // a follower's new note before its first update
    // A 500 ms frame is longer than the whole window, so the reference becomes the latest pitch
    // alone.
    note.updateHistory (60.2f, 100.0f, 500.0f);
    EXPECT_NEAR (note.referencePitch, 60.2f, 1.0e-5f);

    note.updateHistory (61.0f, 100.0f, 500.0f);
    // The second update comes after settling; the reference must stay finite.
    EXPECT_TRUE (std::isfinite (note.referencePitch));
    EXPECT_TRUE (note.pitchMoved); // 0.8 from the reference
}

//==============================================================================
TEST (VorlanFrameNote, BrightnessWeighsHigherHarmonics)
{
    struct Case { const char* name; std::vector<std::pair<int, float>> amplitudes; float expected; };
    // Expected values weigh harmonic k by k² / 121, so the eleventh counts fully: five units of it
    // give 121 / 121 × 5 / 5 − 0.2 = 0.8. A result below zero, or amplitudes summing to zero or
    // less, give 0.
    const Case cases[] = {
        { "silent", {}, 0.0f },
        { "fundamental only is negative, limited to 0", { { 1, 1.0f } }, 0.0f },
        { "eleventh only", { { 11, 5.0f } }, 0.8f },
        { "mixed", { { 1, 2.0f }, { 11, 3.0f } }, (2.0f / 121.0f + 3.0f) / 5.0f - 0.2f },
        { "middle harmonic", { { 6, 10.0f } }, 36.0f / 121.0f * 10.0f / 5.0f - 0.2f },
        { "amplitudes summing to zero or less", { { 1, -3.0f }, { 11, 2.0f } }, 0.0f },
    };

    for (const auto& c : cases)
    {
        Note note;
        for (auto [k, a] : c.amplitudes)
            note.harmonics[(size_t) (k - 1)].amplitude = a;
        EXPECT_NEAR (note.computeBrightness(), c.expected, 1.0e-5f) << c.name;
    }
}

//==============================================================================
TEST (VorlanFrame, ConstructedEmptyWithBassRangeDefaults)
{
    VorlanFrame frame;
    EXPECT_TRUE (frame.notes.empty());
    // Room for maxNotes is reserved at construction.
    EXPECT_GE ((int) frame.notes.capacity(), VorlanFrame::maxNotes);
    EXPECT_TRUE (frame.midi.isEmpty());
    EXPECT_EQ (frame.bassLow, 20);
    EXPECT_EQ (frame.bassHigh, 127);
    EXPECT_EQ (frame.bendRange, 0);
    EXPECT_FALSE (frame.legato);
    EXPECT_FALSE (frame.aftertouch);
    EXPECT_EQ (frame.summary.pitchMask, 0u);
}

TEST (VorlanFrame, AddNoteRefusals)
{
    VorlanFrame frame;
    addAged (frame, 1, 40, 100.0f, 3);

    // Amplitudes of 0, below 0 or NaN are refused even with replace.
    EXPECT_FALSE (frame.addNote (1, 41, 0.0f, false));
    EXPECT_FALSE (frame.addNote (1, 41, -1.0f, true));
    EXPECT_FALSE (frame.addNote (1, 41, std::numeric_limits<float>::quiet_NaN(), true));
    EXPECT_FALSE (frame.addNote (1, 40, 50.0f, false)); // held key
    // Channel 0 matches the held note on channel 1.
    EXPECT_FALSE (frame.addNote (0, 40, 50.0f, false)); // channel 0 matches the held key
    EXPECT_TRUE (frame.addNote (2, 40, 50.0f, false));  // same key, other channel: a new note

    EXPECT_EQ (pitchesOf (frame), (std::vector<int> { 40, 40 }));
    // The refusals leave the held note's age untouched.
    EXPECT_EQ (frame.notes[0].frames, 3);
}

TEST (VorlanFrame, AddNoteWithReplaceRestartsTheHeldKeyAtTheEnd)
{
    VorlanFrame frame;
    addAged (frame, 1, 40, 100.0f, 7).pushPitch (40.3f);
    addAged (frame, 1, 43, 100.0f, 7);

    // With replace the held key moves to the end with a fresh history: frames 1, pitch on key 40,
    // amplitude 60.
    EXPECT_TRUE (frame.addNote (1, 40, 60.0f, true));

    EXPECT_EQ (pitchesOf (frame), (std::vector<int> { 43, 40 }));
    const auto& restarted = frame.notes.back();
    EXPECT_EQ (restarted.frames, 1);
    EXPECT_EQ (restarted.currentPitch(), 40.0f);
    EXPECT_EQ (restarted.currentAmplitude(), 60.0f);
}

class FullFrame : public ::testing::Test
{
public:
    // 32 notes on channel 1, keys 40..71, each of velocity 100 and age 5
    // (velocity per frame 20), unless a case changes them.
    void SetUp() override
    {
        for (int i = 0; i < VorlanFrame::maxNotes; ++i)
            addAged (frame, 1, 40 + i, 100.0f, 5);
    }

    // Looks up by pitch on any channel and dereferences without a check, so the pitch must be in
    // the frame.
    Note& noteWithPitch (int pitch) { return *frame.findNote (0, pitch); }

    VorlanFrame frame;
};

TEST_F (FullFrame, RefusesTheThirtyThirdNoteWithoutReplace)
{
    // Even a note at amplitude 1 is not given up without replace.
    noteWithPitch (50).amplitudeHistory.write (1.0f);
    EXPECT_FALSE (frame.addNote (1, 80, 100.0f, false));
    EXPECT_EQ (frame.notes.size(), 32u);
    EXPECT_FALSE (frame.containsNote (0, 80));
    EXPECT_TRUE (frame.containsNote (0, 50));
}

TEST_F (FullFrame, StealRules)
{
    struct Case
    {
        const char* name;
        std::function<void (FullFrame&)> arrange;
        int channel, pitch;
        int expectedVictim;
    };

    // Each victim has the lowest velocity per frame: the others score 100 / 5 = 20, note 50 scores
    // 10 / 5 = 2, note 66 scores 100 / 50 = 2, and note 60 scores 127 / 10 = 12.7 once 1000 is
    // limited. Note 41 at age 0 is passed over, so 55 at 18 goes; with equal scores the first, 40,
    // goes. A key held on another channel is replaced first, ahead of the lower score of 50.
    const Case cases[] = {
        { "least velocity per frame goes",
          [] (FullFrame& f) { f.noteWithPitch (50).amplitudeHistory.write (10.0f); }, 1, 80, 50 },
        { "velocity is limited to 127 before dividing",
          [] (FullFrame& f)
          {
              f.noteWithPitch (60).amplitudeHistory.write (1000.0f); // 127 / 10 = 12.7
              f.noteWithPitch (60).frames = 10;
          }, 1, 80, 60 },
        { "old age makes a note cheap",
          [] (FullFrame& f) { f.noteWithPitch (66).frames = 50; }, 1, 80, 66 },
        { "a note of age 0 is not stolen while older notes exist",
          [] (FullFrame& f)
          {
              f.noteWithPitch (41).amplitudeHistory.write (1.0f);
              f.noteWithPitch (41).frames = 0;
              f.noteWithPitch (55).amplitudeHistory.write (90.0f);
          }, 1, 80, 55 },
        { "ties go to the first note", [] (FullFrame&) {}, 1, 80, 40 },
        { "the same key on another channel goes first",
          [] (FullFrame& f) { f.noteWithPitch (50).amplitudeHistory.write (10.0f); }, 2, 45, 45 },
    };

    for (const auto& c : cases)
    {
        // Each case steals a note, so the frame is rebuilt before the next.
        frame.clearNotes();
        SetUp();
        c.arrange (*this);

        EXPECT_TRUE (frame.addNote (c.channel, c.pitch, 70.0f, true)) << c.name;
        EXPECT_EQ (frame.notes.size(), 32u) << c.name;
        // The victim is looked for on channel 1, so the new note on channel 2 is not mistaken for
        // it.
        EXPECT_FALSE (frame.containsNote (1, c.expectedVictim)) << c.name;
        EXPECT_EQ (frame.notes.back().pitch, c.pitch) << c.name;
        EXPECT_EQ (frame.notes.back().channel, c.channel) << c.name;
        // The new note goes at the end with frames 1.
        EXPECT_EQ (frame.notes.back().frames, 1) << c.name;
    }
}

TEST_F (FullFrame, ReplacingAHeldKeyNeedsNoVictim)
{
    // Key 50 is already held, so it restarts without a victim and note 40, the tie rule's choice,
    // survives.
    EXPECT_TRUE (frame.addNote (1, 50, 30.0f, true));
    EXPECT_EQ (frame.notes.size(), 32u);
    EXPECT_EQ (frame.notes.back().pitch, 50);
    EXPECT_TRUE (frame.containsNote (1, 40));
}

TEST (VorlanFrame, RemoveNoteKeepsOrderAndCopiesOut)
{
    VorlanFrame frame, removed;
    addAged (frame, 1, 40, 100.0f, 4);
    addAged (frame, 2, 43, 80.0f, 6).loudness = 0.7f;
    addAged (frame, 1, 47, 100.0f, 4);

    // The channel must match unless it is 0.
    EXPECT_FALSE (frame.removeNote (1, 43, &removed)); // wrong channel
    EXPECT_TRUE (frame.removeNote (0, 43, &removed));

    // The remaining notes keep their order.
    EXPECT_EQ (pitchesOf (frame), (std::vector<int> { 40, 47 }));
    ASSERT_EQ (removed.notes.size(), 1u);
    EXPECT_EQ (removed.notes[0].channel, 2);
    EXPECT_EQ (removed.notes[0].frames, 6);
    // The removed copy keeps its channel, age and loudness.
    EXPECT_EQ (removed.notes[0].loudness, 0.7f);

    EXPECT_TRUE (frame.removeNote (1, 40, nullptr));
    EXPECT_EQ (pitchesOf (frame), (std::vector<int> { 47 }));
}

TEST (VorlanFrame, RemovedCopiesIntoAFullFrameAreDroppedAndCounted)
{
    VorlanFrame frame, removed;
    for (int i = 0; i < VorlanFrame::maxNotes; ++i)
        addAged (removed, 1, 40 + i, 100.0f, 2);
    addAged (frame, 1, 90, 100.0f, 2);

    // Removal succeeds although removed is full; the copy is dropped and counted in
    // removed.droppedNotes.
    EXPECT_TRUE (frame.removeNote (1, 90, &removed));
    EXPECT_TRUE (frame.notes.empty());
    EXPECT_EQ (removed.notes.size(), 32u);
    EXPECT_EQ (removed.droppedNotes, 1u);
}

TEST (VorlanFrame, FindLowestAndNearestNote)
{
    VorlanFrame frame;
    // Both lookups return nullptr on an empty frame.
    EXPECT_EQ (frame.findLowestNote(), nullptr);
    EXPECT_EQ (frame.findNearestNote (40.0f), nullptr);

    addAged (frame, 1, 52, 100.0f, 2).pushPitch (52.0f);
    addAged (frame, 1, 45, 100.0f, 2).pushPitch (45.4f);
    // Same current pitch as the channel 1 note before it.
    addAged (frame, 2, 45, 100.0f, 2).pushPitch (45.4f); // equal pitch: the first stays
    addAged (frame, 1, 60, 100.0f, 2).pushPitch (59.0f);

    ASSERT_NE (frame.findLowestNote(), nullptr);
    EXPECT_EQ (frame.findLowestNote()->channel, 1);
    EXPECT_EQ (frame.findLowestNote()->pitch, 45);

    // The nearest note must be less than 48 from x: 93.3 is 34.3 from 59.0, while 107.0 is exactly
    // 48 from it and −3.1 is 48.5 from 45.4.
    const struct { float x; int pitch; int channel; } cases[] = {
        { 58.0f, 60, 1 }, { 50.0f, 52, 1 }, { 44.0f, 45, 1 },
        { 45.4f + 47.9f, 60, 1 },       // 34.3 from the highest note
        { 59.0f + 47.99f, 60, 1 },
        { 59.0f + 48.0f, 0, 0 },         // 48 or more from every note: none
        { 45.4f - 48.5f, 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto* nearest = frame.findNearestNote (c.x);
        if (c.pitch == 0)
        {
            EXPECT_EQ (nearest, nullptr) << c.x;
            continue;
        }
        ASSERT_NE (nearest, nullptr) << c.x;
        EXPECT_EQ (nearest->pitch, c.pitch) << c.x;
        EXPECT_EQ (nearest->channel, c.channel) << c.x;
    }
}

TEST (VorlanFrame, CollectReleasedNotesReportsGoneAndStruckAgainKeys)
{
    VorlanFrame frame;
    addAged (frame, 1, 40, 100.0f, 1); // struck again in this frame
    addAged (frame, 1, 43, 100.0f, 5); // still sounding
    addAged (frame, 3, 50, 100.0f, 1); // new, was not there before

    // Key 40 is struck again at age 1, 43 still sounds, and (2, 45) is gone.
    const VorlanFrame::NoteKeyList previous { { 1, 40 }, { 1, 43 }, { 2, 45 }, { 2, 43 } };
    VorlanFrame::NoteKeyList out { { 9, 99 } };
    // Appends to out; the new note (3, 50) is not reported, having no earlier key.
    frame.collectReleasedNotes (previous, out);

    // (2, 43): key 43 is held, but on channel 1; out keeps what it held before.
    EXPECT_EQ (out, (VorlanFrame::NoteKeyList { { 9, 99 }, { 1, 40 }, { 2, 45 }, { 2, 43 } }));
}

TEST (VorlanFrame, ListNotesReplacesTheList)
{
    VorlanFrame frame;
    addAged (frame, 1, 40, 100.0f, 1);
    addAged (frame, 4, 33, 100.0f, 8);

    VorlanFrame::NoteKeyList list { { 9, 99 } };
    // The earlier entry is dropped and the keys follow frame order.
    frame.listNotes (list);
    EXPECT_EQ (list, (VorlanFrame::NoteKeyList { { 1, 40 }, { 4, 33 } }));
}

TEST (VorlanFrame, NoteKeyListRefusesBeyondItsCapacity)
{
    VorlanFrame::NoteKeyList list;
    for (int i = 0; i < VorlanFrame::NoteKeyList::capacity(); ++i)
        ASSERT_TRUE (list.add (1, i));
    EXPECT_FALSE (list.add (1, 100));
    EXPECT_EQ (list.size(), VorlanFrame::NoteKeyList::capacity());
    // The last key accepted is 63, so the capacity is 64; the refused add leaves the list as it
    // was.
    EXPECT_EQ (list[list.size() - 1], (Key { 1, 63 }));
}

TEST (VorlanFrame, AgeNotesAddsOneToEveryNote)
{
    VorlanFrame frame;
    addAged (frame, 1, 40, 100.0f, 0);
    addAged (frame, 1, 41, 100.0f, 7);
    // Age 0 goes to 1 and age 7 to 8.
    frame.ageNotes();
    EXPECT_EQ (frame.notes[0].frames, 1);
    EXPECT_EQ (frame.notes[1].frames, 8);
}
} // namespace corvane
