/*
 * Keeps a bank's sounds in the order they were added and hands them out, either by a backward
 * lookup or as new references appended to a sampler's sound list.
 */
#include "Engine/Music/SampleBank.h"

namespace corvane
{
SampleBank::SampleBank() = default;
SampleBank::~SampleBank() = default;

Sampler::Sound::Ptr SampleBank::findSound (int note, int velocity) const
{
    // Scanning from the back lets a later-added sound win over an earlier one that covers the same
    // note and velocity.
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

void SampleBank::addSoundsTo (Sampler::SoundList& list) const
{
    list.insert (list.end(), sounds.begin(), sounds.end());
}

void SampleBank::addSoundsTo (Sampler& sampler) const
{
    auto list = sampler.getSounds();
    addSoundsTo (list);
    sampler.setSounds (std::move (list));
}
} // namespace corvane
