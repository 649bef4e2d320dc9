/*
 * Tests the electric-piano model directly through ModelRig, which sets a program and parameter
 * changes and renders left and right channels. Repeated render calls continue one model, so a note
 * can be held and then released. The tests cover velocity layers and key zones, MIDI messages that
 * must leave output bit-identical, overdrive, tremolo and autopan, tuning, release to exact
 * silence, polyphony, display texts and allocation-free rendering.
 */
#include "Instruments/EPianoSampleTable.h"
#include "Instruments/mdaEPiano.h"
#include "Instruments/PianoModelTesting.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace corvane
{
using namespace test;

namespace
{
    // Program indices used below, together with the parameter indices the tests change.
    constexpr int plain = 0, autopan = 3, tremolo = 4;
    enum Parameter { envelopeDecay = 0, modulation = 4, lfoRate = 5, polyphony = 8, overdrive = 11 };

    using EPiano = ModelRig<mdaEPiano>;

    StereoSignal play (int program, std::initializer_list<std::pair<int, float>> changes,
                       const std::vector<juce::MidiMessage>& messages, int n)
    {
        EPiano rig (program, changes);
        return rig.render (messages, n);
    }

    /** Times (in samples, interpolated) at which x crosses zero upward. */
    std::vector<double> upwardCrossings (const std::vector<double>& x)
    {
        std::vector<double> out;
        for (size_t i = 1; i < x.size(); ++i)
            if (x[i - 1] < 0.0 && x[i] >= 0.0)
                out.push_back ((double) (i - 1) + x[i - 1] / (x[i - 1] - x[i]));
        return out;
    }
} // namespace

TEST (EPianoModel, VelocityChoosesTheLayer)
{
    // Velocities 1..48 select layer 0, 49..80 layer 1, and 81..127 layer 2.
    const std::pair<int, int> cases[] = { { 1, 0 }, { 48, 0 }, { 49, 1 }, { 80, 1 }, { 81, 2 }, { 127, 2 } };
    for (const auto& [velocity, layer] : cases)
    {
        EPiano rig (plain);
        rig.model.handleNote (60, velocity);
        // Note 60's three layer records are table entries 12..14. The voice stops one sample
        // before the record's end.
        const auto& record = EPianoSampleTable::records[(size_t) (12 + layer)];
        EXPECT_EQ (rig.model.getVoice (0).position, record.start) << velocity;
        EXPECT_EQ (rig.model.getVoice (0).end, record.end - 1) << velocity;
    }
}

TEST (EPianoModel, KeyZoneNinePlaysOneRegionForTheLowerTwoLayers)
{
    EPiano soft, medium, hard;
    // Note 92 with velocities 40 and 70 must start on the same region, while velocity 100 starts
    // elsewhere.
    soft.model.handleNote (92, 40);
    medium.model.handleNote (92, 70);
    hard.model.handleNote (92, 100);
    EXPECT_EQ (soft.model.getVoice (0).position, medium.model.getVoice (0).position);
    EXPECT_EQ (soft.model.getVoice (0).end, medium.model.getVoice (0).end);
    EXPECT_NE (soft.model.getVoice (0).position, hard.model.getVoice (0).position);
}

TEST (EPianoModel, MessagesThatMustChangeNothingLeaveTheSoundBitIdentical)
{
    struct Case
    {
        const char* what;
        std::vector<juce::MidiMessage> changed;
    };
    const Case cases[] = {
        { "modulation wheel at 6 stays below the threshold", { controller (1, 6), noteOn (60, 90) } },
        { "controller 10", { controller (10, 127), noteOn (60, 90) } },
        { "controller 64", { noteOn (60, 90), controller (64, 127) } },
        { "pitch wheel", { juce::MidiMessage::pitchWheel (1, 12000), noteOn (60, 90) } },
    };

    const auto expected = play (plain, {}, { noteOn (60, 90) }, 8192);
    for (const auto& c : cases)
    {
        const auto actual = play (plain, {}, c.changed, 8192);
        EXPECT_EQ (actual.left, expected.left) << c.what;
        EXPECT_EQ (actual.right, expected.right) << c.what;
    }

    // Wheel value 7 does change the sound, so the threshold lies between 6 and 7.
    const auto wheel = play (plain, {}, { controller (1, 7), noteOn (60, 90) }, 8192);
    EXPECT_NE (wheel.left, expected.left);
}

TEST (EPianoModel, TheWheelHoldsItsDepthUntilTheNextParameterChange)
{
    EPiano rig (plain, { { lfoRate, 1.0f } });
    rig.render ({ controller (1, 100), noteOn (60, 90) }, 4096);
    rig.set (lfoRate, 1.0f); // recalculates: Plain has no modulation again
    const auto moved = rig.render ({}, 4096);

    EPiano reference (plain, { { lfoRate, 1.0f } });
    reference.render ({ noteOn (60, 90) }, 4096);
    const auto still = reference.render ({}, 4096);
    EXPECT_EQ (moved.left, still.left);
}

TEST (EPianoModel, Controller123AtValueZeroFadesEveryVoice)
{
    EPiano rig;
    rig.render ({ noteOn (48, 100), noteOn (60, 100), noteOn (72, 100) }, 2048);
    const auto faded = rig.render ({ controller (123, 0) }, 1024);
    // The last 424 of the 1024 samples must fall below 1 % of the first 200.
    EXPECT_LT (rmsOf (faded.left, 600, 1024), 0.01 * rmsOf (faded.left, 0, 200));
}

TEST (EPianoModel, OverdriveCompressesPositiveHalfWavesOnly)
{
    const auto clean = play (plain, {}, { noteOn (48, 127) }, 8192);
    double previousPeak = *std::max_element (clean.left.begin(), clean.left.end());

    for (const float drive : { 0.5f, 1.0f })
    {
        const auto driven = play (plain, { { overdrive, drive } }, { noteOn (48, 127) }, 8192);
        // Samples at or below zero must match exactly, and positive ones may only shrink.
        for (size_t i = 0; i < clean.left.size(); ++i)
            if (clean.left[i] <= 0.0f)
                ASSERT_EQ (driven.left[i], clean.left[i]) << drive << " at " << i;
            else
                ASSERT_LE (driven.left[i], clean.left[i]) << drive << " at " << i;

        const double peak = *std::max_element (driven.left.begin(), driven.left.end());
        // Each drive step (0, then 0.5, then 1) must cut the peak by more than 5 %.
        EXPECT_LT (peak, 0.95 * previousPeak) << drive;
        previousPeak = peak;
    }
}

TEST (EPianoModel, OverdriveZeroIsLinearInTheLevel)
{
    // One voice and no treble boost or modulation: the output is the sample
    // times the level, so two velocities of one layer differ by one factor.
    const auto loud = play (plain, {}, { noteOn (48, 127) }, 4096);
    // Velocities 127 and 90 both lie in layer 2, so both notes play the same sample.
    const auto soft = play (plain, {}, { noteOn (48, 90) }, 4096);
    const double ratio = rmsOf (loud.left, 0, 4096) / rmsOf (soft.left, 0, 4096);
    for (size_t i = 0; i < loud.left.size(); ++i)
        ASSERT_NEAR (loud.left[i], ratio * soft.left[i], 1e-5) << i;
}

TEST (EPianoModel, ModulationAtTheMiddleMovesNothingAtAnyLfoRate)
{
    // With modulation at its default middle value, the LFO rate must make no difference in either
    // channel.
    const auto slow = play (plain, { { lfoRate, 0.0f } }, { noteOn (60, 90) }, 8192);
    const auto fast = play (plain, { { lfoRate, 1.0f } }, { noteOn (60, 90) }, 8192);
    EXPECT_EQ (fast.left, slow.left);
    EXPECT_EQ (fast.right, slow.right);
}

TEST (EPianoModel, TremoloMovesBothChannelsTogetherAndAutopanInOpposition)
{
    for (const auto& [program, sign] : { std::pair { tremolo, 1.0 }, std::pair { autopan, -1.0 } })
    {
        SCOPED_TRACE (program);
        const int n = 3 * 44100;
        const auto moved = play (program, { { envelopeDecay, 1.0f } }, { noteOn (60, 90) }, n);
        // Modulation 0.5 removes the movement, giving a still reference; envelope decay 1 keeps
        // the note sounding for the three seconds.
        const auto still = play (program, { { envelopeDecay, 1.0f }, { modulation, 0.5f } }, { noteOn (60, 90) }, n);

        // Where the unmodulated signal is large, moved / still - 1 is depth x the LFO.
        std::vector<double> leftLfo, rightLfo;
        for (size_t i = 0; i < (size_t) n; ++i)
            if (std::abs (still.left[i]) > 0.02f && std::abs (still.right[i]) > 0.02f)
            {
                leftLfo.push_back (moved.left[i] / still.left[i] - 1.0);
                rightLfo.push_back (moved.right[i] / still.right[i] - 1.0);
                // The right channel's deviation equals the left's for tremolo and its negation for
                // autopan, and the depth never exceeds 0.5.
                EXPECT_NEAR (rightLfo.back(), sign * leftLfo.back(), 1e-3);
                EXPECT_LE (std::abs (leftLfo.back()), 0.5 + 1e-3);
            }

        // The LFO is sampled where the signal is large, so its rate comes from the crossings of a held copy.
        std::vector<double> lfo ((size_t) n, 0.0);
        for (size_t i = 0, k = 0; i < (size_t) n; ++i)
            if (std::abs (still.left[i]) > 0.02f && std::abs (still.right[i]) > 0.02f)
                lfo[i] = leftLfo[k++];
            else
                lfo[i] = i > 0 ? lfo[i - 1] : 0.0;

        const auto crossings = upwardCrossings (lfo);
        ASSERT_GE (crossings.size(), 8u);
        // The crossings-minus-one full periods divided by the time between the first and last
        // crossing give the rate. The test expects this to match LFO value 0.65 (shown as 4.19)
        // within 2 %.
        const double hz = 44100.0 * (double) (crossings.size() - 1) / (crossings.back() - crossings.front());
        EXPECT_NEAR (hz, mdaEPiano::lfoRateFor (0.65f), 0.02 * 4.19);
    }
}

TEST (EPianoModel, Note69PlaysAt440HzAndLouderWithVelocity)
{
    const auto loud = play (plain, {}, { noteOn (69, 100) }, 16384);
    // Measures the 8192 samples after the first 4096 and expects a peak within 3 cents of 440 Hz.
    EXPECT_NEAR (cents (peakFrequency (loud.left, 4096, 8192, 440.0, 44100.0), 440.0), 0.0, 3.0);

    const auto quiet = play (plain, {}, { noteOn (69, 50) }, 16384);
    EXPECT_GT (rmsOf (loud.left, 0, 16384), 2.0 * rmsOf (quiet.left, 0, 16384));
}

TEST (EPianoModel, AReleasedNoteFallsBy40dBWithinASecondAndThenToExactSilence)
{
    for (const int note : { 40, 60, 100 })
    {
        EPiano rig;
        const auto held = rig.render ({ noteOn (note, 100) }, 22050);
        const auto released = rig.render ({ noteOff (note) }, 2 * 44100);

        // Compares the last 2048 samples of the first second after release with the last 2048 of
        // the held half second.
        EXPECT_LT (decibels (rmsOf (released.left, 44100 - 2048, 44100) / rmsOf (held.left, 22050 - 2048, 22050)), -40.0) << note;
        EXPECT_EQ (rig.model.getActiveVoices(), 0) << note;
        // Once no voice is active, further blocks must be exact zeros, not merely quiet.
        const auto tail = rig.render ({}, 512);
        EXPECT_EQ (tail.left, std::vector<float> (512, 0.0f)) << note;
        EXPECT_EQ (tail.right, std::vector<float> (512, 0.0f)) << note;
    }
}

TEST (EPianoModel, PolyphonyZeroGivesOneVoiceThatEachNewNoteTakes)
{
    EPiano single (plain, { { polyphony, 0.0f } });
    for (const int note : { 50, 55, 62 })
    {
        single.model.handleNote (note, 90);
        EXPECT_EQ (single.model.getActiveVoices(), 1);
        EXPECT_EQ (single.model.getVoice (0).note, note);
    }

    for (const float value : { 1.0f, 1.01f, 2.0f })
    {
        EPiano full (plain, { { polyphony, value } });
        for (int note = 30; note < 80; ++note)
            full.model.handleNote (note, 90);
        // Values at 1 and above all allow 32 voices; 50 notes fill them all.
        EXPECT_EQ (full.model.getActiveVoices(), 32) << value;
    }
}

TEST (EPianoModel, DisplaysAndNames)
{
    EXPECT_EQ (mdaEPiano::parameterName (11), "Overdrive");
    // Index 40 lies outside the table and is expected to read like index 11.
    EXPECT_EQ (mdaEPiano::parameterName (40), "Overdrive");
    EXPECT_EQ (mdaEPiano::parameterName (5), "LFO Rate");
    EXPECT_EQ (mdaEPiano::parameterDisplay (4, 0.75f), "Trem 50");
    EXPECT_EQ (mdaEPiano::parameterDisplay (4, 0.25f), "Pan 50");
    EXPECT_EQ (mdaEPiano::parameterDisplay (5, 0.65f), "4.19");
    EXPECT_EQ (mdaEPiano::parameterDisplay (8, 0.5f), "16");
    EXPECT_EQ (mdaEPiano::parameterDisplay (10, 0.146f), "1.1");
}

TEST (EPianoModel, SteadyBlocksWithNotesStartingAndEndingDoNotAllocate)
{
    EPiano rig (tremolo);
    auto& model = rig.model;
    // The MIDI buffers are filled before counting starts, so only rendering is measured. Notes use
    // velocities 30..119 and end 30 notes on in the 40-note cycle, and the wheel moves every 16
    // blocks.
    std::vector<juce::MidiBuffer> blocks (64);
    for (int b = 0; b < 64; ++b)
    {
        blocks[(size_t) b].addEvent (noteOn (40 + b % 40, 30 + b % 90), 0);
        blocks[(size_t) b].addEvent (noteOff (40 + (b + 30) % 40), 0);
        if (b % 16 == 0)
            blocks[(size_t) b].addEvent (controller (1, b), 0);
    }
    std::vector<float> left (256), right (256);
    // A warm-up block outside the counter.
    model.renderBlock (left.data(), right.data(), 256, blocks[0]);

    test::AllocationCounter counter;
    for (const auto& block : blocks)
        model.renderBlock (left.data(), right.data(), 256, block);
    EXPECT_EQ (counter.allocations(), 0u);
}
} // namespace corvane
