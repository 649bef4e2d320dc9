/*
 * Tests ConvolverEffect, starting with generateCabinetImpulse. It must be deterministic per seed,
 * give 485 samples with a peak of 1 when given an empty buffer, ignore seed bits above 47, and
 * keep a larger buffer's size. Built-in, unknown-kind and file-based effects are checked through
 * fillInPluginDescription, their editor kind and their output. A deferred effect keeps no impulse
 * and shows a black preview. The effects are also run with test::runEffect to check a unit-impulse
 * response, the damping of high frequencies by every built-in cabinet, and silence from unreadable
 * or non-finite files. The last cases cover the constructor that searches for a matching seed
 * within a time budget, and impulseSpectrum.
 */
#include "Effects/Convolution/ConvolverEffect.h"

#include "Effects/Convolution/EffectSignals.h"
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Processors/ProcessorDescriptions.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace corvane
{
namespace
{
using Ptr = juce::ReferenceCountedObjectPtr<ConvolverEffect>;

// This is the seed of the first built-in cabinet, used as the reference in most cases.
constexpr std::uint64_t cabinet1 = CabinetSeeds[0].seed;

// Given an empty buffer, generateCabinetImpulse sizes it to the cabinet's own length, 485 mono
// samples.
juce::AudioBuffer<float> generated (std::uint64_t seed)
{
    juce::AudioBuffer<float> impulse;
    ConvolverEffect::generateCabinetImpulse (seed, impulse);
    return impulse;
}

juce::PluginDescription describe (ConvolverEffect& effect)
{
    juce::PluginDescription d;
    effect.fillInPluginDescription (d);
    return d;
}

/** Steady-state level in dB of a sine through the effect. */
double sineLevelDb (VSTHostProcessor& effect, double frequency, int rate)
{
    // The RMS is taken over samples 4096 to 8191, so the onset transient is skipped.
    const int length = 8192;
    juce::AudioBuffer<float> sine (2, length);
    for (int i = 0; i < length; ++i)
    {
        const auto x = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));
        sine.setSample (0, i, x);
        sine.setSample (1, i, x);
    }
    const auto out = test::runEffect (effect, sine, rate, 256);
    // The -300 dB floor gives silence a finite level.
    return juce::Decibels::gainToDecibels (out.getRMSLevel (0, length / 2, length / 2), -300.0f);
}

} // namespace

TEST (CabinetImpulseTest, ASeedAlwaysGivesTheSameCabinetAndOnlyItsLow48BitsCount)
{
    const auto first = generated (cabinet1);
    ASSERT_EQ (first.getNumChannels(), 1);
    ASSERT_EQ (first.getNumSamples(), 485);
    // The impulse is normalised so that its peak magnitude is 1.
    EXPECT_NEAR (first.getMagnitude (0, 485), 1.0f, 1e-6f);

    const auto again = generated (cabinet1);
    // XOR with 0xabcd shifted left by 48 changes only bits 48 to 63, and the output must stay
    // identical.
    const auto aboveBit47 = generated (cabinet1 ^ (0xabcdull << 48));
    const auto other = generated (CabinetSeeds[1].seed);
    int differing = 0;
    for (int i = 0; i < 485; ++i)
    {
        ASSERT_EQ (again.getSample (0, i), first.getSample (0, i));
        ASSERT_EQ (aboveBit47.getSample (0, i), first.getSample (0, i));
        differing += other.getSample (0, i) != first.getSample (0, i);
    }
    // A different built-in seed must differ in more than 400 of the 485 samples.
    EXPECT_GT (differing, 400);
}

TEST (CabinetImpulseTest, ALargerBufferKeepsItsShapeWithTheCabinetAtItsStart)
{
    // The buffer is zeroed, then given a 0.5 marker on channel 1 at sample 3, to show what
    // generation does to other channels.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.applyGain (0.0f);
    buffer.setSample (1, 3, 0.5f);
    // After generation the buffer keeps its 2 by 512 size. The cabinet fills channel 0's first 485
    // samples, the rest of channel 0 is zero, and channel 1, marker included, is cleared.
    ConvolverEffect::generateCabinetImpulse (cabinet1, buffer);
    const auto plain = generated (cabinet1);
    EXPECT_EQ (buffer.getNumSamples(), 512);
    for (int i = 0; i < 485; ++i)
        ASSERT_EQ (buffer.getSample (0, i), plain.getSample (0, i));
    for (int i = 485; i < 512; ++i)
        ASSERT_EQ (buffer.getSample (0, i), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 512), 0.0f);
}

TEST (ConvolverEffectTest, BuiltInCabinetDescription)
{
    // The true flag defers loading, so no rate or block size is needed to describe the effect.
    Ptr cabinet (new ConvolverEffect ("Cabinet 1", CabinetKind::cabinet, cabinet1, true, 0, 0));
    const auto d = describe (*cabinet);
    EXPECT_EQ (d.name, "Cabinet 1");
    EXPECT_EQ (d.descriptiveName, "Cabinet 1");
    EXPECT_EQ (d.pluginFormatName, "Built-in");
    EXPECT_EQ (d.category, "Cabinet");
    EXPECT_EQ (d.fileOrIdentifier, "1_1801053456648607582");
    // The cabinet kind gives uniqueId 2, while an unknown kind gives 1.
    EXPECT_EQ (d.uniqueId, 2);
    EXPECT_EQ (d.manufacturerName, "Vennor");
    EXPECT_EQ (d.lastFileModTime, juce::Time (2015, 1, 1, 1, 1, 0, 0, true));
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
    EXPECT_FALSE (d.isInstrument);
    // The display name adds the identifier in brackets for a built-in cabinet, while a file
    // cabinet shows its name alone.
    EXPECT_EQ (formatPluginDisplayName (d), "Cabinet 1 (1_1801053456648607582)");
    EXPECT_EQ (cabinet->getEditorKind(), impulseEditor);
    // A parameter's name is its index as text.
    EXPECT_EQ (cabinet->getParameterName (3), "3");
    EXPECT_EQ (cabinet->getProgramName (0), "Default");
}

TEST (ConvolverEffectTest, DeferredCabinetHasNoImpulseAndABlackPicture)
{
    // Deferred even with a real rate and block size, the effect has no impulse and no processor.
    Ptr cabinet (new ConvolverEffect ("Cabinet 2", CabinetKind::cabinet, CabinetSeeds[1].seed, true, 44100, 256));
    EXPECT_EQ (cabinet->getImpulse().getNumSamples(), 0);
    EXPECT_EQ (cabinet->getConvolverProcessor(), nullptr);
    const auto picture = cabinet->getPreviewImage();
    ASSERT_EQ (picture.getWidth(), 128);
    ASSERT_EQ (picture.getHeight(), 128);
    // The pixels checked are column 64, every ninth row, and each must be opaque black.
    for (int y = 0; y < 128; y += 9)
        EXPECT_EQ (picture.getPixelAt (64, y).getARGB(), 0xff000000u) << y;

    Ptr live (new ConvolverEffect ("Cabinet 2", CabinetKind::cabinet, CabinetSeeds[1].seed, false, 44100, 256));
    EXPECT_NE (live->getPreviewImage().getPixelAt (64, 127).getARGB(), 0xff000000u); // low bins sound
}

TEST (ConvolverEffectTest, UnknownKindIsSilentAndUnknown)
{
    // Kind 2 is not a known kind: the description says Unknown and a unit impulse gives all-zero
    // output.
    Ptr unknown (new ConvolverEffect ("Odd", 2, 1234, false, 44100, 256));
    const auto d = describe (*unknown);
    EXPECT_EQ (d.category, "Unknown");
    EXPECT_EQ (d.pluginFormatName, "Built-in");
    EXPECT_EQ (d.uniqueId, 1);
    EXPECT_EQ (unknown->getEditorKind(), genericParameterEditor);
    EXPECT_EQ (test::runEffect (*unknown, test::unitImpulse (512), 44100, 256).getMagnitude (0, 512), 0.0f);
}

TEST (ConvolverEffectTest, UnitImpulseReturnsTheCabinetTimesTheOutputGainAt44kHz)
{
    Ptr effect (new ConvolverEffect ("Cabinet 1", CabinetKind::cabinet, cabinet1, false, 44100, 256));
    const auto impulse = generated (cabinet1);
    // The expected output uses the processor's own gain rather than an assumed value.
    const float gain = effect->getConvolverProcessor()->getOutputGain();
    const auto out = test::runEffect (*effect, test::unitImpulse (1024), 44100, 256);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1024; ++i)
        {
            // Both channels must carry the cabinet times the gain for the first 485 samples, then
            // zero.
            const float expected = i < 485 ? impulse.getSample (0, i) * gain : 0.0f;
            ASSERT_NEAR (out.getSample (ch, i), expected, 1e-6f) << ch << " " << i;
        }
}

TEST (ConvolverEffectTest, EveryBuiltInCabinetDampsTheTop)
{
    for (const auto& builtIn : CabinetSeeds)
        for (int rate : { 44100, 48000 })
        {
            SCOPED_TRACE (testing::Message() << builtIn.name << " at " << rate);
            Ptr effect (new ConvolverEffect (builtIn.name, CabinetKind::cabinet, builtIn.seed, false, rate, 256));
            const double reference = sineLevelDb (*effect, 1000.0, rate);
            // At 12 kHz the level must be at least 15 dB below the 1 kHz level, and at 16 kHz at
            // least 40 dB below.
            EXPECT_LE (sineLevelDb (*effect, 12000.0, rate), reference - 15.0);
            EXPECT_LE (sineLevelDb (*effect, 16000.0, rate), reference - 40.0);
        }
}

TEST (ConvolverEffectTest, FileCabinetIsNamedAfterItsFile)
{
    test::TemporaryFolder temporary;
    const auto file = temporary.folder.getChildFile ("Big Box.wav");
    const std::vector<float> taps { 0.5f, 0.25f, -0.125f };
    // The file is a three-tap mono float WAV at 48 kHz.
    ASSERT_TRUE (test::writeFloatWav (file, { taps }, 48000.0));

    Ptr deferred (new ConvolverEffect (file, true, 0, 0));
    Ptr loaded (new ConvolverEffect (file, false, 48000, 256));
    for (auto* effect : { deferred.get(), loaded.get() })
    {
        const auto d = describe (*effect);
        // The name is the file name without its extension, whether the effect is deferred or
        // loaded.
        EXPECT_EQ (d.name, "Big Box");
        EXPECT_EQ (d.pluginFormatName, "Cabinet");
        EXPECT_EQ (d.category, "Cabinet");
        EXPECT_EQ (d.fileOrIdentifier, file.getFullPathName());
        EXPECT_EQ (formatPluginDisplayName (d), "Big Box");
        // File cabinets carry seed 0.
        EXPECT_EQ (effect->getSeed(), 0u);
    }
    EXPECT_EQ (deferred->getImpulse().getNumSamples(), 0);
    ASSERT_EQ (loaded->getImpulse().getNumSamples(), 3);
    EXPECT_EQ (loaded->getImpulseSampleRate(), 48000);
    EXPECT_EQ (loaded->getImpulse().getSample (0, 2), -0.125f);

    // With 8-sample blocks, output sample 1 must equal the second tap, 0.25, times the output
    // gain.
    const auto out = test::runEffect (*loaded, test::unitImpulse (8), 48000, 8);
    EXPECT_NEAR (out.getSample (1, 1), 0.25f * loaded->getConvolverProcessor()->getOutputGain(), 1e-6f);
}

TEST (ConvolverEffectTest, UnreadableOrNonFiniteFilesGiveSilence)
{
    test::TemporaryFolder temporary;
    const auto nanFile = temporary.folder.getChildFile ("nan.wav");
    ASSERT_TRUE (test::writeFloatWav (nanFile, { { 0.5f, std::numeric_limits<float>::quiet_NaN(), 0.1f } }, 44100.0));
    const auto infinite = temporary.folder.getChildFile ("inf.wav");
    // This file has two channels, with the infinity in the second.
    ASSERT_TRUE (test::writeFloatWav (infinite, { { 0.5f, 0.1f }, { std::numeric_limits<float>::infinity(), 0.0f } }, 44100.0));
    const auto text = temporary.folder.getChildFile ("notes.wav");
    // A text file given a .wav name cannot be read as audio.
    ASSERT_TRUE (text.replaceWithText ("not audio"));

    // A missing file and a folder are tried as well.
    for (const auto& file : { nanFile, infinite, text, temporary.folder.getChildFile ("missing.wav"), temporary.folder })
    {
        SCOPED_TRACE (file.getFullPathName());
        Ptr effect (new ConvolverEffect (file, false, 44100, 256));
        // Every case ends with an empty impulse, silent output and finite samples.
        EXPECT_EQ (effect->getImpulse().getNumSamples(), 0);
        const auto out = test::runEffect (*effect, test::unitImpulse (512), 44100, 256);
        EXPECT_EQ (out.getMagnitude (0, 512), 0.0f);
        EXPECT_TRUE (std::isfinite (out.getSample (1, 100)));
    }
}

TEST (ConvolverEffectTest, MatchingSearch)
{
    // No time: no candidate, seed 0, which describes itself by name.
    Ptr none (new ConvolverEffect ("Custom Cabinet", juce::String ("1801053456648607582"), 0.0, 44100, 256));
    EXPECT_EQ (none->getSeed(), 0u);
    EXPECT_EQ (describe (*none).pluginFormatName, "Cabinet");
    EXPECT_EQ (describe (*none).fileOrIdentifier, "Custom Cabinet");

    // A 0.02 budget finds a seed strictly between 0 and 2^63, and the effect then describes itself
    // as Built-in.
    Ptr found (new ConvolverEffect ("Custom Cabinet", juce::String ("1801053456648607582"), 0.02, 44100, 256));
    EXPECT_GT (found->getSeed(), 0u);
    EXPECT_LT (found->getSeed(), 1ull << 63);
    EXPECT_EQ (found->getName(), "Custom Cabinet");
    EXPECT_EQ (describe (*found).pluginFormatName, "Built-in");
    ASSERT_EQ (found->getImpulse().getNumSamples(), 512);
    // A pre-sized 512-sample buffer matches the found impulse's length, because generation keeps
    // the buffer's size.
    juce::AudioBuffer<float> expected (1, 512);
    expected.clear();
    ConvolverEffect::generateCabinetImpulse (found->getSeed(), expected);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (found->getImpulse().getSample (0, i), expected.getSample (0, i));

    // A reference file that cannot be read still yields a cabinet.
    Ptr fromMissing (new ConvolverEffect ("Custom Cabinet", juce::String ("/nonexistent/cab.wav"), 0.01, 44100, 256));
    EXPECT_GT (fromMissing->getSeed(), 0u);
}

TEST (ConvolverEffectTest, SpectrumSumsToOneAndPeaksLowForACabinet)
{
    // The spectrum must sum to 1, with bin 255 exactly zero and more than 0.8 of the total in the
    // first 64 bins.
    const auto spectrum = ConvolverEffect::impulseSpectrum (generated (cabinet1));
    float sum = 0.0f, low = 0.0f;
    for (std::size_t k = 0; k < spectrum.size(); ++k)
    {
        sum += spectrum[k];
        if (k < 64)
            low += spectrum[k];
    }
    EXPECT_NEAR (sum, 1.0f, 1e-5f);
    EXPECT_EQ (spectrum[255], 0.0f);
    EXPECT_GT (low, 0.8f); // below a quarter of the rate, where the 5 kHz low-pass leaves it

    // An empty buffer, with nothing to normalise, must give a spectrum that is zero in every bin.
    const auto silent = ConvolverEffect::impulseSpectrum (juce::AudioBuffer<float>());
    for (float x : silent)
        ASSERT_EQ (x, 0.0f);
}
} // namespace corvane
