/*
 * Implements the front end's frame delivery and change measure, plus three stateless per-bin
 * helpers. nextFrame takes the STFT magnitudes once hopCounter reaches the hop and keeps their
 * roots. spectralChange spreads those roots with spreadPeaks, compares them with the previous
 * frame's spread, and then makes them the new reference. forRate derives window, transform and hop
 * sizes from a rate setting.
 */
#include "Recognition/GuitarSpectrumProcessor.h"

#include "Engine/Dsp/WindowKind.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
GuitarSpectrumProcessor::GuitarSpectrumProcessor (int windowLength, int fftSizeToUse, int hopSizeToUse)
    : stft (windowLength, fftSizeToUse, static_cast<int> (WindowKind::Welch)),
      hopSize (hopSizeToUse),
      fftSize (fftSizeToUse)
{
}

int GuitarSpectrumProcessor::nextFrame (float* out) noexcept
{
    if (hopCounter < hopSize)
        return 0;

    stft.computeMagnitudeSpectrum (out, frameBins);
    for (int k = 0; k < frameBins; ++k)
        magnitudeRoots[k] = std::sqrt (out[k]);
    // Resetting instead of subtracting means a block several hops long still yields one frame, and
    // the surplus samples count for nothing.
    hopCounter = 0;
    return frameBins;
}

float GuitarSpectrumProcessor::spectralChange() noexcept
{
    spreadPeaks (magnitudeRoots, currentSpread, 0.95f);

    float a = 0.0f, b = 0.0f, c = 0.0f;
    for (int k = 0; k < frameBins; ++k)
    {
        const float p = previousSpread[k];
        const float q = currentSpread[k];
        a += p * p;
        b += q * q;
        c += p * q;
    }
    // The copy happens before the silence test, so a silent frame still becomes the next
    // reference.
    std::copy (currentSpread, currentSpread + frameBins, previousSpread);

    if (a == 0.0f || b == 0.0f)
        return 0.0f;
    return std::clamp (1.0f - c / (std::sqrt (a) * std::sqrt (b)), 0.0f, 1.0f);
}

void spreadPeaks (const float* src, float* dst, float decay) noexcept
{
    constexpr int n = GuitarSpectrumProcessor::frameBins;

    dst[0] = 0.0f;
    float carry = 0.0f;
    for (int i = 1; i < n; ++i)
    {
        // Only a bin higher than its left neighbour starts a trail; otherwise the decaying carry
        // continues. For example, a peak of 1 leaves 0.95 and 0.9025 one and two bins on.
        const float rising = src[i] > src[i - 1] ? src[i] : 0.0f;
        carry = rising > carry * decay ? rising : carry * decay;
        dst[i] = carry;
    }

    carry = 0.0f;
    for (int i = n - 2; i >= 0; --i)
    {
        const float falling = src[i] > src[i + 1] ? src[i] : 0.0f;
        carry = falling > carry * decay ? falling : carry * decay;
        dst[i] = std::max (dst[i], carry);
    }
}
GuitarSpectrumProcessor::Ptr GuitarSpectrumProcessor::forRate (const RecognitionProcessor::RateSetting& setting,
                                                               int windowLength, int fftSizeToUse, int hopSizeToUse)
{
    if (! setting.accepted())
        return nullptr;
    const int k = setting.multiplier;
    // Example: multiplier 2 in the 48 kHz family multiplies the window by 2 × rate48kWindowScale,
    // truncated to an integer, while the transform size and the hop simply double.
    const double scale = setting.baseRate == 48000 ? (double) k * RecognitionProcessor::rate48kWindowScale : (double) k;
    return new GuitarSpectrumProcessor ((int) (scale * windowLength), k * fftSizeToUse, k * hopSizeToUse);
}

void signedRootSpectrum (const float* spectrum, float* roots) noexcept
{
    for (int i = 0; i < GuitarSpectrumProcessor::frameBins; ++i)
    {
        const float v = spectrum[i];
        roots[i] = v < 0.0f ? -std::sqrt (-v) : std::sqrt (v);
    }
}

void logCompressedSpectrum (const float* spectrum, float* logs) noexcept
{
    const double floorTerm = std::exp (-1.0);
    for (int i = 0; i < GuitarSpectrumProcessor::frameBins; ++i)
        logs[i] = (float) std::max (0.0, (std::log ((double) spectrum[i] / 3.0 + floorTerm) + 1.0) / 1.5);
}
} // namespace corvane
