#pragma once

#include "Engine/Voices/VorlanAudio.h"

#include <array>
#include <cstddef>

namespace corvane
{
/** A spectral block: two spectra of 513 bins on the 1024-point grid at
    44100 Hz, each a row of levels and a row of values (a bin is present when
    its value is positive), and the index of the block a spectral node works on.

    No node renders into a spectrum yet; the mixer hands its first two inputs
    one block each. Plain fixed storage: nothing allocates.
*/
class VorlanSpectrum final : public VorlanAudio
{
public:
    static constexpr int fftSize = 1024;
    static constexpr int halfSize = fftSize / 2;
    static constexpr int numBins = halfSize + 1;
    static constexpr float binWidth = 44100.0f / (float) fftSize; // Hz per bin

    struct Block
    {
        std::array<float, numBins> levels {};
        std::array<float, numBins> values {};
    };

    explicit VorlanSpectrum (int numSamples = 0) noexcept : sampleCount (numSamples) {}

    /** Active index 0, both blocks zeroed. */
    void clear() noexcept override;

    /** Spectra are never copied: clears this one and reports false. */
    bool copyFrom (const VorlanAudio& other) noexcept override;

    int getNumChannels() const noexcept override { return 1; }
    int getNumSamples() const noexcept override { return sampleCount; }

    /** Sum of the absolute levels of both blocks. */
    float getLevel() const noexcept override;

    /** Takes every bin that other holds (value > 0) into the matching block;
        false when other is no spectrum. */
    bool addFrom (const VorlanAudio& other) noexcept override;

    /** Each bin whose source value is positive replaces the destination's level and value. */
    static void mergePositiveSpectrumBins (Block& destination, const Block& source) noexcept;

    int sampleCount = 0; // length of the wave the spectrum stands for
    std::array<Block, 2> blocks {};
    int activeIndex = 0; // the block a spectral node works on (0 or 1)
};
} // namespace corvane
