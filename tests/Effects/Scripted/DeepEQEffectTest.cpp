/*
 * Checks DeepEQEffect by pushing sine buffers through process in 256-sample blocks, with a
 * VorlanFrame whose notes decide which harmonics the bands follow. The tests cover the band range,
 * the name, the parameter count and the default program. They check that an empty frame passes the
 * left channel and copies it to the right, and that a band slider lifts a note's harmonic by the
 * gain its text shows. They also cover the smoothing value each program sets and its survival
 * through saved state, finite output at a low rate and the top note, and the exact bytes of the
 * editor layout.
 */
#include "Effects/Scripted/DeepEQEffect.h"
#include "Effects/Scripted/ScriptedFixtures.h"
#include "Engine/Processors/ScriptedEditorStream.h"

#include <gtest/gtest.h>

namespace corvane::test
{
namespace
{
// Measures the effect's gain in dB at one frequency. It processes 48000 samples of sine at hz,
// adding a note of notePitch only when notePitch is above zero. It then compares output and input
// RMS over samples 36000 to 48000 only, so the early part of the run is left out of the figure.
double gainDb (DeepEQEffect& eq, double hz, int notePitch, double rate = 48000.0)
{
    VorlanFrame frame;
    if (notePitch > 0)
        addNote (frame, notePitch);
    auto audio = sine (hz, rate, 48000);
    const auto input = audio;
    processInBlocks (eq, audio, frame);
    // Example: an output RMS four times the input's gives 20·log10(4) ≈ 12.04 dB.
    return 20.0 * std::log10 (rms (audio, 0, 36000, 48000) / rms (input, 0, 36000, 48000));
}
} // namespace

TEST (DeepEQEffect, BandsSpanE1ToTheTopOfTheKeyboard)
{
    DeepEQEffect eq (20);
    // 41.2034 Hz is E1 in 440 Hz tuning, and 14080 Hz is 440·32, five octaves above A4.
    EXPECT_NEAR (eq.getBank().bands.front().centre, 41.2034f, 0.001f);
    EXPECT_NEAR (eq.getBank().bands.back().centre, 14080.0f, 0.1f);
    EXPECT_EQ (eq.getName(), "Rara Vevevuve RI");
    EXPECT_EQ (eq.getNumParameters(), 13);
    EXPECT_EQ (eq.getCurrentProgramName(), "Natural");
}

TEST (DeepEQEffect, WithoutNotesTheOutputIsTheInputOnBothChannels)
{
    DeepEQEffect eq (20);
    eq.prepare (48000, 256);
    VorlanFrame frame;
    auto audio = sine (330.0, 48000.0, 4096);
    for (int i = 0; i < 4096; ++i)
        audio.setSample (1, i, 0.1f); // the right channel is replaced by the left
    const auto input = audio;
    processInBlocks (eq, audio, frame);
    for (int i = 0; i < 4096; ++i)
    {
        ASSERT_NEAR (audio.getSample (0, i), input.getSample (0, i), 1e-6f) << i;
        ASSERT_EQ (audio.getSample (1, i), audio.getSample (0, i)) << i;
    }
}

TEST (DeepEQEffect, TheOctaveSliderLiftsTheSecondHarmonicOfANote)
{
    DeepEQEffect eq (20);
    eq.prepare (48000, 256);
    eq.setParameter (11, 0.0f);  // the fastest glide
    // The slider maps 0..1 linearly onto -24..+24 dB, so 0.75·48 − 24 = +12.
    eq.setParameter (2, 0.75f);  // "2. Octave" at +12 dB
    EXPECT_EQ (eq.getParameterText (2), "12 dB");
    // Note 45 is A2 at 110 Hz, so 220 Hz is its second harmonic and gets the lift, while the
    // fundamental at 110 Hz stays near 0 dB.
    EXPECT_NEAR (gainDb (eq, 220.0, 45), 12.0, 0.5); // A2: 110 Hz
    EXPECT_NEAR (gainDb (eq, 110.0, 45), 0.0, 0.5);
}

TEST (DeepEQEffect, ProgramsAndAttackSetTheSmoothingTimeAndTexts)
{
    DeepEQEffect eq (20);
    eq.prepare (48000, 256);
    // The stored smoothing value and the attack's shown text use different numbers, so both are
    // pinned.
    EXPECT_EQ (eq.getSmoothingValue(), 334);
    EXPECT_EQ (eq.getParameterText (11), "347 ms");
    EXPECT_EQ (eq.getParameterText (5), "0 dB");
    EXPECT_EQ (eq.getParameterText (0), "0");
    eq.setCurrentProgram (3);
    EXPECT_EQ (eq.getSmoothingValue(), 0);
    EXPECT_EQ (eq.getCurrentProgramName(), "Pluck");
    EXPECT_EQ (eq.getParameterText (1), "-24 dB");
    eq.setCurrentProgram (0);
    EXPECT_EQ (eq.getSmoothingValue(), 334);
    eq.setCurrentProgram (1);
    EXPECT_EQ (eq.getSmoothingValue(), 330);
    // Program 1 stores parameter 3 as 7.68 dB, normalised from the -24..+24 range.
    EXPECT_FLOAT_EQ (eq.getParameter (3), (7.6800013f + 24.0f) / 48.0f);

    juce::MemoryBlock state;
    eq.getStateInformation (state);
    DeepEQEffect other (20);
    // The state carries the current program, so the fresh instance reports program 1's name and
    // values.
    other.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (other.getCurrentProgramName(), "Harmonic");
    EXPECT_FLOAT_EQ (other.getParameter (3), eq.getParameter (3));
    other.setParameter (2, std::numeric_limits<float>::quiet_NaN()); // ignored
    EXPECT_FLOAT_EQ (other.getParameter (2), eq.getParameter (2));
}

TEST (DeepEQEffect, StaysFiniteAtLowRatesAndTheTopNote)
{
    // At 22050 Hz the top band's 14080 Hz centre lies above the 11025 Hz half rate.
    for (double rate : { 22050.0, 48000.0 })
    {
        DeepEQEffect eq (20);
        eq.prepare ((int) rate, 256);
        eq.setCurrentProgram (2);
        VorlanFrame frame;
        addNote (frame, 127);
        addNote (frame, 40);
        auto audio = sine (1000.0, rate, 8192);
        processInBlocks (eq, audio, frame);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (0, i))) << rate << " " << i;
    }
}

TEST (DeepEQEffect, WritesItsEditorLayoutByteForByte)
{
    DeepEQEffect eq (20);
    ScriptedEditorStream stream;
    ASSERT_TRUE (eq.createScriptedEditor (0, stream));
    // The byte count pins the encoding exactly, not just the record list.
    EXPECT_EQ (stream.getLength(), 253);
    const auto records = stream.parseLayout();
    // Records 0–7 are sliders, 8 is the title, 9–24 are sixteen labels and 25 is the knob for
    // parameter 11.
    ASSERT_EQ (records.size(), 8u + 1u + 16u + 1u);
    EXPECT_EQ (records[0].opcode, ScriptedEditorStream::slider);
    EXPECT_EQ (records[0].index, 1);
    EXPECT_EQ (records[0].displayIndex, 0);
    EXPECT_EQ (records[8].text, "----------- S T R I N G    H A R M O N I C S ----------");
    EXPECT_EQ (records[9].text, "1");
    EXPECT_EQ (records[9].x, 8);
    EXPECT_EQ (records[24].text, "oct");
    EXPECT_EQ (records[25].opcode, ScriptedEditorStream::knob);
    EXPECT_EQ (records[25].index, 11);

    ScriptedEditorStream other;
    // Editor 1 is accepted but writes nothing, and painting editor 0 reports false.
    EXPECT_TRUE (eq.createScriptedEditor (1, other));
    EXPECT_EQ (other.getLength(), 0);
    EXPECT_FALSE (eq.paintScriptedEditor (0, other));
}
} // namespace corvane::test
