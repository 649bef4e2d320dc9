#pragma once

#include "Engine/Dsp/STFT.h"
#include "Engine/Player/RecognitionProcessor.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace corvane
{
/** The recognisers' spectrum front end: an STFT with a Welch window that
    yields one frame of 1024 magnitude bins once a hop of samples has arrived,
    and measures how much the spectrum changed since the previous frame.

    The owner feeds it: it appends each block to stft's history (with its own
    gain) and adds the block length to hopCounter, and to elapsedSamples when
    it measures the frame period. nextFrame resets hopCounter to 0 rather than
    subtracting the hop, so one call per block gives at most one frame.

    Built when the owner learns its sample rate (allocates and plans: not on
    the audio thread); nextFrame and spectralChange allocate nothing and run
    on the audio thread. Reference counted so that a running frame keeps its
    front end alive across a replacement.
*/
class GuitarSpectrumProcessor : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<GuitarSpectrumProcessor>;

    static constexpr int frameBins = 1024;

    /** Sizes in samples. */
    GuitarSpectrumProcessor (int windowLength, int fftSize, int hopSize);

    /** A front end for a recogniser's rate setting from its 44.1 kHz sizes:
        all three times the multiplier, the window of the 48 kHz family also
        scaled by 48000 / 44100 (integer part); null for a refused rate. */
    static Ptr forRate (const RecognitionProcessor::RateSetting& setting, int windowLength, int fftSize, int hopSize);
    ~GuitarSpectrumProcessor() override = default;

    /** When at least a hop has accumulated: writes 1024 magnitude bins into
        out, keeps their square roots, resets hopCounter and returns 1024.
        Otherwise returns 0 and writes nothing. */
    int nextFrame (float* out) noexcept;

    /** Cosine distance (0..1) between this frame's peak-spread roots and the
        previous call's; 0 when either is silent. Call once per frame, after
        nextFrame delivered one. */
    float spectralChange() noexcept;

    STFT stft;
    std::int32_t hopCounter = 0;
    std::int32_t hopSize;
    std::int32_t fftSize;
    float magnitudeRoots[frameBins] {};
    float previousSpread[frameBins] {};
    std::int32_t elapsedSamples = 0;

private:
    float currentSpread[frameBins] {};
};

/** The square root of each of the 1024 bins, keeping the sign (a negative bin
    gives minus the root of its magnitude). */
void signedRootSpectrum (const float* spectrum, float* roots) noexcept;

/** The recognisers' log compression of 1024 bins: max(0, (ln(x / 3 + 1/e) + 1)
    / 1.5), in double precision; 0 stays 0. */
void logCompressedSpectrum (const float* spectrum, float* logs) noexcept;

/** Two-sided peak hold of a 1024-bin spectrum: every value above its left
    neighbour leaves a trail to the right, every value above its right
    neighbour a trail to the left, each shrinking by decay per bin; dst takes
    the larger trail. src and dst must not overlap. */
void spreadPeaks (const float* src, float* dst, float decay) noexcept;
} // namespace corvane
