/*
 * Tests SD1Effect, an overdrive built per model number, through its defaults and texts, the shelf
 * pair and tone that settle into its OverdriveSetup, its output gain curve, its saved state and
 * its logged refusals. Parameterised signal tests run models 0 and 1 with the oversampling
 * parameter at 0 and 1, comparing the output with the chain's parts measured one at a time.
 * Changes are read from getSetup() only after a block has run, since pending changes reach the
 * chain during processBlock.
 */
#include "Effects/SD1Effect.h"

#include "Effects/EffectTestSupport.h"
#include "Support/PluckedString.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane
{
using test::toneAmplitude;

namespace
{
constexpr int rate = 48000;

double decibels (double g) { return 20.0 * std::log10 (g); }

/** Runs one silent block so that pending changes reach the chain. */
void runOneBlock (SD1Effect& pedal, int sampleRate = rate)
{
    // The 64-sample stereo buffer is both input and output, and the frame keeps its default
    // values.
    VorlanFrame frame;
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    pedal.processBlock (buffer, buffer, sampleRate, frame);
}

// Measures one clipper type alone at drive 0: a 1 kHz sine of the given amplitude runs for half a
// second at innerRate, and the 1 kHz level toneAmplitude finds in the output is divided by that
// amplitude.
template <typename Clipper>
double clipperGain (double amplitude, int innerRate)
{
    Clipper clipper;
    clipper.setDrive (0.0);
    clipper.setSampleRate (innerRate);
    std::vector<double> x ((size_t) innerRate / 2), y (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = amplitude * std::sin (2.0 * std::numbers::pi * 1000.0 * (double) i / innerRate);
    clipper.process (x.data(), y.data(), (int) x.size());
    // The double output is copied into a float buffer because toneAmplitude takes a
    // juce::AudioBuffer<float>.
    juce::AudioBuffer<float> b (1, (int) y.size());
    for (size_t i = 0; i < y.size(); ++i)
        b.setSample (0, (int) i, (float) y[i]);
    return toneAmplitude (b, 1000.0, innerRate, innerRate / 4) / amplitude;
}

// Runs a 0.1-amplitude sine for half a second at 48 kHz through any float in/out process and
// returns its gain at that frequency as a ratio.
double filterGain (auto&& process, double frequency)
{
    std::vector<float> s = test::sine (0.1, frequency, rate, rate / 2);
    juce::AudioBuffer<float> b (1, (int) s.size());
    process (s.data(), b.getWritePointer (0), (int) s.size());
    return toneAmplitude (b, frequency, rate, rate / 4) / 0.1;
}

// Peak over root mean square of channel 0 only; a pure sine gives sqrt 2, about 1.414, and
// clipping lowers it.
double crestFactor (const juce::AudioBuffer<float>& b)
{
    double peak = 0.0, squares = 0.0;
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const double v = b.getSample (0, i);
        peak = std::max (peak, std::abs (v));
        squares += v * v;
    }
    return peak / std::sqrt (squares / b.getNumSamples());
}
} // namespace

TEST (SD1Effect, NewModuleDefaults)
{
    // Models 0 and 1 have their own names, and model 5 reads like model 1.
    const std::pair<int, const char*> models[] = { { 0, "VD1 Overdrive" }, { 1, "VS9 Screamer" }, { 5, "VS9 Screamer" } };
    for (const auto& [model, name] : models)
    {
        SD1Effect pedal (model);
        EXPECT_EQ (pedal.getName(), name);
        EXPECT_EQ (pedal.getDescriptiveName(), "Overdrive Pedal");
        EXPECT_EQ (pedal.getEditorKind(), 1);
        EXPECT_EQ (pedal.getParameter (0), 0.5f);
        EXPECT_EQ (pedal.getParameter (1), 0.5f);
        // Oversampling defaults to 1.0 and reads x2; the signal tests treat 0.5 and above as a
        // doubled inner rate.
        EXPECT_EQ (pedal.getParameter (2), 1.0f);
        EXPECT_EQ (pedal.getParameterText (2), "x2");
        EXPECT_NEAR (pedal.getParameter (3), 0.4444f, 1e-4f);
        // getNumParameters reports 2 while indices 2 and 3 still answer; index 4 is named error
        // and index 7 reads 0.
        EXPECT_EQ (pedal.getNumParameters(), 2);
        EXPECT_EQ (pedal.getParameterName (3), "Shelf");
        EXPECT_EQ (pedal.getParameterName (4), "error");
        EXPECT_EQ (pedal.getParameterText (0), "50");
        EXPECT_EQ (pedal.getParameterText (7), "0");
        EXPECT_EQ (pedal.getProgramName (3), "default");
        EXPECT_EQ (pedal.getCurrentProgramName(), "Default");
    }
    // A model other than 0 runs the second pedal's clipper and tone filter.
    SD1Effect odd (5);
    // The setup is cast to non-const to call toneFilter(), and matching addresses show it hands
    // back the member itself.
    EXPECT_EQ (&odd.getSetup().ts9Tone, &const_cast<OverdriveSetup&> (odd.getSetup()).toneFilter());
}

TEST (SD1Effect, ShelfSetsThePairAndDoesNotSurviveAPrepare)
{
    SD1Effect pedal (0);
    runOneBlock (pedal); // prepared: a prepare resets the Shelf
    pedal.setParameter (3, 1.0f);
    runOneBlock (pedal);
    // Shelf 1.0 puts both shelves at unity gain.
    EXPECT_DOUBLE_EQ (pedal.getSetup().firstShelf.getGain(), 1.0);
    EXPECT_DOUBLE_EQ (pedal.getSetup().secondShelf.getGain(), 1.0);

    // Shelf 0 gives the pair 0.1 and 10, reciprocal gains whose shelves cancel, as the kit test
    // shows for 0.5 and 2.
    pedal.setParameter (3, 0.0f);
    runOneBlock (pedal);
    EXPECT_NEAR (pedal.getSetup().firstShelf.getGain(), 0.1, 1e-9);
    EXPECT_NEAR (pedal.getSetup().secondShelf.getGain(), 10.0, 1e-7);
    EXPECT_NEAR (pedal.getParameter (3), 0.0f, 1e-6f);

    // After release() the next block prepares the pedal again, so the 0 set above is lost and the
    // default returns.
    pedal.release();
    runOneBlock (pedal);
    EXPECT_NEAR (pedal.getParameter (3), 0.4444f, 1e-4f);
    EXPECT_DOUBLE_EQ (pedal.getSetup().firstShelf.getGain(), 0.5);
}

TEST (SD1Effect, ShelfBeyondItsRangeIsHeldAtTheEndsAndTheOutputStaysFinite)
{
    // At or below -1/9 the unheld value gave the shelves no or a negative gain: NaN until the next prepare.
    struct Case { float shelf; double firstGain; float reads; };
    // Values below the range are held at 0, first gain 0.1, and above it at 1, first gain 1.0;
    // -1/9 itself is held like -1.
    for (const auto c : { Case { -1.0f, 0.1, 0.0f }, Case { -1.0f / 9.0f, 0.1, 0.0f }, Case { 2.0f, 1.0, 1.0f } })
    {
        SCOPED_TRACE (c.shelf);
        SD1Effect pedal (0);
        runOneBlock (pedal); // prepared: a prepare resets the Shelf
        pedal.setParameter (3, c.shelf);
        const auto out = test::processInBlocks (pedal, test::stereoOf (test::sine (0.4, 110.0, rate, 4096)), rate, { 256 });

        EXPECT_NEAR (pedal.getSetup().firstShelf.getGain(), c.firstGain, 1e-9);
        EXPECT_NEAR (pedal.getParameter (3), c.reads, 1e-6f);
        bool finite = true;
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                finite = finite && std::isfinite (out.getSample (ch, i));
        EXPECT_TRUE (finite);
        // Besides staying finite the output must carry signal above 0.01, so holding the value
        // does not silence the pedal.
        EXPECT_GT (out.getMagnitude (0, 0, out.getNumSamples()), 0.01f);
    }
}

TEST (SD1Effect, ToneSurvivesAnOversamplingChange)
{
    SD1Effect pedal (1);
    // Tone is set and applied before the oversampling change, so the test shows it survives the
    // move to factor 1.
    pedal.setParameter (1, 0.8f);
    runOneBlock (pedal);
    pedal.setParameter (2, 0.0f);
    runOneBlock (pedal);
    EXPECT_EQ (pedal.getSetup().getFactor(), 1);
    EXPECT_EQ (pedal.getParameter (1), 0.8f);
    EXPECT_EQ (const_cast<OverdriveSetup&> (pedal.getSetup()).toneFilter().getTone(), 0.8f);
}

TEST (SD1Effect, OutputGainFallsWithDriveUpTo0_334)
{
    // The gain falls from 0.3015 at drive 0 to 0.1942 by drive 0.334 and stays there up to drive
    // 1.
    const std::pair<float, float> gains[] = { { 0.0f, 0.3015f }, { 0.2f, 0.2265f }, { 0.5f, 0.1942f }, { 0.334f, 0.1942f }, { 1.0f, 0.1942f } };
    for (const auto& [drive, gain] : gains)
        EXPECT_NEAR (SD1Effect::outputGain (drive), gain, 1e-4f) << drive;
    EXPECT_EQ (SD1Effect::outputGain (0.5f), SD1Effect::outputGain (1.0f));
}

TEST (SD1Effect, StateHoldsDriveAndTone)
{
    SD1Effect pedal (0);
    juce::MemoryBlock state;
    pedal.getStateInformation (state);
    // The saved state holds drive and tone as two bare floats, 0.5 each by default, with no
    // leading float.
    EXPECT_EQ (state, test::floatState ({ 0.5f, 0.5f }));

    pedal.setStateInformation (test::floatState ({ 0.2f, 0.9f }).getData(), 8);
    EXPECT_EQ (pedal.getParameter (0), 0.2f);
    EXPECT_EQ (pedal.getParameter (1), 0.9f);

    // States of four, twelve and zero bytes are ignored without any change.
    for (const auto& ignored : { test::floatState ({ 0.1f }), test::floatState ({ 0.1f, 0.1f, 0.1f }), juce::MemoryBlock() })
        pedal.setStateInformation (ignored.getData(), (int) ignored.getSize());
    EXPECT_EQ (pedal.getParameter (0), 0.2f);

    test::CapturingLogger log;
    // A drive of 2 refuses the whole state: tone stays at 0.9 although its new 0.1 is valid, and
    // one error is logged.
    pedal.setStateInformation (test::floatState ({ 2.0f, 0.1f }).getData(), 8);
    EXPECT_EQ (pedal.getParameter (0), 0.2f);
    EXPECT_EQ (pedal.getParameter (1), 0.9f);
    EXPECT_EQ (log.lines, juce::StringArray ({ "Error: Drive must be a value between 0 and 1" }));
}

TEST (SD1Effect, RefusedValuesAreLoggedAndChangeNothing)
{
    test::CapturingLogger log;
    SD1Effect pedal (1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Out-of-range and NaN drive and tone, and a NaN shelf, must not throw; each is logged once in
    // call order and leaves its value as it was.
    EXPECT_NO_THROW (pedal.setParameter (0, 1.01f));
    EXPECT_NO_THROW (pedal.setParameter (1, -0.1f));
    EXPECT_NO_THROW (pedal.setParameter (0, nan));
    EXPECT_NO_THROW (pedal.setParameter (1, nan));
    EXPECT_NO_THROW (pedal.setParameter (3, nan));
    EXPECT_EQ (log.lines, juce::StringArray ({ "Error: Drive must be a value between 0 and 1", "Error: Tone is outside the interval [0,1]",
                                               "Error: Drive must be a value between 0 and 1", "Error: Tone is outside the interval [0,1]",
                                               "Error: Shelf must be a finite number" }));
    EXPECT_EQ (pedal.getParameter (0), 0.5f);
    EXPECT_EQ (pedal.getParameter (1), 0.5f);
    // The ends 0 and 1 are inside the accepted range.
    pedal.setParameter (0, 0.0f);
    pedal.setParameter (1, 1.0f);
    EXPECT_EQ (pedal.getParameter (0), 0.0f);
    EXPECT_EQ (pedal.getParameter (1), 1.0f);
}

class PedalSignals : public ::testing::TestWithParam<float> // the Oversampling value
{
};

TEST_P (PedalSignals, SmallSignalsFollowTheChainAtDriveZero)
{
    // The clipper runs at the inner rate, twice 48 kHz when oversampling is on.
    const int innerRate = GetParam() >= 0.5f ? 2 * rate : rate;
    ButterworthFilter highPass;
    highPass.setup (ButterworthFilter::Kind::highPass, 80.0, 2, rate);
    const double highPassGain = filterGain ([&] (const float* in, float* out, int n) {
        std::vector<double> v (in, in + n);
        highPass.process (v.data(), n);
        std::copy (v.begin(), v.end(), out);
    },
                                            1000.0);

    for (int model : { 0, 1 })
    {
        SD1Effect pedal (model);
        pedal.setParameter (0, 0.0f);
        pedal.setParameter (2, GetParam());

        std::unique_ptr<PedalToneFilter> tone;
        if (model == 0)
            tone = std::make_unique<SD1ToneCoefficients>();
        else
            tone = std::make_unique<TS9ToneCoefficients>();
        tone->setSampleRate (rate);
        tone->setTone (0.5f);
        // Tone 0.5 matches the pedal's default tone, since the pedal's tone is not set here.
        const double toneGain = filterGain ([&] (const float* in, float* out, int n) { tone->process (in, out, n); }, 1000.0);
        // At 0.001 the signal stays small enough for each part to act as a plain gain, so the part
        // gains can be multiplied.
        const double clipper = model == 0 ? clipperGain<SD1OverdriveFilter> (0.001, innerRate) : clipperGain<TS9OverdriveFilter> (0.001, innerRate);

        const auto out = test::processInBlocks (pedal, test::stereoOf (test::sine (0.001, 1000.0, rate, rate / 2)), rate, { 256 });
        const double measured = toneAmplitude (out, 1000.0, rate, rate / 4) / 0.001;
        // The expected level is the product of the 80 Hz second-order high-pass, the clipper, the
        // tone filter and the drive-0 output gain, all at 1 kHz, compared in dB within 0.5.
        EXPECT_NEAR (decibels (measured), decibels (highPassGain * clipper * toneGain * SD1Effect::outputGain (0.0f)), 0.5) << model;
    }
}

TEST_P (PedalSignals, PluckedNoteAtFullDriveComesOutClipped)
{
    // A quickly decaying note: clipping holds its level up, so the crest
    // factor over the note falls.
    test::PluckedString string;
    string.sampleRate = rate;
    string.decaySeconds = 0.4;
    std::vector<float> note;
    string.addNote (note, 33.0, 0.5, 0, rate, rate / 10);
    const auto in = test::stereoOf (note);

    for (int model : { 0, 1 })
    {
        SD1Effect pedal (model);
        pedal.setParameter (0, 1.0f);
        pedal.setParameter (2, GetParam());
        const auto out = test::processInBlocks (pedal, in, rate, { 256 });
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (0, i)));
        // The clipped crest factor must fall below 0.8 of the input's for both models and both
        // oversampling settings.
        EXPECT_LT (crestFactor (out), 0.8 * crestFactor (in)) << model;
    }
}

TEST_P (PedalSignals, BlockCuttingDoesNotChangeTheOutput)
{
    for (int model : { 0, 1 })
    {
        // Each call builds a new pedal, so every block layout starts from the same state.
        auto render = [&] (const std::vector<int>& sizes) {
            SD1Effect pedal (model);
            pedal.setParameter (0, 0.8f);
            pedal.setParameter (2, GetParam());
            return test::processInBlocks (pedal, test::stereoOf (test::sine (0.4, 110.0, rate, 6000)), rate, sizes);
        };
        const auto reference = render ({ 256 });
        for (const auto& sizes : { std::vector<int> { 1 }, std::vector<int> { 64 }, std::vector<int> { 1024 }, test::randomBlockSizes (100, 700, 9) })
            EXPECT_TRUE (test::bitIdentical (render (sizes), reference)) << model << " blocks of " << sizes.front();
    }
}

// Oversampling off at 0 and on at 1.
INSTANTIATE_TEST_SUITE_P (NoneAndX2, PedalSignals, ::testing::Values (0.0f, 1.0f));

TEST (SD1Effect, LongBlocksAndEmptyBuffersPass)
{
    SD1Effect pedal (0);
    test::expectLongAndEmptyBlocksPass (pedal);
}

TEST (SD1Effect, NoAllocationOnTheAudioThread)
{
    SD1Effect pedal (0);
    // At block 10 oversampling turns off, at block 20 tone, shelf and drive change together, and
    // at block 30 the pedal is released, so the counted blocks include an oversampling change,
    // several parameter updates and a fresh prepare.
    const std::function<void (int)> changes = [&] (int block) {
        if (block == 10)
            pedal.setParameter (2, 0.0f);
        if (block == 20)
            pedal.setParameter (1, 0.1f), pedal.setParameter (3, 0.7f), pedal.setParameter (0, 0.9f);
        if (block == 30)
            pedal.release();
    };
    EXPECT_EQ (test::allocationsOverBlocks (pedal, changes), 0u);
}

TEST (SD1EffectConcurrency, MessageThreadChangesWhileBlocksRun)
{
    SD1Effect pedal (1);
    const auto state = test::floatState ({ 0.3f, 0.6f });
    // Random values for the first four parameters, a state load, a save and a shelf read run
    // against the audio blocks.
    test::runBlocksAgainstChanges (pedal, [&] (juce::Random& random) {
        for (int i = 0; i < 4; ++i)
            pedal.setParameter (i, random.nextFloat());
        pedal.setStateInformation (state.getData(), (int) state.getSize());
        juce::MemoryBlock saved;
        pedal.getStateInformation (saved);
        (void) pedal.getParameter (3);
    });
}
} // namespace corvane
