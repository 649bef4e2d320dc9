/*
 * Implements a two-block spectral container. Clearing zeroes both blocks, copying is refused, and
 * adding overlays the present bins of another spectrum block by block.
 */
#include "Engine/Voices/VorlanSpectrum.h"

#include "Engine/Dsp/NumericRoutines.h"

namespace corvane
{
void VorlanSpectrum::clear() noexcept
{
    activeIndex = 0;
    blocks = {};
}

bool VorlanSpectrum::copyFrom (const VorlanAudio&) noexcept
{
    // The spectrum is cleared even though the copy is refused.
    clear();
    return false;
}

float VorlanSpectrum::getLevel() const noexcept
{
    return sumOfMagnitudes (blocks[0].levels.data(), numBins) + sumOfMagnitudes (blocks[1].levels.data(), numBins);
}

bool VorlanSpectrum::addFrom (const VorlanAudio& other) noexcept
{
    const auto* spectrum = dynamic_cast<const VorlanSpectrum*> (&other);

    if (spectrum == nullptr)
        return false;

    mergePositiveSpectrumBins (blocks[0], spectrum->blocks[0]);
    mergePositiveSpectrumBins (blocks[1], spectrum->blocks[1]);
    return true;
}

void VorlanSpectrum::mergePositiveSpectrumBins (Block& destination, const Block& source) noexcept
{
    for (int k = 0; k < numBins; ++k)
    {
        // Source bins with a value of 0 or less leave the destination bin unchanged, so addFrom
        // overlays only the bins present in the source.
        if (source.values[(std::size_t) k] > 0.0f)
        {
            destination.levels[(std::size_t) k] = source.levels[(std::size_t) k];
            destination.values[(std::size_t) k] = source.values[(std::size_t) k];
        }
    }
}
} // namespace corvane
