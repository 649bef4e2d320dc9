/*
 * Measures the amplifier module's gains, names, programs, state and processing against its parts
 * run alone: the tone stack through ToneStackCoefficients, and each circuit stage through a stage
 * template, each fed a one-second sine and measured with toneAmplitude. The parametrised tests
 * repeat the signal checks with oversampling off (0) and x2 (1), where x2 measures the stages at
 * 96000 instead of 48000. Further tests cover refused values, block-size independence, aliasing,
 * allocation-free processing, concurrent changes and registration by exact name.
 */
#include "Effects/AmpEffect.h"

#include "Effects/EffectTestSupport.h"
#include "Engine/Dsp/FastMathTables.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane
{
using test::toneAmplitude;

namespace
{
/** The amplitude out of a module for a sine in channel 0, after half a second. */
double ampGainAt (AmpEffect& amp, double amplitude, double frequency, int sampleRate = 48000)
{
    // One second of sine in channel 0 at the given rate, processed in 256-sample blocks; the level
    // is divided by the input amplitude to give a linear gain.
    const auto in = test::stereoOf (test::sine (amplitude, frequency, sampleRate, sampleRate));
    const auto out = test::processInBlocks (amp, in, sampleRate, { 256 });
    return toneAmplitude (out, frequency, sampleRate, sampleRate / 2) / amplitude;
}

double toneStackGain (float low, float middle, float high, double frequency, int sampleRate = 48000)
{
    // Runs the tone stack alone on a 0.1 amplitude sine in one call over the whole second, so its
    // gain leaves out the circuit and the input and output gains.
    ToneStackCoefficients stack;
    stack.setSampleRate (sampleRate);
    stack.setKnobs (low, middle, high);
    juce::AudioBuffer<float> b (1, sampleRate);
    const auto s = test::sine (0.1, frequency, sampleRate, sampleRate);
    stack.process (s.data(), b.getWritePointer (0), sampleRate);
    return toneAmplitude (b, frequency, sampleRate, sampleRate / 2) / 0.1;
}

/** Small-signal gain of a circuit stage alone at a rate. */
template <typename Stage>
double stageGain (double amplitude, double frequency, int rate)
{
    // The sine is built in doubles because the stage processes doubles, and is converted to float
    // only for measuring.
    Stage stage;
    stage.setSampleRate (rate);
    std::vector<double> x ((size_t) rate), y ((size_t) rate);
    for (int i = 0; i < rate; ++i)
        x[(size_t) i] = amplitude * std::sin (2.0 * std::numbers::pi * frequency * i / rate);
    stage.process (x.data(), y.data(), rate);
    juce::AudioBuffer<float> b (1, rate);
    for (int i = 0; i < rate; ++i)
        b.setSample (0, i, (float) y[(size_t) i]);
    return toneAmplitude (b, frequency, rate, rate / 2) / amplitude;
}

// Gains are compared in dB, so the tolerances below are in dB.
double decibels (double g) { return 20.0 * std::log10 (g); }
} // namespace

// Expected input and output gains for each kind and drive. The output gain is checked to a
// relative 1e-4, and kind 0 has unity gains even at drive 0.7.
TEST (AmpEffect, GainsOfEachKind)
{
    struct Case
    {
        int kind;
        float drive, in, out;
    };
    const Case cases[] = { { 2, 0.25f, 0.025625f, 70.02f }, { 1, 0.25f, 2.5625f, 0.016947f }, { 2, 0.0f, 0.01f, 171.45f },
                           { 1, 0.0f, 1.0f, 0.042642f }, { 0, 0.7f, 1.0f, 1.0f } };
    for (const auto& c : cases)
    {
        const auto g = AmpEffect::gainsFor (c.kind, c.drive);
        EXPECT_NEAR (g.in, c.in, 1e-6f) << c.kind << " " << c.drive;
        EXPECT_NEAR (g.out, c.out, 1e-4f * c.out) << c.kind << " " << c.drive;
    }
}

// The unknown kind 7 is named like kind 0. Only four parameters are counted, yet index 4 has a
// name and a value; index 5 is named error, and index 9 gives the text 0 and the value 0.
TEST (AmpEffect, NamesProgramsAndTexts)
{
    const std::pair<int, const char*> names[] = { { 0, "Venno Amp" }, { 1, "Tube Amp" }, { 2, "Solid State Amp" }, { 7, "Venno Amp" } };
    for (const auto& [kind, name] : names)
    {
        AmpEffect amp (kind);
        EXPECT_EQ (amp.getName(), name);
        EXPECT_EQ (amp.getDescriptiveName(), name);
        EXPECT_EQ (amp.getEditorKind(), 1);
    }

    AmpEffect amp (1);
    EXPECT_EQ (amp.getNumParameters(), 4);
    const char* parameterNames[] = { "Drive", "Low", "Mid", "High", "Oversampling", "error" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (amp.getParameterName (i), parameterNames[i]);

    EXPECT_EQ (amp.getParameter (0), 0.25f);
    EXPECT_EQ (amp.getParameterText (0), "25");
    EXPECT_EQ (amp.getParameterText (1), "50");
    EXPECT_EQ (amp.getParameterText (9), "0");
    EXPECT_EQ (amp.getParameter (9), 0.0f);

    // Oversampling switches at 0.5: 0.49 reads None and 0.5 reads x2.
    amp.setParameter (4, 0.49f);
    EXPECT_EQ (amp.getParameterText (4), "None");
    amp.setParameter (4, 0.5f);
    EXPECT_EQ (amp.getParameterText (4), "x2");

    EXPECT_EQ (amp.getNumPrograms(), 3);
    juce::StringArray programs;
    amp.getProgramNames (programs);
    EXPECT_EQ (programs, juce::StringArray ({ "Clean", "Crunch", "Overdrive" }));
    EXPECT_EQ (amp.getProgramName (5), "default");

    // The current program follows the drive: 0.66 reads Overdrive, 0.33 reads Crunch and 0.25
    // reads Clean.
    const std::pair<float, const char*> thresholds[] = { { 0.66f, "Overdrive" }, { 0.33f, "Crunch" }, { 0.25f, "Clean" } };
    for (const auto& [drive, program] : thresholds)
    {
        amp.setParameter (0, drive);
        EXPECT_EQ (amp.getCurrentProgramName(), program) << drive;
    }

    // Choosing program 1 sets drive and high to 0.5, overwriting the values set just before.
    amp.setParameter (0, 0.9f);
    amp.setParameter (3, 0.1f);
    amp.setCurrentProgram (1);
    EXPECT_EQ (amp.getParameter (0), 0.5f);
    EXPECT_EQ (amp.getParameter (3), 0.5f);
    EXPECT_EQ (amp.getCurrentProgramName(), "Crunch");

    std::vector<int> layout;
    amp.getParameterLayout (2, layout);
    EXPECT_EQ (layout, (std::vector<int> { 0, -2, 1, 2, 3, -2 }));
}

// The state holds drive, low, mid and high only. Restoring it leaves oversampling as it was, so a
// fresh module stays at 0 and the module that had 1 keeps it. A twelve-byte state changes nothing.
TEST (AmpEffect, StateHoldsTheFourKnobsButNotOversampling)
{
    AmpEffect amp (2);
    amp.setParameter (0, 0.6f);
    amp.setParameter (1, 0.1f);
    amp.setParameter (2, 0.2f);
    amp.setParameter (3, 0.3f);
    amp.setParameter (4, 1.0f);
    juce::MemoryBlock state;
    amp.getStateInformation (state);
    EXPECT_EQ (state, test::floatState ({ 0.6f, 0.1f, 0.2f, 0.3f }));

    AmpEffect other (2);
    other.setStateInformation (state.getData(), (int) state.getSize());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (other.getParameter (i), amp.getParameter (i)) << i;
    EXPECT_EQ (other.getParameter (4), 0.0f);

    amp.setStateInformation (test::floatState ({ 0.1f, 0.1f, 0.1f }).getData(), 12);
    EXPECT_EQ (amp.getParameter (0), 0.6f);
    amp.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (amp.getParameter (4), 1.0f);
}

// Channels 1 and 2 start at 0.7 and -0.7 and must come back equal to channel 0's output, so their
// own input is not kept.
TEST (AmpEffect, OtherChannelsCopyChannelZeroAndLongOrEmptyBuffersPass)
{
    AmpEffect amp (1);
    VorlanFrame frame;
    juce::AudioBuffer<float> buffer (3, 256);
    for (int i = 0; i < 256; ++i)
    {
        buffer.setSample (0, i, 0.1f * std::sin (0.1f * i));
        buffer.setSample (1, i, 0.7f);
        buffer.setSample (2, i, -0.7f);
    }
    amp.processBlock (buffer, buffer, 48000, frame);
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ (buffer.getSample (1, i), buffer.getSample (0, i));
        EXPECT_EQ (buffer.getSample (2, i), buffer.getSample (0, i));
    }

    test::expectLongAndEmptyBlocksPass (amp);
}

class AmpSignals : public ::testing::TestWithParam<float> // the Oversampling value
{
};

TEST_P (AmpSignals, SmallSignalsFollowTheChain)
{
    const float oversampling = GetParam();
    // With oversampling at 0.5 or more, the stage is measured at 96000, twice the outer 48000.
    const int innerRate = oversampling >= 0.5f ? 96000 : 48000;
    const double stack = toneStackGain (0.5f, 0.5f, 0.5f, 1000.0);

    for (float drive : { 0.0f, 0.25f, 1.0f })
    {
        AmpEffect venno (0);
        venno.setParameter (0, drive);
        venno.setParameter (4, oversampling);
        EXPECT_NEAR (decibels (ampGainAt (venno, 0.01, 1000.0)), decibels (0.25 * stack), 0.2) << drive;
    }

    // Each circuit kind at an input small enough for its stage to stay linear.
    const std::pair<int, double> circuits[] = { { 1, 0.001 }, { 2, 0.01 } };
    for (const auto& [kind, amplitude] : circuits)
        for (float drive : { 0.0f, 0.5f })
        {
            const auto gains = AmpEffect::gainsFor (kind, drive);
            AmpEffect amp (kind);
            amp.setParameter (0, drive);
            amp.setParameter (4, oversampling);
            const double stage = kind == 1 ? stageGain<Triode2Filter> (amplitude * gains.in, 1000.0, innerRate)
                                           : stageGain<TransistorClassAFilter> (amplitude * gains.in, 1000.0, innerRate);
            EXPECT_NEAR (decibels (ampGainAt (amp, amplitude, 1000.0)), decibels (gains.in * stage * stack * gains.out), 0.5)
                << kind << " at drive " << drive;
        }
}

// At 5 kHz, setting high to 1 instead of 0 must lift the output by the tone stack's own difference
// within 0.1 dB. That difference must exceed 6 dB, so the comparison covers a real change.
TEST_P (AmpSignals, HighMovesTheTrebleAsTheToneStackDoes)
{
    AmpEffect dull (0), bright (0);
    for (auto* amp : { &dull, &bright })
        amp->setParameter (4, GetParam());
    dull.setParameter (3, 0.0f);
    bright.setParameter (3, 1.0f);

    const double measured = decibels (ampGainAt (bright, 0.01, 5000.0) / ampGainAt (dull, 0.01, 5000.0));
    const double expected = decibels (toneStackGain (0.5f, 0.5f, 1.0f, 5000.0) / toneStackGain (0.5f, 0.5f, 0.0f, 5000.0));
    EXPECT_GT (expected, 6.0);
    EXPECT_NEAR (measured, expected, 0.1);
}

// Each kind at drive 0.6 must give bit-identical output whether the 6000 samples come in blocks of
// 256, 1, 64 or 1024, or in random sizes.
TEST_P (AmpSignals, BlockCuttingDoesNotChangeTheOutput)
{
    for (int kind : { 0, 1, 2 })
    {
        auto render = [&] (const std::vector<int>& sizes) {
            AmpEffect amp (kind);
            amp.setParameter (0, 0.6f);
            amp.setParameter (4, GetParam());
            return test::processInBlocks (amp, test::stereoOf (test::sine (0.3, 110.0, 48000, 6000)), 48000, sizes);
        };
        const auto reference = render ({ 256 });
        for (const auto& sizes : { std::vector<int> { 1 }, std::vector<int> { 64 }, std::vector<int> { 1024 }, test::randomBlockSizes (100, 700, 3) })
            EXPECT_TRUE (test::bitIdentical (render (sizes), reference)) << kind << " blocks of " << sizes.front();
    }
}

INSTANTIATE_TEST_SUITE_P (NoneAndX2, AmpSignals, ::testing::Values (0.0f, 1.0f));

TEST (AmpEffect, OversamplingLowersTheAlias)
{
    // The cubic term's third harmonic of 10 kHz (30 kHz) folds to 18 kHz at 48 kHz.
    auto aliasLevel = [] (float oversampling) {
        AmpEffect amp (0);
        amp.setParameter (4, oversampling);
        const auto out = test::processInBlocks (amp, test::stereoOf (test::sine (0.8, 10000.0, 48000, 48000)), 48000, { 256 });
        return toneAmplitude (out, 18000.0, 48000, 4800);
    };
    // With x2, the 18 kHz component must fall by more than 10 dB.
    EXPECT_LT (decibels (aliasLevel (1.0f)), decibels (aliasLevel (0.0f)) - 10.0);
}

// An out-of-range low, a NaN drive and an infinite high are each refused with a log line and no
// throw. The state restore also stops at its low, leaving mid and high at 0.5.
TEST (AmpEffect, RefusedValuesChangeNothingAndAreLogged)
{
    test::CapturingLogger log;
    AmpEffect amp (1), untouched (1);

    EXPECT_NO_THROW (amp.setParameter (1, 1.5f));
    EXPECT_NO_THROW (amp.setParameter (0, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_NO_THROW (amp.setParameter (3, std::numeric_limits<float>::infinity()));
    const auto state = test::floatState ({ 0.4f, 1.5f, 0.1f, 0.1f });
    EXPECT_NO_THROW (amp.setStateInformation (state.getData(), (int) state.getSize()));

    EXPECT_EQ (log.lines, juce::StringArray ({ "Error: Low is outside the interval [0,1]", "Error: Drive must be a finite number",
                                               "Error: high is outside the interval [0,1]", "Error: Low is outside the interval [0,1]" }));
    EXPECT_EQ (amp.getParameter (0), 0.4f); // the state's drive came before its refused low
    EXPECT_EQ (amp.getParameter (1), 0.5f);
    EXPECT_EQ (amp.getParameter (2), 0.5f);
    EXPECT_EQ (amp.getParameter (3), 0.5f);

    // With the drive back at 0.25, the output must equal an untouched module's exactly, so no
    // refused value left a trace.
    amp.setParameter (0, 0.25f);
    EXPECT_EQ (ampGainAt (amp, 0.001, 1000.0), ampGainAt (untouched, 0.001, 1000.0));
}

// The count covers steady blocks plus an oversampling switch at block 10, a mid change at block 20
// and a release at block 30, and none of these may allocate.
TEST (AmpEffect, SteadyBlocksOversamplingSwitchesAndRateChangesDoNotAllocate)
{
    AmpEffect amp (1);
    const std::function<void (int)> changes = [&] (int block) {
        if (block == 10)
            amp.setParameter (4, 1.0f);
        if (block == 20)
            amp.setParameter (2, 0.8f);
        if (block == 30)
            amp.release();
    };
    EXPECT_EQ (test::allocationsOverBlocks (amp, changes), 0u);
}

TEST (AmpEffectConcurrency, MessageThreadChangesWhileBlocksRun)
{
    AmpEffect amp (2);
    const auto state = test::floatState ({ 0.3f, 0.2f, 0.7f, 0.4f });
    // Each round of changes sets all five parameters at random, picks a program, restores and
    // saves state, and reads a text, all while blocks run.
    test::runBlocksAgainstChanges (amp, [&] (juce::Random& random) {
        for (int i = 0; i < 5; ++i)
            amp.setParameter (i, random.nextFloat());
        amp.setCurrentProgram (random.nextInt (3));
        amp.setStateInformation (state.getData(), (int) state.getSize());
        juce::MemoryBlock saved;
        amp.getStateInformation (saved);
        (void) amp.getParameterText (4);
    });
}
} // namespace corvane

#include "Effects/EffectModules.h"
#include "Engine/Processors/BuiltInModuleRegistry.h"

namespace corvane
{
// Tube Amp (HQ) builds a module named Tube Amp, and the lowercase name builds nothing, so lookup
// is case-sensitive.
TEST (EffectModules, RegistersTheAmplifiersByExactName)
{
    BuiltInModuleRegistry registry;
    registerEffectModules (registry);

    const std::pair<const char*, const char*> made[] = {
        { "Venno Amp", "Venno Amp" }, { "Tube Amp", "Tube Amp" }, { "Tube Amp (HQ)", "Tube Amp" }, { "Solid State Amp", "Solid State Amp" }
    };
    for (const auto& [asked, name] : made)
    {
        const auto module = registry.create (asked, 20);
        ASSERT_NE (module, nullptr) << asked;
        EXPECT_EQ (module->getName(), name);
    }
    EXPECT_EQ (registry.create ("tube amp", 20), nullptr);
}
} // namespace corvane
