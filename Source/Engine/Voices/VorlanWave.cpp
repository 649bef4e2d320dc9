#include "Engine/Voices/VorlanWave.h"

#include <algorithm>

namespace corvane
{
VorlanWave::VorlanWave (int numChannels, int numSamples)
{
    // Sized through setSize, whose storage sum is what later reshapes compare
    // against (the constructor's is a few bytes smaller).
    setSize (numChannels, numSamples);
    buffer.clear();
}

void VorlanWave::setSize (int numChannels, int numSamples)
{
    buffer.setSize (numChannels, numSamples, false, false, true);
}

bool VorlanWave::copyFrom (const VorlanAudio& other) noexcept
{
    const auto* wave = dynamic_cast<const VorlanWave*> (&other);

    if (wave == nullptr)
        return false;

    const auto& source = wave->buffer;
    const int channels = std::min (buffer.getNumChannels(), source.getNumChannels());
    const int samples = std::min (buffer.getNumSamples(), source.getNumSamples());

    // The buffer's own copy zeroes the channel when the source is clear.
    for (int channel = 0; channel < channels; ++channel)
        buffer.copyFrom (channel, 0, source, channel, 0, samples);

    return true;
}

float VorlanWave::getLevel() const noexcept
{
    return buffer.getMagnitude (0, buffer.getNumSamples());
}

bool VorlanWave::addFrom (const VorlanAudio& other) noexcept
{
    const auto* wave = dynamic_cast<const VorlanWave*> (&other);

    if (wave == nullptr || wave->getNumSamples() != getNumSamples())
        return false;

    const int channels = std::min (buffer.getNumChannels(), wave->getNumChannels());

    for (int channel = 0; channel < channels; ++channel)
        buffer.addFrom (channel, 0, wave->buffer, channel, 0, getNumSamples(), 1.0f);

    return false;
}
} // namespace corvane
