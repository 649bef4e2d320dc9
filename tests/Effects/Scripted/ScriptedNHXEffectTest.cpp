/*
 * Checks ScriptedNHXEffect, which gives each note in the frame a voice, using a compiled module or
 * a ProbeModule that counts the mode of each processVoice call. The tests check that an unchanging
 * module gives back the input, that a restruck note keeps its voice and level, and which modes
 * mark a note's first sample and its release. They check the 80 dB release over the release time
 * and the voice's removal, the 32-voice limit, a module with only Prepare and ProcessTransient,
 * and that notes coming and going allocate nothing.
 */
#include "Effects/Scripted/ScriptedEffects.h"
#include "Effects/Scripted/ScriptedFixtures.h"
#include "Effects/Scripted/ScriptedNHXEffect.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace corvane::test
{
namespace
{
// Wraps a ScriptedNHXEffect built around a ProbeModule, initialised and then prepared at rate with
// 256-sample blocks; the effect owns the module, and a raw pointer is kept to read its counts.
struct ProbeEffect
{
    explicit ProbeEffect (double rate = 44100.0, int releaseMs = 100)
    {
        auto m = std::make_unique<ProbeModule>();
        m->releaseMs = releaseMs;
        // The pointer is taken before the move, which empties m.
        module = m.get();
        effect = new ScriptedNHXEffect (20, "probe", std::move (m), {});
        effect->initialise();
        effect->prepare ((int) rate, 256);
    }

    // Looks up the voice the effect gave pitch in its own voice frame, or returns null when there
    // is none.
    ScriptedVoiceRenderer* voiceOf (int pitch)
    {
        for (const auto& note : effect->getVoiceFrame().notes)
            if (note.pitch == pitch)
                return dynamic_cast<ScriptedVoiceRenderer*> (note.voice.get());
        return nullptr;
    }

    ProbeModule* module = nullptr;
    juce::ReferenceCountedObjectPtr<ScriptedNHXEffect> effect;
};
} // namespace

TEST (ScriptedNHXEffect, AModuleThatChangesNothingGivesBackTheInput)
{
    auto identity = createScriptedEffect (20, juce::File (CORVANE_TEST_MODULES).getChildFile ("identity.so"));
    ASSERT_NE (identity, nullptr);
    identity->prepare (48000, 256);
    VorlanFrame frame;
    addNote (frame, 45);
    addNote (frame, 52);
    auto audio = sine (110.0, 48000.0, 8192);
    const auto input = audio;
    processInBlocks (*identity, audio, frame);
    frame.clearNotes(); // released voices too
    auto tail = sine (110.0, 48000.0, 4096);
    const auto tailInput = tail;
    processInBlocks (*identity, tail, frame);
    for (int i = 0; i < 8192; ++i)
    {
        ASSERT_NEAR (audio.getSample (0, i), input.getSample (0, i), 1e-5f) << i;
        // The right channel must equal the left exactly, not just come close.
        ASSERT_EQ (audio.getSample (1, i), audio.getSample (0, i));
    }
    // After the notes are cleared, the released voices still pass the tail unchanged.
    for (int i = 0; i < 4096; ++i)
        ASSERT_NEAR (tail.getSample (0, i), tailInput.getSample (0, i), 1e-5f) << i;
}

TEST (ScriptedNHXEffect, ANoteStruckAgainKeepsItsVoiceAndLevel)
{
    ProbeEffect p;
    VorlanFrame frame;
    addNote (frame, 40);
    auto audio = sine (82.4, 44100.0, 2048);
    processInBlocks (*p.effect, audio, frame);
    auto* voice = p.voiceOf (40);
    ASSERT_NE (voice, nullptr);

    frame.clearNotes();
    auto released = sine (82.4, 44100.0, 512);
    processInBlocks (*p.effect, released, frame);
    ASSERT_TRUE (voice->isReleased());
    // The voice is released, so its level has fallen below 1 by the time the note returns.
    const double levelAtRestrike = voice->getLevel();
    EXPECT_LT (levelAtRestrike, 1.0);

    addNote (frame, 40);
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    p.effect->process (block, frame);
    EXPECT_EQ (p.effect->getVoiceFrame().notes.size(), 1u);
    EXPECT_EQ (p.voiceOf (40), voice);
    EXPECT_FALSE (voice->isReleased());
    // The attack ramps linearly from the current level: 7 ms at 44.1 samples per ms is 308.7
    // samples to full, so 64 samples add about 0.207.
    EXPECT_NEAR (voice->getLevel(), levelAtRestrike + 64.0 / (7.0 * 44.1), 1e-9); // rises on from where it was
}

TEST (ScriptedNHXEffect, ModesMarkTheFirstSampleAndTheRelease)
{
    ProbeEffect p;
    VorlanFrame frame;
    addNote (frame, 50);
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    p.effect->process (block, frame);
    // A new note's first sample is called in mode 1, and the other 255 samples of the block in
    // mode 2.
    EXPECT_EQ (p.module->modeCounts[1], 1);
    EXPECT_EQ (p.module->modeCounts[2], 255);
    // With frames at 2 the note is no longer new, so mode 1 is not counted again.
    frame.notes.back().frames = 2;
    p.effect->process (block, frame);
    EXPECT_EQ (p.module->modeCounts[1], 1);
    frame.clearNotes();
    p.effect->process (block, frame);
    // Once the note is gone, every sample of the block is called in mode 3.
    EXPECT_EQ (p.module->modeCounts[3], 256);
}

TEST (ScriptedNHXEffect, AReleasedVoiceFallsEightyDecibelsOverTheReleaseTimeAndFinishes)
{
    // 100 ms of release at 44.1 kHz is 4410 samples, exactly ten blocks of 441.
    ProbeEffect p (44100.0, 100);
    VorlanFrame frame;
    addNote (frame, 50);
    juce::AudioBuffer<float> block (2, 441);
    block.clear();
    for (int i = 0; i < 10; ++i)
        p.effect->process (block, frame); // well past the 7 ms attack
    auto* voice = p.voiceOf (50);
    ASSERT_NE (voice, nullptr);
    const double before = voice->getLevel();
    frame.clearNotes();
    for (int i = 0; i < 10; ++i)
        p.effect->process (block, frame); // 4410 samples
    // A ratio of 1/10001 is about -80 dB, since 20·log10(10001) ≈ 80.
    EXPECT_NEAR (voice->getLevel() / before, 1.0 / 10001.0, 1e-7);
    EXPECT_FALSE (voice->isFinished());
    // Up to 40 more blocks run, stopping as soon as the voice frame is empty.
    for (int i = 0; i < 40 && ! p.effect->getVoiceFrame().notes.empty(); ++i)
        p.effect->process (block, frame);
    EXPECT_EQ (voice->getLevel(), 0.0);
    EXPECT_TRUE (p.effect->getVoiceFrame().notes.empty()); // finished voices leave the frame
}

TEST (ScriptedNHXEffect, AThirtyThirdNoteGetsNoVoiceAndHighNotesStayFinite)
{
    ProbeEffect p (48000.0);
    VorlanFrame frame;
    // Pitches 40 to 71 are 32 notes, and all of them get voices.
    for (int pitch = 40; pitch < 72; ++pitch)
        addNote (frame, pitch);
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    p.effect->process (block, frame);
    EXPECT_EQ (p.effect->getVoiceFrame().notes.size(), 32u);

    // The removed note's voice is still releasing, so the voice pool stays full.
    frame.notes.erase (frame.notes.begin()); // room in the block's frame, none in the voices
    // Frames at 2 keep the remaining notes from counting as new strikes.
    for (auto& note : frame.notes)
        note.frames = 2;
    addNote (frame, 120);
    p.effect->process (block, frame);
    EXPECT_EQ (p.voiceOf (120), nullptr);

    ProbeEffect high (48000.0);
    VorlanFrame top;
    addNote (top, 120);
    // Note 120's fundamental is near 8.4 kHz, so its upper harmonics fall above the 24 kHz half
    // rate.
    auto audio = sine (5000.0, 48000.0, 4096);
    processInBlocks (*high.effect, audio, top);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (audio.getSample (0, i))) << i;
}

TEST (ScriptedNHXEffect, RunsAModuleWithOnlyPrepareAndProcessTransient)
{
    auto effect = createScriptedEffect (20, juce::File (CORVANE_TEST_MODULES).getChildFile ("transient_only.so"));
    ASSERT_NE (effect, nullptr);
    effect->prepare (48000, 256);
    VorlanFrame frame;
    addNote (frame, 45);
    auto audio = sine (110.0, 48000.0, 2048);
    const auto input = audio;
    processInBlocks (*effect, audio, frame);
    // Without "ProcessVoice" the bands pass unchanged, so the voices give back what they took.
    for (int i = 0; i < 2048; ++i)
        ASSERT_NEAR (audio.getSample (0, i), input.getSample (0, i), 1e-5f);
}

TEST (ScriptedNHXEffect, NotesComingAndGoingAllocateNothing)
{
    ProbeEffect p (48000.0);
    VorlanFrame frame;
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    addNote (frame, 40);
    // The first process runs before counting, so the first voice is set up outside the counted
    // rounds.
    p.effect->process (block, frame);

    AllocationCounter counter;
    for (int round = 0; round < 64; ++round)
    {
        // New pitches are 40 + (round·7) % 40, which stays between 40 and 79, and the oldest note
        // is dropped when round % 4 is 1.
        if (round % 3 == 0)
            addNote (frame, 40 + (round * 7) % 40);
        if (round % 4 == 1 && ! frame.notes.empty())
            frame.notes.erase (frame.notes.begin());
        p.effect->process (block, frame);
        for (auto& note : frame.notes)
            ++note.frames;
    }
    EXPECT_EQ (counter.allocations(), 0u);
}
} // namespace corvane::test
