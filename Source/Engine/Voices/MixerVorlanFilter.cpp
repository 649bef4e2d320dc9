#include "Engine/Voices/MixerVorlanFilter.h"

#include "Engine/Processors/VSTHostProcessor.h"
#include "Engine/Voices/VorlanSpectrum.h"

namespace corvane
{
MixerVorlanFilter::MixerVorlanFilter (VorlanFilterContext* owner)
    : VorlanFilter (owner)
{
    // Sized through setSize, whose storage sum is what the copies compare
    // against: a block of the full size then fits without reallocating.
    kept.setSize (2, VSTHostProcessor::maximumBlockSize);
    work.setSize (2, VSTHostProcessor::maximumBlockSize);
    type = mixer;
}

void MixerVorlanFilter::setInput (int index, VorlanFilter* input) noexcept
{
    if (index >= 0 && index < maxInputs)
        inputs[(size_t) index] = input;
}

VorlanFilter* MixerVorlanFilter::getInput (int index) const noexcept
{
    return index >= 0 && index < maxInputs ? inputs[(size_t) index] : nullptr;
}

void MixerVorlanFilter::reset() noexcept
{
    VorlanFilter::reset();
    type = mixer;
}

bool MixerVorlanFilter::processWave (int position, int releasePosition, float pitch, float amplitude, juce::AudioBuffer<float>& block)
{
    const int n = block.getNumSamples();
    const int channels = block.getNumChannels();

    if (n > VSTHostProcessor::maximumBlockSize || channels > 2)
        return false;

    // Copies take the block's shape within the storage reserved at construction.
    kept.makeCopyOf (block, true);

    if (! block.hasBeenCleared())
        block.clear();

    for (auto* input : inputs)
    {
        if (input == nullptr)
            break;

        work.makeCopyOf (kept, true);

        if (! input->processWave (position, releasePosition, pitch, amplitude, work))
            return false;

        // Copies while the block is still clear, adds afterwards.
        for (int c = 0; c < channels; ++c)
            block.addFrom (c, 0, work, c, 0, n);
    }

    renderedSamples += n;
    return true;
}

bool MixerVorlanFilter::processSpectrum (int position, int releasePosition, float pitch, float amplitude, VorlanSpectrum& spectrum)
{
    for (int i = 0; i < 2 && inputs[(size_t) i] != nullptr; ++i)
    {
        spectrum.activeIndex = i;

        if (! inputs[(size_t) i]->processSpectrum (position, releasePosition, pitch, amplitude, spectrum))
            return false;
    }

    renderedSamples += spectrum.getNumSamples();
    return true;
}
} // namespace corvane
