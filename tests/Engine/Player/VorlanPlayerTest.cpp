/*
 * Tests a VorlanPlayer taken from a fresh VorlanEngine by rendering constant signals, impulses and
 * timed MIDI through the render harness. Each test then checks the rendered audio, the outgoing
 * MIDI, the observer frames or the recorder blocks. The fixture builds the engine and takes player
 * 0, and it offers helpers that settle the gains with a silent render and install a stub
 * recogniser in recognition mode 20. Every TEST_F gets a new fixture, but renders within one test
 * run one after another on the same engine, so glides, fades and held notes carry over from one
 * call to the next.
 */
#include "Engine/ConstantSignal.h"
#include "Engine/EngineStubs.h"
#include "Engine/Processors/ModuleSlot.h"
#include "Engine/RenderHarness.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanPlayer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane
{
using namespace corvane::test;

namespace
{
// Builds a buffer that is zero except for 1.0 at sample `at` in every channel; callers keep `at`
// below `samples`, and all of them here pass 0.
juce::AudioBuffer<float> impulse (int channels, int samples, int at = 0)
{
    juce::AudioBuffer<float> b (channels, samples);
    // A JUCE AudioBuffer starts with undefined contents, so without this clear the impulse would
    // sit in noise and firstNonZero would find garbage.
    b.clear();
    for (int ch = 0; ch < channels; ++ch)
        b.setSample (ch, at, 1.0f);
    return b;
}

// Gives the index of the first sample that is not exactly 0.0f, or -1 for an all-zero or empty
// channel; the tests read an impulse's delay from it, so even a tiny residue counts as the start.
int firstNonZero (const juce::AudioBuffer<float>& b, int channel = 0)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
        if (b.getSample (channel, i) != 0.0f)
            return i;
    return -1;
}

class PlayerTest : public ::testing::Test
{
protected:
    // Builds a new engine for every test, so settings never leak between tests; if player 0 does
    // not exist, ASSERT_NE stops the test here.
    void SetUp() override
    {
        engine = new VorlanEngine (juce::File(), {});
        player = engine->getPlayer (0);
        ASSERT_NE (player, nullptr);
    }

    /** Unity gains, arrived at their targets before the signal starts. */
    void settleGains (float ampGain, float instrumentGain, float mix, int sampleRate = 48000)
    {
        player->setAmpGain (ampGain);
        player->setInstrumentGain (instrumentGain);
        player->setMasterMix (mix);
        player->setMasterGain (1.0f);
        // Renders `sampleRate` zeros, which is one second, so that the 10 Hz gain glides reach
        // their targets before the test's own signal. This also prepares the engine at that rate,
        // and the 192000 Hz check relies on that.
        render (*engine, constantSignal (1, sampleRate, 0.0f), {}, sampleRate, BlockPolicy::fixed (512));
    }

    void installRecogniser (juce::ReferenceCountedObjectPtr<StubRecogniser> r)
    {
        // The factory ignores its mode, polyphony, tuning and rate arguments and returns the same
        // stub each time, so the test can keep a pointer to it to set notes and count calls. The
        // factory must be in place before the mode is set, because a non-zero mode is what builds
        // a recogniser.
        player->setRecogniserFactory ([r] (int, int, const Tuning&, int) { return r; });
        player->setRecognitionMode (20);
    }

    // Holds a reference to the engine for the whole test; the player pointer below comes from it
    // and is not released separately.
    VorlanEngine::Ptr engine;
    VorlanPlayer* player = nullptr;
};
} // namespace

TEST_F (PlayerTest, EmptyLaneIsSilentAndTheAmpPathNeedsSlot7To9)
{
    const auto input = constantSignal (1, 4800, 0.5f);
    // Renders 4800 samples of 0.5 in 256-sample blocks and counts the lane as silent only if
    // channel 0's peak is exactly zero.
    auto silent = [&] { return render (*engine, input, {}, 48000, BlockPolicy::fixed (256)).audio.getMagnitude (0, 4800) == 0.0f; };

    EXPECT_TRUE (silent());
    // The cabinet stays installed through the loop, so each slot below is tried together with the
    // cabinet.
    player->getSlot (ampCabinetSlot).setProcessor (PerSampleEffect::gain (1.0f), 0);
    EXPECT_TRUE (silent()); // the cabinet alone does not open the amp path

    for (int slot : { stompEffectSlot, ampSlot, ampEffectSlot })
    {
        SCOPED_TRACE (slot);
        player->getSlot (slot).setProcessor (PerSampleEffect::gain (1.0f), 0);
        EXPECT_FALSE (silent());
        player->getSlot (slot).clear();
        // Clearing a slot fades it out over the next block, which is not silent, so this render is
        // thrown away before the silence check.
        render (*engine, input, {}, 48000, BlockPolicy::fixed (256)); // the fade-out block
        EXPECT_TRUE (silent());
    }
}

TEST_F (PlayerTest, DryDelayFollowsMasterSyncOnlyWithAnInstrument)
{
    player->getSlot (ampSlot).setProcessor (PerSampleEffect::gain (1.0f), 0);
    // Mix 0 leaves only the amp path in the output, as the mix test's first case shows.
    settleGains (1.0f, 1.0f, 0.0f);

    const auto input = impulse (1, 4096, 0);
    // With no instrument, the impulse leaves at sample 0, so the dry path has no delay.
    EXPECT_EQ (firstNonZero (render (*engine, input, {}, 48000, BlockPolicy::fixed (256), 2, false).audio), 0);

    player->getSlot (instrumentSlot).setProcessor (new StubSynth (0, 0.0f, 0.0f), 0);
    // One silent render lets the instrument's fade-in pass before any delay is measured.
    render (*engine, constantSignal (1, 4096, 0.0f), {}, 48000, BlockPolicy::fixed (256), 2, false); // past the fade
    EXPECT_EQ (player->getMasterSync(), 20.0f);
    // The master sync of 20 is taken as milliseconds: 20 ms × 48 samples/ms = 960 samples of
    // delay.
    EXPECT_EQ (firstNonZero (render (*engine, input, {}, 48000, BlockPolicy::fixed (256), 2, false).audio), 960);

    player->setMasterSync (5.0f);
    // 5 ms at 44100 Hz is 220.5 samples; the delay rounds that half up to 221. The rate change and
    // the 100-sample blocks happen within this same render call.
    EXPECT_EQ (firstNonZero (render (*engine, input, {}, 44100, BlockPolicy::fixed (100)).audio), 221); // 220.5 rounds up
}

TEST_F (PlayerTest, MasterSyncIsLimitedAndNotANumberRefused)
{
    struct Case
    {
        float in, stored;
        bool accepted;
    };
    // The cases run in order and the NaN case expects 20 because that is what the infinity case
    // left behind. The range is 0 to 20, out-of-range finite values and infinity are clamped and
    // accepted, and only NaN is refused.
    const Case cases[] = { { 10.0f, 10.0f, true }, { 25.0f, 20.0f, true }, { -3.0f, 0.0f, true },
                           { std::numeric_limits<float>::infinity(), 20.0f, true },
                           { std::numeric_limits<float>::quiet_NaN(), 20.0f, false } };
    for (const auto& c : cases)
    {
        // The return value reports whether the value was accepted, not whether it was clamped.
        EXPECT_EQ (player->setMasterSync (c.in), c.accepted) << c.in;
        EXPECT_EQ (player->getMasterSync(), c.stored) << c.in;
    }

    // Even the largest delay stays inside the ring at the highest rate.
    player->getSlot (ampSlot).setProcessor (PerSampleEffect::gain (1.0f), 0);
    player->getSlot (instrumentSlot).setProcessor (new StubSynth (0, 0.0f, 0.0f), 0);
    // Settling at 192000 Hz prepares the engine at the highest rate before the impulse is
    // rendered.
    settleGains (1.0f, 1.0f, 0.0f, 192000);
    const auto out = render (*engine, impulse (1, 8192, 0), {}, 192000, BlockPolicy::fixed (512), 2, false).audio;
    // The sync is still 20 because the NaN case was refused: 20 ms × 192 samples/ms = 3840.
    EXPECT_EQ (firstNonZero (out), 3840);
}

TEST_F (PlayerTest, GainsGlideFromZeroWithEqualChannels)
{
    player->getSlot (ampSlot).setProcessor (PerSampleEffect::gain (1.0f), 0);
    // There is no settleGains here, so the gains start from zero at their defaults and glide
    // during this one-second render.
    const auto out = render (*engine, constantSignal (1, 48000, 1.0f), {}, 48000, BlockPolicy::fixed (256)).audio;

    // Amp gain 0.5, mix 0.5 (amp share 0.5), master 1: the output settles at 0.25.
    EXPECT_LT (std::abs (out.getSample (0, 0)), 1e-5f);
    EXPECT_NEAR (out.getSample (0, 47999), 0.25f, 1e-3f);
    float previous = 0.0f;
    // Both channels must match exactly, and with a constant input the rising glide must never step
    // down by more than 1e-6.
    for (int i = 0; i < 48000; ++i)
    {
        ASSERT_EQ (out.getSample (0, i), out.getSample (1, i)) << i;
        ASSERT_GE (out.getSample (0, i), previous - 1e-6f) << i;
        previous = out.getSample (0, i);
    }
    // Glides of 10 Hz: halfway well within the first 100 ms, not at once.
    EXPECT_GT (out.getSample (0, 4800), 0.1f);
    // At sample 48, which is 1 ms in, the output must still be below 0.05, so the gains did not
    // jump straight to their targets.
    EXPECT_LT (out.getSample (0, 48), 0.05f);
}

TEST_F (PlayerTest, MasterMixAndInstrumentInputModes)
{
    // Amp path: input 0.5 through a gain of 2 = 1.0. Instrument: input * 3 + 0.25.
    struct Case
    {
        int mode;
        float mix;
        float expected;
    };
    // In mode 0 the mix crossfades linearly: at 0.5 the output is 0.5 × 1.0 + 0.5 × 0.25 = 0.625.
    // In mode 1 the instrument sees the raw 0.5 input. In mode 2 it takes the amp path's 1.0,
    // giving 1.0 × 3 + 0.25 = 3.25 whatever the mix.
    const Case cases[] = {
        { 0, 0.0f, 1.0f },                 // amp path alone
        { 0, 1.0f, 0.25f },                // instrument alone (silent input + dc)
        { 0, 0.5f, 0.625f },
        { 1, 1.0f, 1.75f },                // raw input: 0.5 * 3 + 0.25
        { 2, 0.0f, 3.25f },                // the amp path into the instrument, no mix
        { 2, 1.0f, 3.25f },
        { 2, 0.5f, 3.25f },
    };
    player->getSlot (ampSlot).setProcessor (PerSampleEffect::gain (2.0f), 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " mix " << c.mix);
        // A new StubSynth replaces the previous one in each case; settleGains then renders a
        // silent second so the swap and the glides finish before the last sample is read.
        player->getSlot (instrumentSlot).setProcessor (new StubSynth (c.mode, 3.0f, 0.25f), 0);
        settleGains (1.0f, 1.0f, c.mix);
        const auto out = render (*engine, constantSignal (1, 48000, 0.5f), {}, 48000, BlockPolicy::fixed (256), 2, false).audio;
        // Only the final sample of the second is compared, long after any glide has ended.
        EXPECT_NEAR (out.getSample (0, 47999), c.expected, 1e-4f);
        EXPECT_NEAR (out.getSample (1, 47999), c.expected, 1e-4f);
    }
}

TEST_F (PlayerTest, ToolSlotNeverChangesTheOutputAndSeesTheFinalSignal)
{
    player->getSlot (ampSlot).setProcessor (PerSampleEffect::gain (1.0f), 0);
    settleGains (1.0f, 1.0f, 0.0f);
    // With unity gains and mix 0, the output is the amp path: 0.5 through a gain of 1.
    const auto before = render (*engine, constantSignal (1, 2048, 0.5f), {}, 48000, BlockPolicy::fixed (256), 2, false).audio;

    float seen = 0.0f;
    // The tool returns 100 for every sample and records the last input it saw; `seen` is captured
    // by reference and outlives the render.
    player->getSlot (toolSlot).setProcessor (new PerSampleEffect ([&seen] (int, float x, float&) { seen = x; return 100.0f; }), 0);
    const auto after = render (*engine, constantSignal (1, 2048, 0.5f), {}, 48000, BlockPolicy::fixed (256), 2, false).audio;
    // The output is unchanged even though the tool's return value is far from its input, and the
    // tool saw 0.5, the final signal.
    EXPECT_EQ (after.getSample (0, 2047), before.getSample (0, 2047));
    EXPECT_NEAR (seen, 0.5f, 1e-4f);
}

TEST_F (PlayerTest, AudioRunsOnlyWithTwoOutputsAndAPlausibleRate)
{
    // The amp slot makes a non-zero output, so any audio that runs at all shows up in the
    // magnitude.
    player->getSlot (ampSlot).setProcessor (PerSampleEffect::constant (0.5f), 0);
    struct Case
    {
        int rate, outputs;
        bool audible;
    };
    // These cases mark the edges: only exactly 2 outputs gives sound, and rates from 1 to 192999
    // give sound while 0 and 193000 stay silent.
    const Case cases[] = { { 48000, 2, true }, { 48000, 1, false }, { 48000, 4, false }, { 0, 2, false },
                           { 1, 2, true }, { 192999, 2, true }, { 193000, 2, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.outputs << " outputs");
        const auto out = render (*engine, constantSignal (1, 2048, 0.5f), {}, c.rate, BlockPolicy::fixed (256), c.outputs).audio;
        float magnitude = 0.0f;
        // The peak is taken over every output channel, so the 1-output and 4-output cases are
        // checked for silence in all of their channels.
        for (int ch = 0; ch < c.outputs; ++ch)
            magnitude = std::max (magnitude, out.getMagnitude (ch, 0, 2048));
        EXPECT_EQ (magnitude > 0.0f, c.audible);
    }
}

TEST_F (PlayerTest, LongBlocksSkipRecognitionAndAudioButNotMidi)
{
    juce::ReferenceCountedObjectPtr<StubRecogniser> recogniser (new StubRecogniser());
    installRecogniser (recogniser);
    player->getSlot (ampSlot).setProcessor (PerSampleEffect::constant (0.5f), 0);

    const auto note = juce::MidiMessage::noteOn (2, 50, (juce::uint8) 90);
    // A single 2048-sample block: recognition and audio are both skipped, but the incoming note-on
    // on channel 2 still leaves.
    auto result = render (*engine, constantSignal (1, 2048, 0.5f), { { 0, note } }, 48000, BlockPolicy::fixed (2048));
    EXPECT_EQ (recogniser->calls, 0);
    EXPECT_EQ (result.audio.getMagnitude (0, 2048), 0.0f);
    bool noteOnSent = false;
    // The note-on is accepted anywhere in the output rather than at a fixed index.
    for (const auto& e : result.midi)
        noteOnSent = noteOnSent || (e.message.isNoteOn() && e.message.getNoteNumber() == 50);
    EXPECT_TRUE (noteOnSent);

    // A 2047-sample block is processed, and the recogniser sees the whole block in one call.
    render (*engine, constantSignal (1, 2047, 0.5f), {}, 48000, BlockPolicy::fixed (2047));
    EXPECT_EQ (recogniser->calls, 1);
    EXPECT_EQ (recogniser->lastCount, 2047);
}

TEST_F (PlayerTest, RecognisedNoteLeavesAsMidiInTheSameBlock)
{
    player->setVelocityGain (1.0f); // the velocity stage then passes velocities unchanged
    struct Case
    {
        float amplitude;
        int velocity;
    };
    // Amplitudes become velocities by rounding to the nearest value and limiting to 1..127: 0.2
    // gives 1, 130 gives 127, 64.4 gives 64 and 64.5 gives 65.
    for (const auto& c : { Case { 0.2f, 1 }, Case { 130.0f, 127 }, Case { 64.4f, 64 }, Case { 64.5f, 65 } })
    {
        SCOPED_TRACE (c.amplitude);
        juce::ReferenceCountedObjectPtr<StubRecogniser> recogniser (new StubRecogniser());
        // The fourth field is a frame count; 1 means the note is reported as new, as the
        // struck-again test shows.
        recogniser->notes = { { 1, 40, c.amplitude, 1 } };
        installRecogniser (recogniser);

        const auto result = render (*engine, constantSignal (1, 256, 0.1f), {}, 48000, BlockPolicy::fixed (256));
        // Exactly two messages leave in the same block: a centred pitch wheel (8192) first, then
        // the note-on.
        ASSERT_EQ (result.midi.size(), 2u);
        EXPECT_TRUE (result.midi[0].message.isPitchWheel());
        EXPECT_EQ (result.midi[0].message.getPitchWheelValue(), 8192);
        EXPECT_TRUE (result.midi[1].message.isNoteOn());
        EXPECT_EQ (result.midi[1].message.getNoteNumber(), 40);
        EXPECT_EQ (result.midi[1].message.getVelocity(), c.velocity);
        EXPECT_EQ (player->getNoteCount(), 1);

        // Released by the recogniser: a note-off in the block that reports it.
        recogniser->notes.clear();
        // With the note list empty, the note-off leaves in this same block and the held count
        // returns to 0, so the next case starts with nothing held.
        const auto released = render (*engine, constantSignal (1, 256, 0.1f), {}, 48000, BlockPolicy::fixed (256));
        ASSERT_EQ (released.midi.size(), 1u);
        EXPECT_TRUE (released.midi[0].message.isNoteOff());
        EXPECT_EQ (player->getNoteCount(), 0);
    }
}

TEST_F (PlayerTest, NoteStruckAgainEndsAndStartsInTheSameBlock)
{
    player->setVelocityGain (1.0f);
    juce::ReferenceCountedObjectPtr<StubRecogniser> recogniser (new StubRecogniser());
    installRecogniser (recogniser);
    engine->prepareToPlay (48000, 256);

    // Each call reports note 40 with the given frame count and amplitude for one 256-sample block
    // and returns only the outgoing MIDI.
    auto blockMidi = [&] (int frames, float amplitude) {
        recogniser->notes = { { 1, 40, amplitude, frames } };
        return render (*engine, constantSignal (1, 256, 0.1f), {}, 48000, BlockPolicy::fixed (256), 2, false).midi;
    };
    EXPECT_EQ (blockMidi (1, 60.0f).size(), 2u); // centre + note-on
    EXPECT_TRUE (blockMidi (2, 60.0f).empty());  // still sounding
    // Frame count 1 on a note that is already held is treated as a new strike: the old note ends,
    // the pitch is centred and a note-on follows, all in one block.
    const auto again = blockMidi (1, 90.0f);      // reported new while listed
    ASSERT_EQ (again.size(), 3u);
    EXPECT_TRUE (again[0].message.isNoteOff());
    EXPECT_TRUE (again[1].message.isPitchWheel());
    EXPECT_TRUE (again[2].message.isNoteOn());
    // The velocity gain is 1, so amplitude 90 comes out as velocity 90.
    EXPECT_EQ (again[2].message.getVelocity(), 90);
}

TEST_F (PlayerTest, RecognisedNotesLeaveMidiInputNotesOfOtherChannelsAlone)
{
    RecordingObserver observer (*engine);
    player->setVelocityGain (1.0f);
    juce::ReferenceCountedObjectPtr<StubRecogniser> recogniser (new StubRecogniser());
    // The first render reports no recognition frame, so only the MIDI input note on channel 5
    // enters.
    recogniser->reportFrames = false;
    installRecogniser (recogniser);

    render (*engine, constantSignal (1, 256, 0.1f), { { 0, juce::MidiMessage::noteOn (5, 40, (juce::uint8) 100) } }, 48000,
            BlockPolicy::fixed (256));
    recogniser->reportFrames = true;
    recogniser->notes = { { 1, 40, 30.0f, 1 } };
    // A new recognised note on channel 1 with amplitude 30; the next render reports it again as
    // ongoing with amplitude 50.
    render (*engine, constantSignal (1, 256, 0.1f), {}, 48000, BlockPolicy::fixed (256), 2, false);
    recogniser->notes = { { 1, 40, 50.0f, 2 } };
    render (*engine, constantSignal (1, 256, 0.1f), {}, 48000, BlockPolicy::fixed (256), 2, false);

    engine->dispatchToObservers();
    // After three blocks one frame is dispatched, holding the MIDI note and the recognised note as
    // [channel, pitch, velocity, age] entries.
    ASSERT_EQ (observer.frames.size(), 1u);
    const auto& notes = observer.frames[0];
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0], (std::array<int, 4> { 5, 40, 100, 3 })); // untouched, aged
    EXPECT_EQ (notes[1][0], 1);
    // The velocity is 50 from the later report, not the 30 from the first one.
    EXPECT_EQ (notes[1][2], 50); // follows the recogniser's values
}

TEST_F (PlayerTest, TryCopyNoteListCopiesTheRecognitionFrame)
{
    juce::ReferenceCountedObjectPtr<StubRecogniser> recogniser (new StubRecogniser());
    recogniser->notes = { { 1, 43, 70.0f, 1 }, { 1, 47, 70.0f, 1 } };
    installRecogniser (recogniser);
    render (*engine, constantSignal (1, 256, 0.1f), {}, 48000, BlockPolicy::fixed (256));
    VorlanFrame copy;
    // Returns 1 when a frame was copied, and the notes keep the order the recogniser gave them.
    EXPECT_EQ (player->tryCopyNoteList (copy), 1);
    ASSERT_EQ (copy.notes.size(), 2u);
    EXPECT_EQ (copy.notes[1].pitch, 47);
    EXPECT_FLOAT_EQ (player->getRecognitionLevel(), 0.25f);
}

TEST_F (PlayerTest, RecognitionModeAndItsSettings)
{
    struct Made
    {
        int mode, polyphony, sampleRate;
        Tuning tuning;
        juce::ReferenceCountedObjectPtr<StubRecogniser> recogniser;
    };
    std::vector<Made> made;
    // Each build is recorded with its arguments, and `made` keeps a reference to each stub so that
    // it outlives the player's pointer to it.
    player->setRecogniserFactory ([&made] (int mode, int polyphony, const Tuning& tuning, int rate) {
        made.push_back ({ mode, polyphony, rate, tuning, new StubRecogniser() });
        return RecognitionProcessor::Ptr (made.back().recogniser.get());
    });
    // These settings are made before any recogniser exists; the checks below show they are applied
    // when one is built.
    player->setNoiseGate (0.3f);
    player->setPitchBends (1, 7);
    player->setPolyphony (6);

    EXPECT_TRUE (made.empty()); // mode 0: nothing is built
    player->setRecognitionMode (20);
    ASSERT_EQ (made.size(), 1u);
    // Mode 20 replaces the player's tuning with this fixed table and forces polyphony to 1, even
    // though 6 was requested.
    const std::array<std::uint8_t, 10> bass { 4, 28, 33, 38, 43, 47, 52, 57, 0, 0 };
    EXPECT_EQ (player->getTuning().getBytes(), bass);
    EXPECT_EQ (made[0].tuning.getBytes(), bass);
    EXPECT_EQ (player->getPolyphony(), 1);
    EXPECT_EQ (made[0].polyphony, 1);
    EXPECT_EQ (made[0].recogniser->sensitivity, 0.3f); // at once, before any control moves
    EXPECT_EQ (made[0].recogniser->getPitchBendMode(), 1);
    EXPECT_EQ (made[0].recogniser->getPitchBendRange(), 7);

    // A guitar tuning in mode 20: the bass tuning stays, the recogniser is rebuilt.
    EXPECT_TRUE (player->setTuning (Tuning (ProductKinds::guitar)));
    // The rejected guitar tuning still causes a rebuild, while the stored tuning keeps the table.
    ASSERT_EQ (made.size(), 2u);
    EXPECT_EQ (player->getTuning().getBytes(), bass);

    // A polyphony of 0 reads back as 1.
    player->setPolyphony (0);
    EXPECT_EQ (player->getPolyphony(), 1);

    // A rate change rebuilds for the new rate; the same rate does not.
    engine->prepareToPlay (96000, 256);
    // The change of rate adds two builds, and the latest one uses 96000.
    ASSERT_EQ (made.size(), 4u);
    EXPECT_EQ (made[3].sampleRate, 96000);
    engine->prepareToPlay (96000, 128);
    // The same rate with a new block size builds nothing.
    EXPECT_EQ (made.size(), 4u);

    player->setNoiseGate (0.05f);
    // A later noise gate change reaches the latest built recogniser.
    EXPECT_EQ (made.back().recogniser->sensitivity, 0.05f);

    // Mode 10 keeps the player's tuning; mode 0 builds nothing.
    player->setRecognitionMode (0);
    EXPECT_EQ (made.size(), 4u);
    // Mode 0 leaves no recogniser, so the level reads 0.
    EXPECT_EQ (player->getRecognitionLevel(), 0.0f);
    player->setRecognitionMode (10);
    EXPECT_EQ (made.back().mode, 10);
}

TEST_F (PlayerTest, TuningThatCannotBeStoredIsRefused)
{
    auto dropD = Tuning (ProductKinds::guitar);
    // Changing string 0's raw open note makes a tuning that cannot be stored, so setTuning returns
    // false and the player keeps its previous tuning.
    dropD.setRawOpenNote (0, 26);
    const auto before = player->getTuning();
    EXPECT_FALSE (player->setTuning (dropD));
    EXPECT_EQ (player->getTuning().getBytes(), before.getBytes());

    auto sevenString = Tuning (ProductKinds::guitar);
    // A seven-string guitar tuning is accepted and keeps its string count.
    sevenString.setStringCount (7);
    EXPECT_TRUE (player->setTuning (sevenString));
    EXPECT_EQ (player->getTuning().getStringCount(), 7);
}

TEST_F (PlayerTest, LegatoHoldTimes)
{
    struct Case
    {
        int set, stored;
    };
    // A set value of 1000 is stored as 30000, while 999, 100 and 0 are kept as they are.
    for (const auto& c : { Case { 1000, 30000 }, Case { 999, 999 }, Case { 100, 100 }, Case { 0, 0 } })
    {
        player->setLegato (c.set);
        EXPECT_EQ (player->getLegatoHoldMs(), c.stored) << c.set;
    }
}

TEST_F (PlayerTest, VelocityCurveForTheInterface)
{
    // Bass tuning: lowest string 28.
    player->setRecognitionMode (20);
    player->setVelocityGain (0.5f);
    // With curve 0 and tone 0.5, the gain alone scales the velocity: 80 × 0.5 = 40.
    EXPECT_FLOAT_EQ (player->mapVelocity (40, 80.0f), 40.0f); // tone 0.5, curve 0: halved

    player->setVelocityTone (1.0f);
    EXPECT_FLOAT_EQ (player->getVelocityToneFactor (28), 0.0f);
    EXPECT_FLOAT_EQ (player->getVelocityToneFactor (64), 1.0f);
    // With tone 1 these values fit (pitch − 28) / 36: 46 gives 18 / 36 = 0.5 and 10 gives −18 / 36
    // = −0.5.
    EXPECT_FLOAT_EQ (player->getVelocityToneFactor (46), 0.5f);
    EXPECT_FLOAT_EQ (player->getVelocityToneFactor (10), -0.5f); // below the lowest string: not limited
    // The negative factor for pitch 10 is limited inside mapVelocity, which gives 0.
    EXPECT_FLOAT_EQ (player->mapVelocity (10, 80.0f), 0.0f);      // limited in the curve
    player->setVelocityTone (0.0f);
    EXPECT_FLOAT_EQ (player->getVelocityToneFactor (28), 1.0f);
    EXPECT_FLOAT_EQ (player->getVelocityToneFactor (100), 0.0f);

    player->setVelocityTone (0.5f);
    player->setVelocityGain (1.0f);
    player->setVelocityCurve (-2.0f);
    // The expected values equal 100·(50/100)² = 25 for curve −2 and 100·(50/100)^½ ≈ 70.7107 for
    // curve 2.
    EXPECT_NEAR (player->mapVelocity (40, 50.0f), 25.0f, 1e-4f);
    player->setVelocityCurve (2.0f);
    EXPECT_NEAR (player->mapVelocity (40, 50.0f), 70.7107f, 1e-3f);
}

TEST_F (PlayerTest, CaptureMeasuresEvery4096SamplesMuted)
{
    // The one-pole effect gives an impulse a decaying tail, which is what the spectrum below is
    // measured on.
    player->getSlot (ampSlot).setProcessor (PerSampleEffect::onePole (0.5f), 0);
    settleGains (1.0f, 1.0f, 0.0f);
    for (int blockSize : { 256, 384, 441 })
    {
        SCOPED_TRACE (blockSize);
        // toggleCapture returns true both when starting and when stopping; before any measurement
        // has finished, copyCaptureSpectrum returns false.
        EXPECT_TRUE (player->toggleCapture());
        EXPECT_TRUE (player->isCapturing());
        std::vector<float> spectrum (FrequencyCapture::numBins, 0.0f);
        EXPECT_FALSE (player->copyCaptureSpectrum (spectrum.data(), FrequencyCapture::numBins));

        // Block sizes 384 and 441 do not divide 4096, so the capture must count samples across
        // block boundaries; the output stays silent while capturing.
        const auto out = render (*engine, constantSignal (1, 4096 * 3, 0.3f), {}, 48000, BlockPolicy::fixed (blockSize), 2, false).audio;
        EXPECT_EQ (out.getMagnitude (0, 4096 * 3), 0.0f);
        EXPECT_EQ (out.getMagnitude (1, 4096 * 3), 0.0f);
        ASSERT_TRUE (player->copyCaptureSpectrum (spectrum.data(), FrequencyCapture::numBins));
        // The impulse through y = x + 0.5 y[n-1]: twice 1 / |1 - 0.5 e^-jw|.
        EXPECT_NEAR (spectrum[1], 4.0f, 1e-2f);
        // The expected 2 / 1.5 is the value where e^-jw = −1, that is 2 / |1 + 0.5|.
        EXPECT_NEAR (spectrum[2046], 2.0f / 1.5f, 1e-2f);

        EXPECT_TRUE (player->toggleCapture());
        EXPECT_FALSE (player->isCapturing());
        const auto normal = render (*engine, constantSignal (1, 1024, 0.3f), {}, 48000, BlockPolicy::fixed (blockSize), 2, false).audio;
        // Once capture is off, the constant 0.3 through y = x + 0.5 y[n-1] settles at 0.3 / (1 −
        // 0.5) = 0.6.
        EXPECT_NEAR (normal.getSample (0, 1023), 0.6f, 1e-3f);
    }
}

TEST_F (PlayerTest, RecorderGetsInputOrOutputAtRunningPositions)
{
    player->getSlot (ampSlot).setProcessor (PerSampleEffect::gain (2.0f), 0);
    settleGains (1.0f, 1.0f, 0.0f);

    for (bool takesInput : { true, false })
    {
        SCOPED_TRACE (takesInput);
        juce::ReferenceCountedObjectPtr<KeepingRecorder> recorder (new KeepingRecorder());
        recorder->takesInput = takesInput;
        player->setRecorderFactory ([recorder] { return Recorder::Ptr (recorder.get()); });
        // The input gain shapes what the recorder takes from the input: 0.4 × 0.5 = 0.2.
        player->setInputGain (0.5f);
        ASSERT_TRUE (player->startRecording (false));
        EXPECT_FALSE (player->startRecording (false)); // one at a time
        EXPECT_TRUE (player->isRecording());

        // Blocks alternate between 300 and 100 samples until the 1000 samples run out, which gives
        // five blocks.
        const auto out = render (*engine, constantSignal (2, 1000, 0.4f), {}, 48000, BlockPolicy::cycle ({ 300, 100 })).audio;
        ASSERT_EQ (recorder->blocks.size(), 5u); // 300 100 300 100 200
        int expectedStart = 0;
        for (const auto& b : recorder->blocks)
        {
            // A recorder that takes the input gets one channel of 0.2; otherwise it gets both
            // output channels, sample for sample.
            EXPECT_EQ (b.channels, takesInput ? 1 : 2);
            // Each block's start and end follow on from the previous block, so the positions run
            // continuously from 0.
            EXPECT_EQ (b.start, expectedStart);
            EXPECT_EQ (b.end, expectedStart + b.samples);
            for (int ch = 0; ch < b.channels; ++ch)
                for (int i = 0; i < b.samples; ++i)
                    ASSERT_FLOAT_EQ (b.data[(size_t) ch][(size_t) i], takesInput ? 0.2f : out.getSample (ch, b.start + i));
            expectedStart += b.samples;
        }
        EXPECT_EQ (player->getRecordingPosition(), 1000);

        // The observer is created before stopping, so it sees the track posted when recording
        // stops.
        RecordingObserver observer (*engine);
        const auto track = player->stopRecording();
        EXPECT_EQ (track, recorder->track);
        EXPECT_FALSE (player->isRecording());
        // A second stop returns nullptr and must not post or finish the recorder again.
        EXPECT_EQ (player->stopRecording(), nullptr);
        engine->dispatchToObservers();
        ASSERT_EQ (observer.posted.size(), 1u);
        EXPECT_EQ (observer.posted[0].get(), track.get());
        EXPECT_EQ (recorder->finishes, 1);
    }
    EXPECT_FALSE (player->startRecording (true));
}

TEST_F (PlayerTest, RecorderIsNotUpdatedAfterItFinished)
{
    juce::ReferenceCountedObjectPtr<KeepingRecorder> recorder (new KeepingRecorder());
    player->setRecorderFactory ([recorder] { return Recorder::Ptr (recorder.get()); });
    ASSERT_TRUE (player->startRecording (false));
    engine->dispatchToObservers();
    // One dispatch while recording updates the recorder once; after the stop, further dispatches
    // leave it alone.
    EXPECT_EQ (recorder->updates, 1);
    player->stopRecording();
    engine->dispatchToObservers();
    EXPECT_EQ (recorder->updates, 1);
    player->setRecorderFactory (nullptr);
    // With no factory, startRecording returns false.
    EXPECT_FALSE (player->startRecording (false));
}

TEST_F (PlayerTest, AllNotesOffEndsEveryHeldNote)
{
    for (bool legato : { false, true })
    {
        SCOPED_TRACE (legato);
        player->setLegato (legato ? 1000 : 0);
        // The held notes include the edge channels 1 and 16 and the edge notes 0 and 127.
        const std::vector<TimedMidi> held { { 0, juce::MidiMessage::noteOn (5, 40, (juce::uint8) 100) },
                                            { 0, juce::MidiMessage::noteOn (1, 0, (juce::uint8) 100) },
                                            { 0, juce::MidiMessage::noteOn (16, 127, (juce::uint8) 100) } };
        render (*engine, constantSignal (1, 256, 0.0f), held, 48000, BlockPolicy::fixed (256));
        engine->allNotesOff();
        const auto result = render (*engine, constantSignal (1, 256, 0.0f), {}, 48000, BlockPolicy::fixed (256), 2, false);

        std::vector<std::pair<int, int>> offs;
        for (const auto& e : result.midi)
            if (e.message.isNoteOff())
                offs.push_back ({ e.message.getChannel(), e.message.getNoteNumber() });
        // allNotesOff produces one note-off per held note, in the order the notes arrived, in the
        // next rendered block, whether legato is on or off.
        EXPECT_EQ (offs, (std::vector<std::pair<int, int>> { { 5, 40 }, { 1, 0 }, { 16, 127 } }));

        // Nothing sounds afterwards: no further note-offs, no note comes back.
        const auto after = render (*engine, constantSignal (1, 2560, 0.0f), {}, 48000, BlockPolicy::fixed (256), 2, false);
        // Ten further blocks must send no MIDI at all.
        EXPECT_TRUE (after.midi.empty());
    }
}

TEST_F (PlayerTest, MidiLeavesAtTheStartOfItsBlock)
{
    const std::vector<TimedMidi> in { { 100, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 64) },
                                      { 300, juce::MidiMessage::noteOff (1, 60) } };
    // Events at samples 100 and 300 fall inside the blocks that start at 0 and 256, and they leave
    // at those block starts.
    const auto result = render (*engine, constantSignal (1, 512, 0.0f), in, 48000, BlockPolicy::fixed (256));
    const std::vector<TimedMidi> expected { { 0, juce::MidiMessage::pitchWheel (1, 8192) },
                                            { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 32) }, // velocity stage halves
                                            { 256, juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0) } };
    EXPECT_TRUE (sameMidi (result.midi, expected));
}

} // namespace corvane
