/*
 * Checks the pad synthesiser: its parameters and saved state, its registry name, the filter sweep,
 * pitch, level, release, the voice limit, allocation-free blocks and the warm-up. PadPlayer wraps
 * a synth with the shared pad bank already installed, adds notes to a VorlanFrame rather than
 * sending MIDI, and renders 256-sample blocks, ageing the frame's notes after each one.
 * ladderCutoff reads node 3 of the voice playing a pitch, held or releasing. The warm-up tests
 * instead build a bare synth and wait for isWarm, either by calling timerCallback or by running
 * the message loop.
 */
#include "Instruments/Nimbrel2Synth.h"

#include "Engine/Processors/BuiltInModuleRegistry.h"
#include "Instruments/InstrumentModules.h"

#include "Engine/Voices/VorlanFilter.h"
#include "Instruments/PadBankTesting.h"
#include "Instruments/SynthTesting.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace corvane
{
namespace
{
    using namespace corvane::test;

    /** A pad module with the shared bank already installed, played through
        frames block by block. */
    struct PadPlayer
    {
        explicit PadPlayer (int rate = 44100)
        {
            synth = new Nimbrel2Synth();
            // With the shared bank installed at index 0, notes sound without waiting for the
            // warm-up that the bare synth needs.
            synth->setSampleBank (0, sharedPadBank());
            setRate (rate);
        }

        void setRate (int rate)
        {
            sampleRate = rate;
            // The frame duration is in milliseconds per block: 256 samples at 44100 Hz is about
            // 5.805 ms.
            frame.frameDuration = 1000.0f * (float) blockSize / (float) rate;
        }

        /** Renders blocks; returns channel 0. */
        std::vector<float> play (int blocks)
        {
            std::vector<float> out;
            out.reserve ((size_t) (blocks * blockSize));

            for (int b = 0; b < blocks; ++b)
            {
                block();
                out.insert (out.end(), output.getReadPointer (0), output.getReadPointer (0) + blockSize);
            }

            return out;
        }

        void block()
        {
            EXPECT_TRUE (synth->processBlock (input, output, sampleRate, frame));
            frame.ageNotes();
        }

        float ladderCutoff (int pitch) const
        {
            // Searches the held notes first, then the released ones. Returns -1 when no note of
            // that pitch has a voice.
            for (const auto* notes : { &synth->getHeldFrame(), &synth->getReleasedNotes() })
                for (const auto& note : notes->notes)
                    if (note.pitch == pitch && note.voice != nullptr)
                        return note.voice->getNode (3)->getCutoff();
            return -1.0f;
        }

        static constexpr int blockSize = 256;
        juce::ReferenceCountedObjectPtr<Nimbrel2Synth> synth;
        VorlanFrame frame;
        int sampleRate = 44100;
        juce::AudioBuffer<float> input { 2, blockSize }, output { 2, blockSize };
    };

    struct PadFixture : ::testing::Test, PadPlayer
    {
    };

    /** Power-weighted mean frequency of the spectrum within +-2 % of around (Hz). */
    double bandCentre (const std::vector<float>& x, size_t from, size_t length, double around, double rate)
    {
        double weighted = 0.0, total = 0.0;
        // Steps by half the frequency resolution of the analysed length, from 2% below the given
        // frequency to 2% above it.
        for (double f = around * 0.98; f <= around * 1.02; f += rate / (double) length / 2.0)
        {
            const double power = std::pow (spectrumAt (x, from, length, f, rate), 2.0);
            weighted += power * f;
            total += power;
        }
        return weighted / total;
    }
} // namespace

TEST (Nimbrel2Synth, ParametersAndState)
{
    juce::ReferenceCountedObjectPtr<Nimbrel2Synth> synth = new Nimbrel2Synth();
    EXPECT_EQ (synth->getName(), "Nimbrel");
    EXPECT_EQ (synth->getDescriptiveName(), "Vennor");
    EXPECT_EQ (synth->getNumParameters(), 6);
    EXPECT_EQ (synth->getParameterName (3), "Sweep Speed");
    EXPECT_EQ (synth->getParameterName (6), "");
    EXPECT_FLOAT_EQ (synth->getParameter (1), 0.7f);

    synth->setParameter (0, 0.8f);
    // Parameter 0 ignores writes and stays 0. The state is six floats, 24 bytes, with 0 in the
    // first slot.
    EXPECT_EQ (synth->getParameter (0), 0.0f);
    juce::MemoryBlock state;
    synth->getStateInformation (state);
    ASSERT_EQ (state.getSize(), 24u);
    EXPECT_EQ (((const float*) state.getData())[0], 0.0f);

    const float values[] = { 0.9f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f };
    synth->setStateInformation (values, sizeof (values));
    // Restoring state also leaves parameter 0 at 0 while taking the other five values.
    EXPECT_EQ (synth->getParameter (0), 0.0f);
    for (int i = 1; i <= 5; ++i)
        EXPECT_FLOAT_EQ (synth->getParameter (i), 0.1f * (float) i) << i;

    // Refused whole: other sizes and a NaN.
    std::vector<float> big (12, 0.9f);
    for (int size : { 0, 23, 25, 48 })
        synth->setStateInformation (big.data(), size);
    float broken[6];
    std::memcpy (broken, values, sizeof (broken));
    broken[3] = std::numeric_limits<float>::quiet_NaN();
    synth->setStateInformation (broken, sizeof (broken));
    for (int i = 1; i <= 5; ++i)
        EXPECT_FLOAT_EQ (synth->getParameter (i), 0.1f * (float) i) << i;

    std::vector<int> layout;
    synth->getParameterLayout (3, layout);
    // For index 3, the layout must come out as this exact list of indices and negative markers.
    EXPECT_EQ (layout, (std::vector<int> { 1, 2, -2, 3, -1, 4, -2, 5 }));

    BuiltInModuleRegistry registry;
    registerInstrumentModules (registry);
    ASSERT_FALSE (registry.getEntries().empty());
    EXPECT_EQ (registry.getEntries().front().name, "Nimbrel");
    EXPECT_TRUE (registry.contains ("Nimbrel"));
    // The first registered entry is "Nimbrel", and the lookup is case-sensitive.
    EXPECT_FALSE (registry.contains ("nimbrel"));
}

TEST_F (PadFixture, SweepsBetween46And94TimesTheFrequency)
{
    frame.addNote (1, 57, 100.0f, false);
    float lowest = 1e9f, highest = 0.0f;

    // 1.5 sweeps a second: two seconds cover three.
    for (int b = 0; b < 2 * sampleRate / blockSize; ++b)
    {
        block();
        lowest = std::min (lowest, ladderCutoff (57));
        highest = std::max (highest, ladderCutoff (57));
    }

    // Note 57 is 220 Hz, so the cutoff must sweep from about 1012 Hz to about 2068 Hz.
    EXPECT_NEAR (lowest / 220.0f, 4.6f, 0.05f);
    EXPECT_NEAR (highest / 220.0f, 9.4f, 0.05f);
}

TEST_F (PadFixture, SweepSpeedZeroHoldsTheCentreAndTheTimeGrows)
{
    synth->setParameter (3, 0.0f);
    frame.addNote (1, 57, 100.0f, false);

    for (int b = 0; b < 400; ++b)
    {
        block();
        // At sweep speed 0, every block must hold the cutoff at 7 × 220 = 1540 Hz, midway between
        // 4.6 and 9.4 times the note frequency.
        ASSERT_FLOAT_EQ (ladderCutoff (57), 7.0f * 220.0f) << b;
    }

    // The sweep clock still advances: 400 blocks × 5.805 ms is about 2322 ms.
    EXPECT_NEAR (synth->getLfoTime(), 400.0 * 1000.0 * blockSize / sampleRate, 1.0);
}

TEST_F (PadFixture, NotesKeepTheirOwnSweepPhase)
{
    frame.addNote (1, 57, 100.0f, false);
    play (30);
    frame.addNote (1, 60, 100.0f, false);
    play (1);
    // A note started 30 blocks after another gets its own sweep start.
    EXPECT_NE (synth->getLfoStart (57), synth->getLfoStart (60));

    // A new note of a pitch still releasing restarts that pitch's sweep, and
    // the releasing note follows.
    frame.removeNote (1, 57, nullptr);
    play (5);
    const float releasing = ladderCutoff (57);
    const float startBefore = synth->getLfoStart (57);
    ASSERT_GT (releasing, 0.0f);
    frame.addNote (1, 57, 100.0f, false);
    play (1);
    EXPECT_NE (synth->getLfoStart (57), startBefore);
    EXPECT_EQ (synth->getReleasedNotes().notes.size(), 1u);
    const float jumped = synth->getReleasedNotes().notes[0].voice->getNode (3)->getCutoff();
    // The releasing voice's cutoff must move by more than 1 Hz once its pitch's sweep restarts.
    EXPECT_GT (std::abs (jumped - releasing), 1.0f);
}

TEST (Nimbrel2Synth, Note69SoundsAt440HzAtBothRates)
{
    for (int rate : { 44100, 48000 })
    {
        SCOPED_TRACE (rate);
        PadPlayer pad (rate);
        pad.synth->setParameter (3, 0.0f);
        pad.frame.addNote (1, 69, 100.0f, false);
        const size_t loop = rate == 44100 ? 262144 : 285327; // one whole loop of the sound
        // Renders the loop rounded up to whole blocks, plus 40 blocks. The first 40 blocks are
        // left out of the analysis.
        const auto out = pad.play ((int) ((loop + PadPlayer::blockSize - 1) / PadPlayer::blockSize) + 40);
        EXPECT_NEAR (cents (bandCentre (out, 40 * PadPlayer::blockSize, loop, 440.0, rate), 440.0), 0.0, 1.0);
    }
}

TEST (Nimbrel2Synth, VelocityScalesTheLevel)
{
    // Each velocity gets a fresh player, and the first 300 blocks are skipped. Halving the
    // velocity must halve the level, that is 6.02 dB.
    auto levelAt = [&] (float velocity) {
        PadPlayer pad;
        pad.synth->setParameter (3, 0.0f);
        pad.frame.addNote (1, 57, velocity, false);
        const auto out = pad.play (262144 / PadPlayer::blockSize + 300);
        return rmsOf (out, 300 * PadPlayer::blockSize, out.size());
    };
    EXPECT_NEAR (decibels (levelAt (100.0f) / levelAt (50.0f)), 6.02, 0.2);
}

TEST_F (PadFixture, ReleasedNotesFadeAndLeave)
{
    frame.addNote (1, 57, 100.0f, false);
    const auto held = play (200);
    const double level = rmsOf (held, held.size() - 4410, held.size());
    frame.removeNote (1, 57, nullptr);
    // Renders at least 0.3 s after the release, plus 40 blocks. By then the output must be more
    // than 60 dB below the held level, and both lists must be empty.
    const auto released = play ((int) (0.3 * sampleRate) / blockSize + 40);

    const size_t after = (size_t) (0.3 * sampleRate);
    EXPECT_LT (decibels (rmsOf (released, after, after + 2048) / level), -60.0);
    EXPECT_TRUE (synth->getReleasedNotes().notes.empty());
    EXPECT_TRUE (synth->getHeldFrame().notes.empty());
}

TEST_F (PadFixture, FortyNotesLeaveThirtyTwoAndStrayPitchesAreSilent)
{
    for (int note = 30; note < 70; ++note)
        frame.addNote (1, note, 100.0f, false);
    play (2);
    // Of the 40 notes added, only 32 are held.
    EXPECT_EQ (synth->getHeldFrame().notes.size(), 32u);

    PadPlayer stray;
    // None of these pitches may make any sound, including 200. Once they are cleared, the released
    // list must empty within three blocks.
    for (int pitch : { 0, 20, 25, 88, 120, 127, 200 })
        stray.frame.addNote (1, pitch, 100.0f, false);
    const auto out = stray.play (50);
    EXPECT_EQ (rmsOf (out, 0, out.size()), 0.0);
    stray.frame.clearNotes();
    stray.play (3);
    EXPECT_TRUE (stray.synth->getReleasedNotes().notes.empty());
}

TEST_F (PadFixture, SteadyBlocksAllocateNothing)
{
    frame.addNote (1, 40, 100.0f, false);
    play (4);
    // Counting starts only here, after four blocks that may allocate.
    AllocationCounter counter;

    // Sixty rounds of four blocks each. Every round adds a note, and from round 9 on one note is
    // removed, so the held and releasing sets keep changing without any allocation.
    for (int round = 0; round < 60; ++round)
    {
        frame.addNote (1, 41 + round % 40, 90.0f, false);
        for (int b = 0; b < 4; ++b)
            block();
        if (round > 8)
            frame.removeNote (1, 41 + (round - 8) % 40, nullptr);
    }

    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_GT (output.getMagnitude (0, blockSize), 0.0f);
}

//==============================================================================
TEST (Nimbrel2Synth, NotesOfTheWarmUpStaySilentLaterOnesSound)
{
    // No bank is installed, so this synth has to warm up on its own.
    juce::ReferenceCountedObjectPtr<Nimbrel2Synth> synth = new Nimbrel2Synth();
    VorlanFrame frame;
    frame.frameDuration = 256000.0f / 44100.0f;
    juce::AudioBuffer<float> in (2, 256), out (2, 256);
    in.clear();
    auto peakOf = [&] (int blocks) {
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            synth->processBlock (in, out, 44100, frame);
            frame.ageNotes();
            peak = std::max (peak, out.getMagnitude (0, 256));
        }
        return peak;
    };

    frame.addNote (1, 57, 100.0f, false);
    EXPECT_EQ (peakOf (4), 0.0f);

    // Wait for the warm-up, then install as the timer would.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while (! synth->isWarm() && std::chrono::steady_clock::now() < deadline)
    {
        juce::Thread::sleep (20);
        synth->timerCallback();
    }
    ASSERT_TRUE (synth->isWarm());

    // The note added during the warm-up stays silent afterwards, while the note added after it
    // sounds.
    EXPECT_EQ (peakOf (20), 0.0f) << "the note of the warm-up stays silent";
    frame.addNote (1, 60, 100.0f, false);
    EXPECT_GT (peakOf (20), 0.001f);
}

TEST (Nimbrel2Synth, TheTimerInstallsTheBankThroughTheMessageLoop)
{
    // Relies on the message thread that the global test environment creates before any test runs.
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
    juce::ReferenceCountedObjectPtr<Nimbrel2Synth> synth = new Nimbrel2Synth();
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    // Runs the message loop in 100 ms slices until the synth is warm or 60 s have passed; the bank
    // at index 0 must then be set.
    while (! synth->isWarm() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    EXPECT_TRUE (synth->isWarm());
    EXPECT_NE (synth->getSampleBank (0), nullptr);
}

TEST (Nimbrel2Synth, DestructionDuringWarmUpIsQuick)
{
    // Measured against a whole warm-up on the same machine at the same time,
    // so that a loaded machine, which slows both, decides nothing.
    const auto warmUpStart = juce::Time::getMillisecondCounterHiRes();
    juce::ReferenceCountedObjectPtr<Nimbrel2Synth> warmed = new Nimbrel2Synth();
    for (int i = 0; i < 60000 && ! warmed->isWarm(); ++i)
    {
        juce::Thread::sleep (1);
        warmed->timerCallback();
    }
    ASSERT_TRUE (warmed->isWarm());
    const auto warmUpMs = juce::Time::getMillisecondCounterHiRes() - warmUpStart;

    juce::ReferenceCountedObjectPtr<Nimbrel2Synth> synth = new Nimbrel2Synth();
    // Releases the synth 50 ms into its warm-up; this must take less than half the time of a whole
    // warm-up.
    juce::Thread::sleep (50);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    synth = nullptr;
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, warmUpMs / 2) << "a whole warm-up took " << warmUpMs << " ms";
}
} // namespace corvane
