/*
 * Checks the mdaPiano model by rendering MIDI through a ModelRig wrapper and comparing the stereo
 * output with a second run, with a level, with a frequency, or with the model's voice table. Most
 * tests build fresh Piano rigs, so every render starts from the same state. The fixture's single
 * rig, and the piano reference into it, serve the tests that act on one model across several
 * renders or direct calls. Program and parameter indices are named once at the top. Note and
 * controller messages, RMS, pitch and decibel measures come from the test namespace.
 */
#include "Instruments/PianoSampleTable.h"
#include "Instruments/mdaPiano.h"
#include "Instruments/PianoModelTesting.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace corvane
{
using namespace test;

namespace
{
    // These are program indices for the rig's constructor and select().
    // StereoWidthZeroGivesIdenticalChannels asserts that plain sets the stereo width to 0.
    constexpr int plain = 1, bright = 0;
    // These are parameter indices for set(), get() and the constructor's parameter list.
    // parameterDisplay takes the same index for polyphony.
    enum Parameter { envelopeRelease = 1, hardnessOffset = 2, stereoWidth = 7, polyphony = 8 };

    using Piano = ModelRig<mdaPiano>;

    // The rig is declared before the reference, so it is built first and piano can bind to its
    // model.
    struct PianoModel : ::testing::Test
    {
        StereoSignal render (const std::vector<juce::MidiMessage>& messages, int n) { return rig.render (messages, n); }

        Piano rig;
        mdaPiano& piano = rig.model;
    };

    // Finds a voice's sample zone by matching its end field against each zone's end, taking the
    // first match. It returns -1 when no zone matches.
    int zoneOfVoice (const mdaPiano::Voice& voice)
    {
        for (int z = 0; z < PianoSampleTable::numZones; ++z)
            if (PianoSampleTable::zones[(size_t) z].end == voice.end)
                return z;
        return -1;
    }
} // namespace

// For each case, the reference and changed messages are rendered for 6000 samples on two fresh
// rigs, and both channels must match sample for sample.
TEST_F (PianoModel, MessagesThatMustChangeNothingLeaveTheSoundBitIdentical)
{
    struct Case
    {
        const char* what;
        std::vector<juce::MidiMessage> reference, changed;
    };
    const Case cases[] = {
        { "velocity above 100 is limited to 100", { noteOn (60, 100) }, { noteOn (60, 127) } },
        { "the note-off of note 94 leaves it ringing", { noteOn (94, 90) }, { noteOn (94, 90), noteOff (94) } },
        { "controller 64 does nothing", { noteOn (60, 90), noteOff (60) }, { noteOn (60, 90), controller (64, 127), noteOff (60) } },
        { "controller 66 does nothing", { noteOn (60, 90) }, { noteOn (60, 90), controller (66, 127) } },
        { "program changes are not the model's", { noteOn (48, 90) }, { juce::MidiMessage::programChange (1, 3), noteOn (48, 90) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // New rigs per case keep voices and parameters from one case out of the next.
        Piano a, b;
        const auto expected = a.render (c.reference, 6000);
        const auto actual = b.render (c.changed, 6000);
        EXPECT_EQ (actual.left, expected.left);
        EXPECT_EQ (actual.right, expected.right);
    }
}

TEST_F (PianoModel, NoteOffDampsNotesBelow94)
{
    // Only the last 1010 samples (3400 to 4410) are compared, after the release has had time to
    // act.
    const auto held = render ({ noteOn (93, 90) }, 4410);
    // A second rig is needed because the fixture's rig already holds the undamped note.
    Piano damped;
    const auto released = damped.render ({ noteOn (93, 90), noteOff (93) }, 4410);
    EXPECT_LT (rmsOf (released.left, 3400, 4410), 0.5 * rmsOf (held.left, 3400, 4410));
}

TEST_F (PianoModel, ZoneFollowsHardnessAndVelocity)
{
    struct Case
    {
        float hardness;
        int note, velocity, zone;
    };
    // Notes 37 and 38 at hardness 0.5 straddle the first zone boundary. Velocity 1 on note 38
    // still lands in zone 1, so low velocities do not move a note down a zone.
    const Case cases[] = {
        { 0.5f, 37, 40, 0 }, { 0.5f, 38, 40, 1 }, { 0.5f, 120, 40, 14 }, { 0.5f, 38, 1, 1 },
        { 0.5f, 69, 100, 8 },                    // Plain: velocity 100 adds trunc(0.06 x 60) = 3 keys
        { 0.0f, 37, 40, 2 }, { 1.0f, 37, 40, 0 }, // hardness offsets of -6 and +6 keys
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "hardness " << c.hardness << " note " << c.note << " velocity " << c.velocity);
        // Hardness goes in through the constructor's parameter list after the plain program. In a
        // fresh model the first note takes voice 0.
        Piano model (plain, { { hardnessOffset, c.hardness } });
        model.model.handleNote (c.note, c.velocity);
        EXPECT_EQ (zoneOfVoice (model.model.getVoice (0)), c.zone);
    }
}

TEST_F (PianoModel, ResetControllersFadeEveryVoiceAtOnce)
{
    for (const int number : { 123, 127 })
    {
        Piano model;
        // Three notes sound for 2048 samples first, so the reset arrives on full voices.
        model.render ({ noteOn (48, 100), noteOn (60, 100), noteOn (72, 100) }, 2048);
        const auto faded = model.render ({ controller (number, 0) }, 1024);
        // The last 424 samples of the block must be under 1% of its first 200, so every voice
        // fades within the block.
        EXPECT_LT (rmsOf (faded.left, 600, 1024), 0.01 * rmsOf (faded.left, 0, 200)) << number;
    }
}

TEST_F (PianoModel, StereoWidthZeroGivesIdenticalChannels)
{
    rig.select (plain);
    ASSERT_EQ (rig.get (stereoWidth), 0.0f);
    const auto out = render ({ noteOn (36, 100), noteOn (60, 80), noteOn (90, 70) }, 8192);
    EXPECT_EQ (out.left, out.right);
    // Without a non-silent check, two silent channels would pass the equality test.
    EXPECT_GT (rmsOf (out.left, 0, 8192), 0.01);
}

TEST_F (PianoModel, CombAddsTheDelayedSumInOppositionOnTheTwoChannels)
{
    for (const auto& [rate, delay] : { std::pair { 48000.0f, 127 }, std::pair { 96000.0f, 255 } })
    {
        SCOPED_TRACE (rate);
        Piano model (bright, {}, rate);
        // At 48000 Hz the delay is 127 samples and at 96000 Hz it is 255, so the delay grows with
        // the sample rate.
        EXPECT_EQ (model.model.getCombDelay(), delay);
        // The comb depth is taken as the square of the stereo width parameter.
        const float depth = model.get (stereoWidth) * model.get (stereoWidth);
        const auto out = model.render ({ noteOn (60, 100) }, 4096);

        auto worstError = [&] (int lag) {
            double worst = 0.0;
            // Starting at sample 300 keeps t - lag non-negative for every lag tried, up to 256.
            for (size_t t = 300; t < out.left.size(); ++t)
            {
                const double sum = out.left[t - (size_t) lag] + out.right[t - (size_t) lag];
                // Left minus right must equal twice the depth times the left-plus-right sum from
                // lag samples earlier.
                worst = std::max (worst, std::abs ((out.left[t] - out.right[t]) - 2.0 * depth * sum));
            }
            return worst;
        };
        EXPECT_LT (worstError (delay), 1e-6);
        // Lags one sample off must fail clearly, which pins the delay to the exact value.
        EXPECT_GT (worstError (delay + 1), 1e-3);
        EXPECT_GT (worstError (delay - 1), 1e-3);
    }
}

TEST_F (PianoModel, CombDepthActsAtOnceOnAProgramChange)
{
    const auto out = render ({ noteOn (60, 100) }, 2048);
    // The fixture's default program must already widen the note, or the next check would prove
    // nothing.
    ASSERT_NE (out.left, out.right);
    rig.select (plain);
    const auto after = render ({}, 1024);
    // The block right after the switch is already identical on both channels, so the depth changes
    // at once rather than gliding.
    EXPECT_EQ (after.left, after.right);
}

TEST_F (PianoModel, AFullVoiceTableStealsTheQuietestVoice)
{
    // Polyphony 1.0 allows 32 voices (see PolyphonyLimitsTheVoicesAndNeverExceeds32).
    rig.set (polyphony, 1.0f);
    for (int i = 0; i < 32; ++i)
        render ({ noteOn (40 + i, 30 + 2 * i) }, 64);
    ASSERT_EQ (piano.getActiveVoices(), 32);

    int quietest = 0;
    for (int v = 1; v < 32; ++v)
        if (piano.getVoice (v).level < piano.getVoice (quietest).level)
            quietest = v;

    // A 33rd note must replace the voice with the lowest level and keep the count at 32.
    piano.handleNote (100, 90);
    EXPECT_EQ (piano.getActiveVoices(), 32);
    EXPECT_EQ (piano.getVoice (quietest).note, 100);
}

TEST_F (PianoModel, PolyphonyLimitsTheVoicesAndNeverExceeds32)
{
    struct Case
    {
        float value;
        int voices;
    };
    // Values above 1 clamp to 32 voices. The 50 notes below (30 to 79) exceed every limit.
    for (const auto c : { Case { 0.0f, 8 }, Case { 0.5f, 20 }, Case { 1.0f, 32 }, Case { 1.01f, 32 }, Case { 2.0f, 32 } })
    {
        Piano model (bright, { { polyphony, c.value } });
        for (int note = 30; note < 80; ++note)
            model.model.handleNote (note, 90);
        EXPECT_EQ (model.model.getActiveVoices(), c.voices) << c.value;
        // The displayed text equals the voice count the value produces.
        EXPECT_EQ (mdaPiano::parameterDisplay (polyphony, c.value), juce::String (c.voices));
    }
}

TEST_F (PianoModel, Note69PlaysAt440HzAndLouderWithVelocity)
{
    rig.select (plain);
    const auto loud = render ({ noteOn (69, 100) }, 16384);
    // The peak is searched in samples 4096 to 8192 near 440 Hz and must lie within 3 cents.
    EXPECT_NEAR (cents (peakFrequency (loud.left, 4096, 8192, 440.0, 44100.0), 440.0), 0.0, 3.0);

    Piano soft (plain);
    const auto quiet = soft.render ({ noteOn (69, 50) }, 16384);
    // Velocity 50 must give less than half the RMS of velocity 100 over the whole render.
    EXPECT_GT (rmsOf (loud.left, 0, 16384), 2.0 * rmsOf (quiet.left, 0, 16384));
}

TEST_F (PianoModel, AReleasedNoteFallsBy40dBWithinASecondAndThenToExactSilence)
{
    for (const int program : { plain, bright })
    {
        SCOPED_TRACE (program);
        Piano model (program);
        const auto held = model.render ({ noteOn (60, 100) }, 22050);
        // The note is held for half a second at 44100 Hz, then released for three seconds.
        const auto released = model.render ({ noteOff (60) }, 3 * 44100);

        // The last 2048 samples of the first released second are compared with the last 2048 held
        // samples.
        EXPECT_LT (decibels (rmsOf (released.left, 44100 - 2048, 44100) / rmsOf (held.left, 22050 - 2048, 22050)), -40.0);
        // After three seconds no voice may remain, and the next block must be exact zeros, not
        // merely quiet.
        EXPECT_EQ (model.model.getActiveVoices(), 0);
        const auto tail = model.render ({}, 512);
        EXPECT_EQ (tail.left, std::vector<float> (512, 0.0f));
        EXPECT_EQ (tail.right, std::vector<float> (512, 0.0f));
    }
}

TEST_F (PianoModel, DisplaysAndNames)
{
    EXPECT_EQ (mdaPiano::parameterName (2), "Hardness Offset");
    EXPECT_EQ (mdaPiano::parameterName (10), "Random Detuning");
    // Index 11 lies past the named parameters and yields an empty name.
    EXPECT_EQ (mdaPiano::parameterName (11), "");
    EXPECT_EQ (mdaPiano::parameterDisplay (2, 0.5f), "+0.0");
    EXPECT_EQ (mdaPiano::parameterDisplay (4, 0.803f), "20");
    EXPECT_EQ (mdaPiano::parameterDisplay (10, 0.5f), "12.5");
    EXPECT_EQ (mdaPiano::parameterDisplay (0, 123456.0f), "12345600"); // cut to eight characters
}

TEST_F (PianoModel, SteadyBlocksWithNotesStartingAndEndingDoNotAllocate)
{
    std::vector<juce::MidiBuffer> blocks (64);
    for (int b = 0; b < 64; ++b)
    {
        blocks[(size_t) b].addEvent (noteOn (40 + b % 40, 60 + b % 60), 0);
        // Each block releases the note started ten blocks earlier: the note number repeats every
        // 40 blocks, so (b + 30) % 40 equals (b - 10) % 40.
        blocks[(size_t) b].addEvent (noteOff (40 + (b + 30) % 40), 0);
        if (b % 16 == 0)
            blocks[(size_t) b].addEvent (controller (1, b), 0);
    }
    std::vector<float> left (256), right (256);
    // One block is rendered before counting, so any first-use allocation falls outside the
    // counter.
    piano.renderBlock (left.data(), right.data(), 256, blocks[0]);

    test::AllocationCounter counter;
    for (const auto& block : blocks)
        piano.renderBlock (left.data(), right.data(), 256, block);
    EXPECT_EQ (counter.allocations(), 0u);
}
} // namespace corvane
