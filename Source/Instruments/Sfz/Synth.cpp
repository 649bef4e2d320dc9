/*
 * Applies the SFZ note rules on top of the framework synthesiser, always under its lock, and uses
 * only the first sound. noteOn first stops voices silenced by the new note's group. It then fades
 * re-struck notes and chooses first or legato by whether another note sounds on the channel.
 * Finally it starts one voice for each matching region. noteOff starts release regions at the
 * velocity the note was struck with. findVoiceToSteal serves findFreeVoice and keeps its
 * candidates in a fixed member array.
 */
#include "Instruments/Sfz/Synth.h"

#include "Instruments/Sfz/Sound.h"
#include "Instruments/Sfz/Voice.h"

#include <algorithm>

namespace corvane::sfzero
{
// With stealing on, findFreeVoice in noteOn can hand back a busy voice when none is idle.
Synth::Synth() { setNoteStealingEnabled (true); }

Synth::~Synth() = default;

Sound* Synth::firstSound() const noexcept
{
    // A first sound that is not an SFZ sound casts to null, and noteOn and noteOff then do
    // nothing.
    return sounds.isEmpty() ? nullptr : dynamic_cast<Sound*> (sounds.getObjectPointerUnchecked (0));
}

void Synth::noteOn (int channel, int note, float velocity)
{
    const juce::ScopedLock sl (lock);
    if (! juce::isPositiveAndBelow (note, 128))
        return;

    // Velocity is scaled and truncated: 0.5 gives 63, 1.0 gives 127.
    const int v = (int) (velocity * 127.0f);
    auto* sound = firstSound();
    if (sound == nullptr)
        return;

    // Group 0 means no group. A nonzero group stops every voice whose region's off_by equals it,
    // with a fast fade.
    if (const auto* attackRegion = sound->findRegion (note, v, Region::attack); attackRegion != nullptr && attackRegion->group != 0)
        for (int i = voices.size(); --i >= 0;)
            if (auto* voice = dynamic_cast<Voice*> (voices.getUnchecked (i)); voice != nullptr && voice->getRegion() != nullptr
                && voice->getRegion()->off_by == attackRegion->group)
                voice->stopForGroup();

    // Release-trigger voices and voices on other channels are skipped. The same note is faded
    // unless its region is one-shot, so re-striking does not stack voices.
    bool anotherNotePlaying = false;
    for (int i = voices.size(); --i >= 0;)
    {
        auto* voice = dynamic_cast<Voice*> (voices.getUnchecked (i));
        const auto* region = voice != nullptr ? voice->getRegion() : nullptr;
        if (region == nullptr || region->trigger == Region::release || ! voice->isPlayingChannel (channel))
            continue;
        if (voice->getCurrentlyPlayingNote() != note)
            anotherNotePlaying = true;
        else if (region->loop_mode != Region::oneShot)
            voice->fadeOutQuickly();
    }

    // Legato is chosen when any other note still sounds on this channel; otherwise the trigger is
    // first.
    const int trigger = anotherNotePlaying ? Region::legato : Region::first;
    for (int r = 0; r < sound->getNumRegions(); ++r)
    {
        const auto* region = sound->regionAt (r);
        // Each matching region gets its own voice, so layered regions sound together.
        if (! region->matches (note, v) || (region->trigger != trigger && region->trigger != Region::attack))
            continue;
        auto* voice = dynamic_cast<Voice*> (findFreeVoice (sound, channel, note, isNoteStealingEnabled()));
        // If no voice can be had, this region is skipped and the next is still tried.
        if (voice == nullptr)
            continue;
        // The framework would stop a stolen voice inside startVoice, after the
        // region is assigned, and stopping clears the region: end it first.
        if (voice->getCurrentlyPlayingSound() != nullptr)
            voice->cutNote();
        voice->setRegion (region);
        startVoice (voice, sound, channel, note, velocity);
    }

    // Kept for noteOff, which picks and levels release regions by the note-on velocity.
    noteVelocities[(size_t) note] = v;
}

void Synth::noteOff (int channel, int note, float velocity, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);
    // The framework releases this note's voices first; the release region then starts on a
    // separate voice.
    juce::Synthesiser::noteOff (channel, note, velocity, allowTailOff);

    auto* sound = firstSound();
    if (sound == nullptr || ! juce::isPositiveAndBelow (note, 128))
        return;
    const int v = noteVelocities[(size_t) note];
    // Stealing is off here, so a release sample plays only if some voice is idle.
    if (const auto* region = sound->findRegion (note, v, Region::release))
        if (auto* voice = dynamic_cast<Voice*> (findFreeVoice (sound, channel, note, false)))
        {
            voice->setRegion (region);
            startVoice (voice, sound, channel, note, (float) v / 127.0f);
        }
}

// Candidates fill a member array of at most maxStealableVoices, so any later voices are never
// considered. With no candidates the method returns null.
juce::SynthesiserVoice* Synth::findVoiceToSteal (juce::SynthesiserSound* sound, int, int midiNoteNumber) const
{
    // Called under the framework's lock from noteOn only.
    juce::SynthesiserVoice* low = nullptr; // the lowest and highest held notes are protected
    juce::SynthesiserVoice* top = nullptr;
    size_t count = 0;
    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (sound) || count == stealCandidates.size())
            continue;
        stealCandidates[count++] = voice;
        // Only held voices, not released ones, compete for lowest and highest note.
        if (! voice->isPlayingButReleased())
        {
            const int note = voice->getCurrentlyPlayingNote();
            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;
            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }
    // The candidates are sorted oldest first, so each oldestWhere search returns the
    // earliest-started match.
    std::sort (stealCandidates.begin(), stealCandidates.begin() + (std::ptrdiff_t) count,
               [] (const juce::SynthesiserVoice* a, const juce::SynthesiserVoice* b) { return a->wasStartedBefore (*b); });

    // With a single held note, low and top are the same voice. Clearing top makes the final
    // fallback return low.
    if (top == low) // one held note: the lowest takes precedence
        top = nullptr;

    const auto oldestWhere = [&] (auto&& accept) -> juce::SynthesiserVoice* {
        for (size_t i = 0; i < count; ++i)
            if (accept (stealCandidates[i]))
                return stealCandidates[i];
        return nullptr;
    };
    const auto unprotected = [&] (const juce::SynthesiserVoice* v) { return v != low && v != top; };

    // Priority runs: same note, then released, then key up, then any unprotected voice. For every
    // step after the first, protected voices are excluded.
    if (auto* v = oldestWhere ([&] (auto* c) { return c->getCurrentlyPlayingNote() == midiNoteNumber; }))
        return v;
    if (auto* v = oldestWhere ([&] (auto* c) { return unprotected (c) && c->isPlayingButReleased(); }))
        return v;
    if (auto* v = oldestWhere ([&] (auto* c) { return unprotected (c) && ! c->isKeyDown(); }))
        return v;
    if (auto* v = oldestWhere (unprotected))
        return v;
    // When every candidate is protected, the highest note is stolen before the lowest.
    return top != nullptr ? top : low;
}
} // namespace corvane::sfzero
