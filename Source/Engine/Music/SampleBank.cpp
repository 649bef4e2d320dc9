#include "Engine/Music/SampleBank.h"

namespace corvane
{
SampleBank::SampleBank() = default;
SampleBank::~SampleBank() = default;

Sampler::Sound::Ptr SampleBank::findSound (int note, int velocity) const
{
    for (auto it = sounds.rbegin(); it != sounds.rend(); ++it)
        if (*it != nullptr && (*it)->appliesTo (note, velocity))
            return *it;

    return nullptr;
}

void SampleBank::addSound (Sampler::Sound::Ptr sound)
{
    if (sound != nullptr)
        sounds.push_back (std::move (sound));
}
} // namespace corvane
