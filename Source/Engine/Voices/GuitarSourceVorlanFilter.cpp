/*
 * Scales the block's first two channels in place by a gain that ramps from currentGain to
 * targetGain, times the envelope gain for each sample.
 */
#include "Engine/Voices/GuitarSourceVorlanFilter.h"

#include <algorithm>

namespace corvane
{
GuitarSourceVorlanFilter::GuitarSourceVorlanFilter (VorlanFilterContext* owner)
    : EnvelopedVorlanFilter (owner)
{
}

void GuitarSourceVorlanFilter::setup (int newType, VorlanFilter*, float newCutoff, float newQ, float gain)
{
    VorlanFilter::setup (newType, nullptr, newCutoff, newQ, gain);
    chooseEnvelope();
}

bool GuitarSourceVorlanFilter::processWave (int, int releasePosition, float, float, juce::AudioBuffer<float>& block)
{
    captureRelease (releasePosition);

    const int n = block.getNumSamples();
    const int channels = std::min (2, block.getNumChannels());
    // From 0 to 1 over 4 samples, dk is 0.25 and the gains are 0, 0.25, 0.5 and 0.75; the next
    // block starts at 1.
    const float dk = n > 0 ? (targetGain - currentGain) / (float) n : 0.0f;
    float k = currentGain;
    float* samples[2] = { channels > 0 ? block.getWritePointer (0) : nullptr, channels > 1 ? block.getWritePointer (1) : nullptr };

    for (int i = 0; i < n; ++i)
    {
        const float gain = k * envelopeGain();

        for (int c = 0; c < channels; ++c)
            samples[c][i] *= gain;

        // Counted per sample so that the next envelopeGain sees the next sample's time.
        ++renderedSamples;
        k += dk;
    }

    currentGain = targetGain;
    return true;
}
} // namespace corvane
