/*
 * Checks the DX10 model through its program table. The fixture makes program 0 a plain tone and
 * recalculates after every write. renderModel feeds MIDI messages and renders a number of samples,
 * after which the tests measure pitch or level, or read voice fields such as step, level and note.
 * The static functions shape, parameterName and parameterDisplay are tested without a model.
 */
#include "Instruments/DX10.h"

#include "Instruments/SynthTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane
{
namespace
{
    using namespace corvane::test;

    /** Program 0 with a plain carrier: no modulation, no vibrato, no octave or fine tune. */
    struct DX10Fixture : ::testing::Test
    {
        DX10Fixture()
        {
            for (int index : { 5, 7, 10, 14 })
                table.setValue (0, index, 0.0f);

            set (11, 0.5f);
            set (12, 0.5f);
        }

        // Writes one parameter of program 0 and recalculates at once, so the next render uses the
        // new value.
        void set (int index, float value)
        {
            table.setValue (0, index, value);
            model.recalculate();
        }

        ProgramTable table = DX10::makePrograms();
        // Declared after table so that the table already exists when the model is built from it.
        DX10 model { table };
    };
} // namespace

TEST_F (DX10Fixture, PlaysNote69At440Hz)
{
    set (1, 0.99f); // held without decay, so the window sees a steady tone
    const auto out = renderModel (model, { noteOn (69, 100) }, 66150);
    // Analyses one second starting half a second in, past the attack, and allows one cent of
    // error.
    EXPECT_NEAR (cents (peakFrequency (out, 22050, 44100, 440.0, 44100.0), 440.0), 0.0, 1.0);
}

TEST_F (DX10Fixture, TheWheelReachesOnlyLaterNotes)
{
    renderModel (model, { noteOn (69, 100) }, 64);
    const float before = model.getVoice (0).step;
    // The wheel goes to its top before the second note-on. The already sounding voice 0 keeps its
    // step, while the new voice 1 gets the raised step. The top value 16383 is 8191 above the
    // centre.
    renderModel (model, { juce::MidiMessage::pitchWheel (1, 16383), noteOn (69, 100) }, 64);
    EXPECT_EQ (model.getVoice (0).step, before);
    EXPECT_NEAR (model.getVoice (1).step / before, 1.0f + 0.000014951f * 8191.0f, 1.0e-5f);
}

TEST_F (DX10Fixture, DecayAbove098HoldsTheLevel)
{
    set (1, 0.99f);
    const auto out = renderModel (model, { noteOn (57, 100) }, 44100 * 4 + 4410);
    const double early = rmsOf (out, 44100, 44100 + 4410);
    const double late = rmsOf (out, 44100 * 4, 44100 * 4 + 4410);
    // Compares a 100 ms window at 1 s with one at 4 s; the two levels must match within half a
    // decibel.
    EXPECT_NEAR (decibels (late / early), 0.0, 0.5);
}

TEST_F (DX10Fixture, ThePedalDefersNoteOffs)
{
    // Controller 64 at 127 holds the pedal down, so the later note-off only marks the voice with
    // pedalHeldNote and it keeps sounding.
    renderModel (model, { juce::MidiMessage::controllerEvent (1, 64, 127), noteOn (60, 100) }, 256);
    renderModel (model, { noteOff (60) }, 256);
    EXPECT_EQ (model.getVoice (0).note, DX10::pedalHeldNote);
    const float held = model.getVoice (0).level;
    EXPECT_GT (held, 0.0f);

    renderModel (model, { juce::MidiMessage::controllerEvent (1, 64, 0) }, 1);
    const float released = model.getVoice (0).level;
    renderModel (model, {}, 1000);
    // Controller 64 at 0 lifts the pedal, and the deferred release must take the level below 90%
    // within 1000 samples.
    EXPECT_LT (model.getVoice (0).level, released * 0.9f) << "released when the pedal came up";
}

TEST_F (DX10Fixture, AllNotesOffFadesEveryVoiceAt099PerSample)
{
    set (1, 0.99f);
    renderModel (model, { noteOn (60, 100), noteOn (64, 100) }, 256);
    const float level = model.getVoice (1).level;
    renderModel (model, { juce::MidiMessage::controllerEvent (1, 123, 0) }, 100);
    // Controller 123 must scale the level by 0.99 on each sample: after 100 samples that is about
    // 0.366 of the starting level.
    EXPECT_NEAR (model.getVoice (1).level, level * std::pow (0.99f, 100.0f), level * 1.0e-4f);
}

TEST (DX10, TheWaveshaperIsZeroWhereThePhaseWraps)
{
    for (float waveform : { 0.0f, 0.5f, 1.0f })
    {
        // Waveforms 0, 0.5 and 1 give richness 0.5, -0.25 and -2.5; the output at phase plus or
        // minus 1 must be zero for each.
        const float richness = 0.5f - 3.0f * waveform * waveform;
        EXPECT_FLOAT_EQ (DX10::shape (1.0f, richness), 0.0f) << waveform;
        EXPECT_FLOAT_EQ (DX10::shape (-1.0f, richness), 0.0f) << waveform;
    }
}

TEST (DX10, NamesAndDisplays)
{
    EXPECT_EQ (DX10::parameterName (0), "Attack  ");
    EXPECT_EQ (DX10::parameterName (14), "Mod Thru");
    EXPECT_EQ (DX10::parameterName (15), "LFO Rate");
    // Names are padded to eight characters. Index 15 and the out-of-range index 40 both give "LFO
    // Rate".
    EXPECT_EQ (DX10::parameterName (40), "LFO Rate");

    struct Case
    {
        int index;
        float value;
        const char* text;
    };

    const Case cases[] = {
        { 3, 1.0f, "40" }, { 4, 0.4f, "0.032" }, { 4, 0.5f, "0.250" }, { 4, 0.6f, "0.333" }, { 4, 0.7f, "0.500" },
        { 4, 0.8f, "0.667" }, { 4, 1.0f, "0.750" }, { 11, 0.5f, "0" }, { 11, 0.0f, "-3" }, { 11, 1.0f, "3" },
        { 12, 0.5f, "0" }, { 15, 0.5f, "6.25" }, { 0, 0.25f, "25" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DX10::parameterDisplay (c.index, c.value), c.text) << c.index << " " << c.value;
}
} // namespace corvane
