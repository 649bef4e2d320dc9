/*
 * Builds the sounds of a pad bank. addHarmonic merges Gaussian bands into the shared spectrum and
 * normalizeSpectrum scales its peak to 1. generateNoteSound then turns the spectrum, as it stands
 * at that moment, into one looping note, so callers must fill and normalise the spectrum before
 * generating. The random state carries over from call to call, so the order in which notes are
 * generated decides each note's phases.
 */
#include "Instruments/PadSampleBank.h"

#include "Engine/Dsp/AlignedFloatBuffer.h"
#include "Engine/Dsp/FFT.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane
{
PadSampleBank::PadSampleBank()
    : spectrum ((size_t) spectrumBins, 0.0f),
      envelope (Envelope::makeDefault())
{
}

PadSampleBank::~PadSampleBank() = default;

int PadSampleBank::nextRandom() noexcept
{
    // This is a linear congruential step: uint32 arithmetic wraps modulo 2^32, and dividing by
    // 65536 keeps only the upper bits.
    randomState = randomState * 1103515245u + 12345u;
    return (int) ((randomState / 65536u) % 32768u);
}

void PadSampleBank::addHarmonic (double frequency, double amplitude, double bandwidthCents)
{
    // Example: 440 Hz at 6 cents gives bwi ≈ 1.73e-5 and fi ≈ 0.00998, so the band covers bins
    // 2597 up to 2634.
    const double bwi = (std::pow (2.0, bandwidthCents / 1200.0) - 1.0) * frequency / (2.0 * sampleRate);
    const double fi = frequency / sampleRate;

    // A zero, negative or NaN bandwidth, or a non-finite frequency, adds nothing.
    if (! (bwi > 0.0) || ! std::isfinite (fi))
        return;

    const double n = (double) transformSize;
    const auto lo = std::max (0.0, std::trunc ((fi - 4.0 * bwi) * n));
    // lo and hi are clamped, so every index stays within 0..spectrumBins-1.
    const auto hi = std::min (std::trunc ((fi + 4.0 * bwi) * n + 1.0), (double) spectrumBins);

    for (auto i = (int) lo; i < (int) hi; ++i)
    {
        const double x = ((double) i / n - fi) / bwi;
        const double x2 = x * x;

        if (x2 <= 14.71280603)
        {
            auto& bin = spectrum[(size_t) i];
            // Dividing by bwi makes amplitude set the band's area, not its peak, so wider bands
            // come out lower.
            bin = std::max (bin, (float) (std::exp (-x2) * amplitude / bwi));
        }
    }
}

void PadSampleBank::normalizeSpectrum()
{
    const float largest = *std::max_element (spectrum.begin(), spectrum.end());

    if (largest > 0.0f)
        for (auto& bin : spectrum)
            bin /= largest;
}

MonoSound::Ptr PadSampleBank::generateNoteSound (int note)
{
    // Half-complex order: real parts of bins 0..n/2, then the imaginary part
    // of bin k at n - k. Bin n/2 stays 0.
    const int n = transformSize;
    AlignedFloatBuffer bins ((std::uint32_t) n), samples ((std::uint32_t) n);

    for (int k = 0; k < spectrumBins; ++k)
    {
        // Each bin takes one draw, and r lies in 0..32767/32768.
        const float r = (float) nextRandom() / 32768.0f;
        const double phase = 2.0 * std::numbers::pi * (double) r;
        const double magnitude = spectrum[(size_t) k];
        bins.data[k] = (float) (std::cos (phase) * magnitude);

        // Bin 0 has no imaginary slot.
        if (k > 0)
            bins.data[n - k] = (float) (std::sin (phase) * magnitude);
    }

    bins.data[n / 2] = 0.0f;
    createFFT (n)->performInverse (bins, samples);

    MonoSound::Ptr sound = new MonoSound();
    sound->setFromFloats (samples.data, n);
    sound->rootKey = sound->lowKey = sound->highKey = note;
    sound->lowVelocity = 1;
    sound->highVelocity = 127;
    sound->loopStart = 0;
    // Bin k makes exactly k cycles in n samples, so the buffer repeats seamlessly from 0 to n.
    sound->loopEnd = n;
    sound->tuneCents = 0;
    sound->channel = 0;
    sound->sampleRate = sampleRate;
    sound->envelope = envelope;
    addSound (sound);
    return sound;
}
} // namespace corvane
