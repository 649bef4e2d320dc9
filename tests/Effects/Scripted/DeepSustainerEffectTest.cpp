/*
 * Checks DeepSustainerEffect instances built by makeZuvu for a product kind and prepared with
 * 256-sample blocks. The tests cover fastPow's exact results, parameter texts and clamping, and
 * that every preset loads and plays finitely. They test the noise gate, the sub split per edition,
 * and processVoice zeroing the bands when attack is zero. They check that instances keep separate
 * state and survive another's destruction, that the editor layout is exact, and that process
 * allocates nothing while another thread keeps changing parameters and programs.
 */
#include "Effects/Scripted/DeepSustainerEffect.h"
#include "Effects/Scripted/ScriptedFixtures.h"
#include "Engine/Music/Tuning.h"
#include "Engine/Processors/ScriptedEditorStream.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace corvane::test
{
namespace
{
// Returns an effect already prepared at rate with 256-sample blocks, so every test starts from a
// prepared instance; bass is the default kind.
juce::ReferenceCountedObjectPtr<DeepSustainerEffect> makeZuvu (int kind = ProductKinds::bass, double rate = 48000.0)
{
    juce::ReferenceCountedObjectPtr<DeepSustainerEffect> z (new DeepSustainerEffect ((std::uint8_t) kind));
    z->prepare ((int) rate, 256);
    return z;
}

// Snapshots every parameter in index order so two states can be compared element by element.
std::vector<float> parametersOf (ScriptedEffect& e)
{
    std::vector<float> v;
    for (int i = 0; i < e.getNumParameters(); ++i)
        v.push_back (e.getParameter (i));
    return v;
}
} // namespace

TEST (DeepSustainerEffect, FastPowAtZeroExponentAndTheTextsOfItsParameters)
{
    // With a zero exponent the result is the same constant for both bases, not 1.0, so the exact
    // double is pinned along with its reciprocal.
    EXPECT_EQ (DeepSustainerEffect::fastPow (0.4, 0.0), 0.9710078239440918);
    EXPECT_EQ (DeepSustainerEffect::fastPow (123.0, 0.0), 0.9710078239440918);
    EXPECT_EQ (1.0 / DeepSustainerEffect::fastPow (0.4, 0.0), 1.0298578192070031);
    EXPECT_EQ (DeepSustainerEffect::fastPow (1.0, 1.0), 1.0);
    // Only the trivial case is exact; 4 to the 0.5 needs to land within 0.1 of 2.
    EXPECT_NEAR (DeepSustainerEffect::fastPow (4.0, 0.5), 2.0, 0.1);

    auto z = makeZuvu();
    EXPECT_EQ (z->getCurrentProgramName(), "-- Select preset --");
    // Parameter 1's text changes wording across its range: 0.3 reads as 70% pluck, and 0.8 as 80%
    // sustain.
    z->setParameter (1, 0.3f);
    EXPECT_EQ (z->getParameterText (1), "70% pluck");
    z->setParameter (1, 0.8f);
    EXPECT_EQ (z->getParameterText (1), "80% sustain");
    z->setParameter (4, 0.5f);
    EXPECT_EQ (z->getParameterText (4), "800Hz");
    z->setParameter (13, 0.5f);
    EXPECT_EQ (z->getParameterText (13), "-40 dB");
    z->setParameter (0, 0.25f);
    EXPECT_EQ (z->getParameterText (0), "50% shorter");
    // Values above 1 are clamped on store, and an index past the parameters reads "0".
    z->setParameter (14, 2.0f); // clamped
    EXPECT_FLOAT_EQ (z->getParameter (14), 1.0f);
    EXPECT_EQ (z->getParameterText (14), "0dB");
    EXPECT_EQ (z->getParameterText (20), "0");
}

TEST (DeepSustainerEffect, EveryPresetLoadsAndPlaysFiniteAndProgramZeroChangesNothing)
{
    auto z = makeZuvu();
    z->setCurrentProgram (5);
    const auto fat = parametersOf (*z);
    EXPECT_FLOAT_EQ (fat[3], 0.5f);
    // Program 0 and the out-of-range program 16 both leave every parameter as program 5 set it.
    z->setCurrentProgram (0);
    EXPECT_EQ (parametersOf (*z), fat);
    z->setCurrentProgram (16);
    EXPECT_EQ (parametersOf (*z), fat);

    for (int program = 1; program <= 15; ++program)
    {
        z->setCurrentProgram (program);
        EXPECT_EQ (z->getCurrentProgramName(), z->getProgramName (program));
        VorlanFrame frame;
        addNote (frame, 40);
        addNote (frame, 100); // Edge with a note whose edge filter would sit above half the rate
        auto audio = sine (82.4, 48000.0, 4096, 0.5f);
        processInBlocks (*z, audio, frame);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (0, i))) << program << " " << i;
    }
}

TEST (DeepSustainerEffect, TheNoiseGateSilencesAQuietResidual)
{
    auto z = makeZuvu();
    z->setCurrentProgram (1); // "Flat / dry": the gate sits at -50 dB
    VorlanFrame frame;
    auto quiet = sine (440.0, 48000.0, 48000, 0.001f); // -60 dBFS
    processInBlocks (*z, quiet, frame);
    // Only the last 9600 samples are measured, by which time the gate has closed on the -60 dBFS
    // input.
    EXPECT_LT (rms (quiet, 0, 38400, 48000), 1e-6);

    auto loud = sine (440.0, 48000.0, 24000, 0.1f);
    processInBlocks (*z, loud, frame);
    // A 0.1 sine has RMS ≈ 0.0707, well above the 0.01 bound, so the open gate passes it.
    EXPECT_GT (rms (loud, 0, 12000, 24000), 0.01);
}

TEST (DeepSustainerEffect, TheSubSplitSitsLowerInTheBassEdition)
{
    // Returns the RMS of the second half of one second of 60 Hz with the sub band muted and the
    // gate open.
    auto level = [] (int kind) {
        auto z = makeZuvu (kind);
        z->setCurrentProgram (1);
        z->setParameter (13, 0.0f); // sub band at -90 dB: only the part above the split is heard
        z->setParameter (14, 0.0f); // gate open
        VorlanFrame frame;
        auto audio = sine (60.0, 48000.0, 48000, 0.3f);
        processInBlocks (*z, audio, frame);
        return rms (audio, 0, 24000, 48000);
    };
    // 60 Hz lies above the bass edition's 40 Hz split and below the others' 80 Hz.
    EXPECT_GT (level (ProductKinds::bass), 1.3 * level (ProductKinds::guitar));
}

TEST (DeepSustainerEffect, AttackZeroMutesTheHarmonicPart)
{
    auto z = makeZuvu();
    z->setCurrentProgram (1);
    z->setParameter (1, 0.0f);
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    VorlanFrame frame;
    z->process (block, frame); // picks up the new values
    double bands[8] = { 0.3, 0.2, 0.1, 0.1, 0.05, 0.05, 0.02, 0.01 };
    double envelopes[8] = { 0.3, 0.2, 0.1, 0.1, 0.05, 0.05, 0.02, 0.01 };
    // Calls the module directly for pitch 45 in mode 1; with attack at zero, all eight bands come
    // back as 0.
    z->getModule().processVoice (45, 1, bands, envelopes);
    for (double b : bands)
        EXPECT_EQ (b, 0.0);

    z->setParameter (1, 1.0f);
    z->process (block, frame);
    double again[8] = { 0.3, 0.2, 0.1, 0.1, 0.05, 0.05, 0.02, 0.01 };
    // With attack at full, the same call leaves the first band non-zero.
    z->getModule().processVoice (45, 1, again, envelopes);
    EXPECT_NE (again[0], 0.0);
}

TEST (DeepSustainerEffect, InstancesKeepTheirOwnStateAndWritesAfterADeadInstanceAreSafe)
{
    auto a = makeZuvu();
    auto b = makeZuvu();
    a->setCurrentProgram (2);
    b->setCurrentProgram (5);
    const auto aValues = parametersOf (*a);
    const auto bValues = parametersOf (*b);
    {
        auto third = makeZuvu(); // its "Construct" and "Prepare" touch no one else
        third->setCurrentProgram (9);
    }
    EXPECT_EQ (parametersOf (*a), aValues);
    EXPECT_EQ (parametersOf (*b), bValues);

    auto prepared = makeZuvu();
    // Releasing the only reference destroys the instance before b is written to.
    prepared = nullptr;
    b->setParameter (0, 0.9f); // no pointer into the dead instance is left anywhere
    b->setCurrentProgram (7);
    EXPECT_EQ (b->getCurrentProgramName(), "Oboey");

    // The two process independently: the same input gives different outputs.
    VorlanFrame frame;
    addNote (frame, 40);
    auto outA = sine (82.4, 48000.0, 4096, 0.4f);
    auto outB = outA;
    // processInBlocks ages the notes of the frame it is given, so each effect gets its own copy.
    VorlanFrame frameB = frame;
    processInBlocks (*a, outA, frame);
    processInBlocks (*b, outB, frameB);
    // a on program 2 and b on program 7 with a changed parameter 0 must differ in RMS by more than
    // 1e-4.
    EXPECT_GT (std::abs (rms (outA, 0, 2048, 4096) - rms (outB, 0, 2048, 4096)), 1e-4);
}

TEST (DeepSustainerEffect, WritesItsEditorLayoutByteForByte)
{
    auto z = makeZuvu();
    ScriptedEditorStream stream;
    ASSERT_TRUE (z->createScriptedEditor (0, stream));
    EXPECT_EQ (stream.getLength(), 359);
    const auto records = stream.parseLayout();
    // Seven records, then two, then three groups of eight; record 7 is the 64-character title with
    // its trailing space.
    ASSERT_EQ (records.size(), 7u + 2u + 8u + 8u + 8u);
    EXPECT_EQ (records[7].text, "-------------- Z U V E  D E V U D O V I Z  V 1.0 -------------- ");
    EXPECT_EQ (records[7].text.length(), 64);
    EXPECT_EQ (records[17].opcode, ScriptedEditorStream::slider);
    EXPECT_EQ (records[17].index, 5);
    // The slider for parameter 5 carries display index 100.
    EXPECT_EQ (records[17].displayIndex, 100);
    EXPECT_EQ (z->getEditorHeightUnits (0), 60);
    EXPECT_EQ (z->getParameter (99), 0.0f); // meters read 0 before a window has passed
}

TEST (DeepSustainerEffect, ProcessingAllocatesNothingWhileParametersChangeOnAnotherThread)
{
    auto z = makeZuvu();
    // One process call runs before counting, so any first-use allocation falls outside the
    // counter's scope.
    z->setCurrentProgram (15);
    VorlanFrame frame;
    juce::AudioBuffer<float> block (2, 256);
    auto input = sine (110.0, 48000.0, 256, 0.3f);
    block.makeCopyOf (input);
    addNote (frame, 45);
    z->process (block, frame);

    std::atomic<bool> done { false };
    // The thread cycles setParameter over indices 0–14 with values 0–0.99, and every 50th pass
    // switches to a program in 1–15, until done is set.
    std::thread editor ([&] {
        for (int i = 0; ! done.load(); ++i)
        {
            z->setParameter (i % 15, (float) (i % 100) / 100.0f);
            if (i % 50 == 0)
                z->setCurrentProgram (1 + i % 15);
        }
    });
    {
        AllocationCounter counter;
        for (int round = 0; round < 200; ++round)
        {
            // Every 20 rounds a note of pitch 40 to 49 is added, and in rounds where round % 30 is
            // 15 the oldest note is removed.
            if (round % 20 == 0)
                addNote (frame, 40 + round / 20);
            if (round % 30 == 15 && ! frame.notes.empty())
                frame.notes.erase (frame.notes.begin());
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, input, c, 0, 256);
            z->process (block, frame);
            for (auto& note : frame.notes)
                ++note.frames;
        }
        // done is set inside the scope so the thread stops; it is joined only after the counter is
        // gone.
        done = true;
        EXPECT_EQ (counter.allocations(), 0u);
    }
    editor.join();
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE (std::isfinite (block.getSample (0, i)));
}
} // namespace corvane::test
