#include "Engine/Music/Sampler.h"

namespace corvane::Sampler
{
Sound::Sound()
    : envelope (Envelope::makeDefault())
{
}

Sound::~Sound() = default;

float* Sound::getChannelData (int)
{
    return nullptr;
}

const std::int16_t* Sound::getShortSamples() const
{
    return nullptr;
}

bool Sound::appliesTo (int note, int velocity) const
{
    if (note < lowKey || note > highKey)
        return false;

    return highVelocity == 0 || (velocity >= lowVelocity && (velocity <= highVelocity || highVelocity >= 127));
}

bool Sound::appliesToChannel (int channelToTest) const
{
    return channel == 0 || channel == channelToTest;
}
} // namespace corvane::Sampler
