/*
 * Builds speaker-cabinet modules from a seed, from an impulse file, or from a timed search for the
 * seed that best matches a reference spectrum. Each then hands its impulse to the shared
 * convolution preparation. generateCabinetImpulse turns a seed into decaying, low-passed,
 * peak-normalised noise. impulseSpectrum reduces any impulse to a 256-bin magnitude spectrum
 * summing to 1, and the search, the preview image and the reference file all compare or draw those
 * spectra.
 */
#include "Effects/Convolution/ConvolverEffect.h"

#include "Effects/Convolution/ImpulseNoise.h"
#include "Engine/Dsp/LadderFilter.h"
#include "Engine/Dsp/STFT.h"
#include "Engine/Dsp/WindowKind.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <memory>

namespace corvane
{
namespace
{
constexpr int spectrumLength = 512;

// Cabinets use the impulse editor; every other kind gets the generic parameter editor.
int editorKindFor (int kind) { return kind == cabinet ? impulseEditor : genericParameterEditor; }

bool isSeedText (const juce::String& text) { return text.containsOnly ("0123456789"); }

/** Decimal digits as a 64-bit seed; longer texts wrap, as unsigned arithmetic does. */
std::uint64_t seedFromText (const juce::String& digits)
{
    std::uint64_t value = 0;
    // Each digit appends in base 10: "12" gives 1 x 10 + 2 = 12.
    for (auto c : digits)
        value = value * 10 + (std::uint64_t) (c - '0');
    return value;
}

juce::File fileAt (const juce::String& path)
{
    // A relative path gives a default File, whose empty path makes fileSpectrum return zeros.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

/** The reference spectrum of a WAV file: its first 4096 samples of up to two
    channels, channel 0 analysed; zeros when the file cannot be read. */
std::array<float, 256> fileSpectrum (const juce::File& file)
{
    std::array<float, 256> zeros {};
    if (file.getFullPathName().isEmpty() || file.isDirectory())
        return zeros;

    auto stream = file.createInputStream();
    if (stream == nullptr)
        return zeros;
    juce::WavAudioFormat wav;
    // The reader is told to delete the stream, so ownership passes to it with release.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return zeros;

    juce::AudioBuffer<float> samples (2, 4096);
    samples.clear();
    // Only the first 4096 samples are read; where the file supplies none, the earlier clear leaves
    // zeros.
    reader->read (&samples, 0, 4096, 0, true, true);
    return ConvolverEffect::impulseSpectrum (samples);
}
} // namespace

ConvolverEffect::ConvolverEffect (const juce::String& n, int k, std::uint64_t s, bool deferred, int sampleRate, int blockSize)
    : ConvolutionEffect (n, "convolver", editorKindFor (k)), kind (k), seed (s)
{
    if (deferred)
        return;
    // Other kinds reach prepare without a generated impulse.
    if (kind == cabinet)
        generateCabinetImpulse (seed, impulse);
    prepare (sampleRate, blockSize);
}

ConvolverEffect::ConvolverEffect (const juce::File& file, bool deferred, int sampleRate, int blockSize)
    : ConvolutionEffect (file.getFileNameWithoutExtension(), "convolver", impulseEditor),
      kind (cabinet),
      seed (0),
      filePath (file.getFullPathName())
{
    if (deferred)
        return;
    readImpulseFile (file, impulse, impulseSampleRate);
    prepare (sampleRate, blockSize);
}

ConvolverEffect::ConvolverEffect (const juce::String& n, const juce::String& reference, double searchSeconds, int sampleRate, int blockSize)
    : ConvolutionEffect (n, "convolver", impulseEditor), kind (cabinet), seed (0)
{
    std::array<float, 256> target {};
    if (isSeedText (reference))
    {
        // A seed reference is generated into a 512-sample buffer, the length impulseSpectrum
        // analyses.
        juce::AudioBuffer<float> referenceImpulse (1, spectrumLength);
        referenceImpulse.clear();
        generateCabinetImpulse (seedFromText (reference), referenceImpulse);
        target = impulseSpectrum (referenceImpulse);
    }
    else
    {
        target = fileSpectrum (fileAt (reference));
    }

    impulse.setSize (1, spectrumLength);
    impulse.clear();

    juce::Random random (1);
    // Reseeded from the clock, so separate searches try different candidates.
    random.setSeedRandomly();
    // With searchSeconds at or below 0 no candidate is tried, and seed 0 is generated.
    float bestError = 100000.0f;
    std::uint64_t bestSeed = 0;
    const double start = juce::Time::getMillisecondCounterHiRes();
    while (juce::Time::getMillisecondCounterHiRes() - start < searchSeconds * 1000.0)
    {
        // Time is checked only between batches of 100, so a search can overrun by up to one batch.
        for (int candidate = 0; candidate < 100; ++candidate)
        {
            juce::int64 value;
            // Only positive draws are kept, so a found seed is never 0, the value
            // fillInPluginDescription treats as having no seed.
            do
                value = random.nextInt64();
            while (value <= 0);

            generateCabinetImpulse ((std::uint64_t) value, impulse);
            const auto spectrum = impulseSpectrum (impulse);
            float error = 0.0f;
            for (int k = 0; k < 128; ++k)
            {
                const float d = spectrum[(std::size_t) k] - target[(std::size_t) k];
                // Squared bin differences over the lower half of the spectrum, weighted from 128
                // at bin 0 down to 1 at bin 127, so a low-frequency mismatch counts most.
                error += (float) (128 - k) * d * d;
            }
            if (error < bestError)
            {
                bestError = error;
                bestSeed = (std::uint64_t) value;
            }
        }
    }

    seed = bestSeed;
    generateCabinetImpulse (seed, impulse);
    prepare (sampleRate, blockSize);
}

void ConvolverEffect::generateCabinetImpulse (std::uint64_t seed, juce::AudioBuffer<float>& impulse)
{
    const int length = (int) std::floor (0.011 * 44100.0 + 0.5);    // 485
    const int decaySpan = (int) std::floor (0.002 * 44100.0 + 0.5); // 88
    // Per-sample decay ratio: after the 88 fast samples the amplitude has fallen to 0.001^0.95,
    // about 0.0014.
    const double factor = std::pow (0.001, 0.95 / decaySpan);

    if (impulse.getNumChannels() == 0 || impulse.getNumSamples() < length)
        impulse.setSize (1, length);
    impulse.clear();

    ImpulseNoise noise { seed };
    float* samples = impulse.getWritePointer (0);
    for (int i = 0; i < length; ++i)
    {
        // The decay slows a hundredfold after the first 2 ms.
        const double exponent = i < decaySpan ? i : decaySpan + std::floor ((i - decaySpan) / 100.0);
        // At the last sample, i = 484, the exponent is 88 + floor(396 / 100) = 91.
        samples[i] = (float) (noise.nextNoise() * std::pow (factor, exponent));
    }

    LadderFilter filter;
    filter.clear();
    filter.sampleRate = 44100.0;
    // The filter runs at a fixed 44100 Hz, so the impulse is the same whatever the device rate.
    for (int i = 0; i < length; ++i)
        samples[i] = (float) filter.processSample (samples[i], 5000.0, 0.375);

    for (int ch = 0; ch < impulse.getNumChannels(); ++ch)
    {
        const float peak = impulse.getMagnitude (ch, 0, impulse.getNumSamples());
        // Skips silent channels and a gain that would leave the samples unchanged.
        if (peak > 0.00001f && 1.0f / peak != 1.0f)
            impulse.applyGain (ch, 0, impulse.getNumSamples(), 1.0f / peak);
    }
}

std::array<float, 256> ConvolverEffect::impulseSpectrum (const juce::AudioBuffer<float>& impulse)
{
    std::vector<float> samples (spectrumLength, 0.0f);
    // Shorter impulses are zero-padded to 512 samples; longer ones are cut there.
    if (impulse.getNumChannels() > 0)
        std::copy_n (impulse.getReadPointer (0), std::min (spectrumLength, impulse.getNumSamples()), samples.begin());

    STFT stft (spectrumLength, spectrumLength, (int) WindowKind::Rectangular);
    stft.pushSamples (samples.data(), spectrumLength, 1.0f);
    std::array<float, 256> spectrum {};
    // Only 255 bins are filled; the last is then forced to 0.
    stft.computeMagnitudeSpectrum (spectrum.data(), 255);
    spectrum[255] = 0.0f;

    float sum = 0.0f;
    for (float x : spectrum)
        sum += std::abs (x);
    // Normalised to sum 1 so spectra of different levels compare; an all-zero spectrum stays zero.
    if (sum > 0.0f)
        for (auto& x : spectrum)
            x = x * 1.0f / sum;
    return spectrum;
}

juce::Image ConvolverEffect::getPreviewImage()
{
    juce::Image image (juce::Image::RGB, 128, 128, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff000000));
    const auto spectrum = impulseSpectrum (impulse);
    for (int y = 0; y < 128; ++y)
    {
        // Row y shows bin 127 - y, so bin 0 is the bottom row and only the lower half of the bins
        // appears; a bin holding 1/30 of the spectrum's total reaches full brightness.
        g.setColour (juce::Colour (0xff808080).withBrightness (std::sqrt (30.0f * spectrum[(std::size_t) (127 - y)])));
        g.fillRect (0, y, 128, 1);
    }
    return image;
}

void ConvolverEffect::process (juce::AudioBuffer<float>& buffer, VorlanFrame&) { processConvolution (buffer); }

void ConvolverEffect::fillInPluginDescription (juce::PluginDescription& d)
{
    // Any seeded cabinet reports "Built-in"; unseeded ones, including file cabinets, report their
    // kind.
    const juce::String format = seed != 0 ? "Built-in" : (kind == cabinet ? "Cabinet" : "Unknown");
    fillInBuiltInDescription (d, name, name, format, kind == cabinet ? "Cabinet" : "Unknown",
                              kind == cabinet ? 2 : 1, false, 2, 2);
    // A file path wins as the identifier; otherwise a seeded cabinet is identified as kind,
    // underscore, seed, so kind 1 with seed 42 gives "1_42".
    if (filePath.isNotEmpty())
        d.fileOrIdentifier = filePath;
    else if (seed != 0)
        d.fileOrIdentifier = juce::String (kind) + "_" + juce::String ((juce::int64) seed);
}
} // namespace corvane
