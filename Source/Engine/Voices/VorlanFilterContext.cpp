/*
 * Keeps the sample banks and envelopes that voice nodes look up by key. Writers change them by
 * copying the current maps, editing the copy and publishing it through the handover; audio-side
 * readers take a short read access for each lookup. The sample rate and renderer selection are
 * separate atomics.
 */
#include "Engine/Voices/VorlanFilterContext.h"

namespace corvane
{
VorlanFilterContext::VorlanFilterContext()
    : defaultEnvelope (Envelope::makeDefault())
{
}

VorlanFilterContext::~VorlanFilterContext() = default;

void VorlanFilterContext::setEnvelope (int key, const Envelope& envelope)
{
    // The callback receives a copy of the current maps and returns it as the new version, so every
    // write copies both maps.
    maps.update ([&] (Maps next)
    {
        next.envelopes[key] = envelope;
        return next;
    });
}

void VorlanFilterContext::setSampleBank (int key, SampleBank::Ptr bank)
{
    maps.update ([&] (Maps next)
    {
        // A null bank erases the key, which does nothing when the key is absent.
        if (bank == nullptr)
            next.banks.erase (key);
        else
            next.banks[key] = bank;

        return next;
    });
}

SampleBank::Ptr VorlanFilterContext::getSampleBank (int key) const
{
    // Reads the writer side's latest version, not through a read access.
    const auto latest = maps.latest();
    const auto found = latest.banks.find (key);
    return found != latest.banks.end() ? found->second : nullptr;
}

void VorlanFilterContext::releaseRetired()
{
    maps.releaseRetired();
}

void VorlanFilterContext::setRendererSelection (int first, int second) noexcept
{
    rendererSelection[0].store (first, std::memory_order_relaxed);
    rendererSelection[1].store (second, std::memory_order_relaxed);
}

int VorlanFilterContext::getRendererSelection (int index) const noexcept
{
    // An index other than 0 or 1 yields 0 instead of reading out of bounds.
    return index == 0 || index == 1 ? rendererSelection[index].load (std::memory_order_relaxed) : 0;
}

bool VorlanFilterContext::findSound (int bankKey, int note, int velocity, Sampler::Sound::Ptr& sound) noexcept
{
    const auto access = maps.read();

    // When no read access is granted, the lookup fails and sound is left unchanged.
    if (! access)
        return false;

    const auto found = access->banks.find (bankKey);

    if (found == access->banks.end())
        return false;

    // The bank's answer is stored even when it is null; true only means that the bank exists.
    sound = found->second->findSound (note, velocity);
    return true;
}

void VorlanFilterContext::copyEnvelope (int key, Envelope& into)
{
    {
        // The inner scope ends the read access before the default envelope is copied.
        const auto access = maps.read();

        if (access)
        {
            const auto found = access->envelopes.find (key);

            if (found != access->envelopes.end())
            {
                into.copyFrom (found->second);
                return;
            }
        }
    }

    into.copyFrom (defaultEnvelope);
}
} // namespace corvane
