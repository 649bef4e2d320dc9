/*
 * Routes MIDI to a fixed pool of voices and to the sounds they play. The message thread builds
 * sound lists and publishes them through the hand-over, keeping a copy of each, while the audio
 * thread reads the current list at each note-on. renderNextBlock cuts the block at each MIDI
 * event's sample position, renders the voices up to that point, then passes the message on to
 * noteOn, noteOff, the pitch wheel, the pedal or allNotesOff. Per-channel bend and pedal state sit
 * in arrays indexed directly by channel 1..16.
 */
#include "Engine/Music/Sampler.h"

#include "Engine/Music/SamplerVoice.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
Sampler::Sampler()
{
    bends.fill (0.0f);
    sustain.fill (false);
}

Sampler::~Sampler() = default;

void Sampler::setSounds (SoundList list)
{
    {
        std::lock_guard<std::mutex> guard (keptListsLock);
        // The copy in keptLists holds a reference to every sound of the list, so a list dropped by
        // the hand-over never releases a sound on the audio side.
        keptLists.push_back (list);
    }
    sounds.publish (std::move (list));
}

void Sampler::clearSounds()
{
    setSounds ({});
}

void Sampler::addSound (Sound::Ptr sound)
{
    if (sound == nullptr)
        return;

    // Starts from the last installed list, so each add extends what earlier adds and setSounds
    // left.
    auto list = sounds.latest();
    list.push_back (std::move (sound));
    setSounds (std::move (list));
}

void Sampler::addVoice (std::unique_ptr<Voice> voice)
{
    if (voice != nullptr)
        voices.push_back (std::move (voice));
}

Sampler::Voice* Sampler::getVoice (int index) const noexcept
{
    return index >= 0 && index < (int) voices.size() ? voices[(size_t) index].get() : nullptr;
}

void Sampler::setCurrentPlaybackSampleRate (double rate) noexcept
{
    // Every voice is silenced before any voice's context gets the new rate.
    allNotesOff (false);
    sampleRate = rate;

    for (auto& voice : voices)
        voice->setCurrentPlaybackSampleRate (rate);
}

void Sampler::noteOn (int channel, int note, float velocity) noexcept
{
    if (! validChannel (channel))
        return;

    Sound::Ptr chosen;
    {
        const auto list = sounds.read();
        if (! list)
            return;

        // The linear gain is rounded to a MIDI velocity for the range test, e.g. 0.5 gives lround
        // (63.5) = 64 and 1.0 gives 127.
        const int midiVelocity = (int) std::lround (velocity * 127.0f);

        for (auto it = list->rbegin(); it != list->rend(); ++it)
        {
            if (*it != nullptr && (*it)->appliesTo (note, midiVelocity) && (*it)->appliesToChannel (channel))
            {
                chosen = *it;
                break;
            }
        }
    }

    // No covering sound, or no voices, drops the note-on without touching any voice.
    if (chosen == nullptr || voices.empty())
        return;

    // A key struck again while its last note still rings (held by the pedal or
    // releasing) lets that note go first.
    for (auto& voice : voices)
        if (voice->isActive() && voice->getChannel() == channel && voice->getNote() == note && ! voice->isReleased())
            voice->stopNote (true);

    Voice* target = nullptr;

    // The first inactive voice is taken at once; failing that, the active voice with the smallest
    // order, which is the earliest note-on since noteCounter only grows. With active orders 5, 3
    // and 9, the voice with order 3 is restarted.
    for (auto& voice : voices)
    {
        if (! voice->isActive())
        {
            target = voice.get();
            break;
        }
        if (target == nullptr || voice->getOrder() < target->getOrder())
            target = voice.get();
    }

    // Pre-increment makes the first note's order 1, above the 0 of a voice that never played.
    target->startNote (std::move (chosen), channel, note, velocity, ++noteCounter);
}

void Sampler::noteOff (int channel, int note, bool release) noexcept
{
    if (! validChannel (channel))
        return;

    for (auto& voice : voices)
    {
        // Voices whose key already went up are skipped, so a second note-off for a note held by
        // the pedal does nothing.
        if (! voice->isActive() || ! voice->isKeyDown() || voice->getChannel() != channel || voice->getNote() != note)
            continue;

        // While the pedal is down only the key state changes; handleSustainPedal stops the voice
        // when the pedal lifts.
        if (sustain[(size_t) channel])
            voice->setKeyDown (false);
        else
            voice->stopNote (release);
    }
}

void Sampler::handlePitchWheel (int channel, int value) noexcept
{
    if (validChannel (channel))
        bends[(size_t) channel] = (float) (std::clamp (value, 0, 16383) - 8192) / 8192.0f * bendRangeSemitones;
}

void Sampler::handleSustainPedal (int channel, bool down) noexcept
{
    if (! validChannel (channel))
        return;

    sustain[(size_t) channel] = down;

    // Lifting the pedal releases only the notes whose key went up while it was held; keys still
    // down and notes already releasing are left alone.
    if (! down)
        for (auto& voice : voices)
            if (voice->isActive() && voice->getChannel() == channel && ! voice->isKeyDown() && ! voice->isReleased())
                voice->stopNote (true);
}

void Sampler::allNotesOff (bool release) noexcept
{
    for (auto& voice : voices)
        if (voice->isActive())
            voice->stopNote (release);

    sustain.fill (false);
}

float Sampler::getBend (int channel) const noexcept
{
    return validChannel (channel) ? bends[(size_t) channel] : 0.0f;
}

bool Sampler::isSustained (int channel) const noexcept
{
    return validChannel (channel) && sustain[(size_t) channel];
}

int Sampler::getNumActiveVoices() const noexcept
{
    return (int) std::count_if (voices.begin(), voices.end(), [] (const auto& v) { return v->isActive(); });
}

void Sampler::handleMidi (const juce::MidiMessage& message) noexcept
{
    const int channel = message.getChannel();

    // JUCE's isNoteOn ignores a note-on with velocity 0 by default and isNoteOff counts it, so
    // such a message releases the note.
    if (message.isNoteOn())
        noteOn (channel, message.getNoteNumber(), message.getFloatVelocity());
    else if (message.isNoteOff())
        noteOff (channel, message.getNoteNumber(), true);
    else if (message.isPitchWheel())
        handlePitchWheel (channel, message.getPitchWheelValue());
    else if (message.isSustainPedalOn())
        handleSustainPedal (channel, true);
    else if (message.isSustainPedalOff())
        handleSustainPedal (channel, false);
    else if (message.isAllNotesOff() || message.isAllSoundOff())
        allNotesOff (message.isAllNotesOff());
}

void Sampler::renderVoices (juce::AudioBuffer<float>& buffer, int start, int length, float leftGain, float rightGain) noexcept
{
    if (length <= 0)
        return;

    for (auto& voice : voices)
        if (voice->isActive())
            voice->renderInto (buffer, start, length, getBend (voice->getChannel()), leftGain, rightGain);
}

void Sampler::renderNextBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int numSamples, float leftGain, float rightGain) noexcept
{
    numSamples = std::min (numSamples, buffer.getNumSamples());
    int done = 0;

    for (const auto metadata : midi)
    {
        // Each position is clamped into done..numSamples, so an out-of-range or out-of-order
        // timestamp never moves backwards or past the block. With done 0 and an event at 100,
        // samples 0..99 are rendered before the message acts; an event at 900 in a 512-sample
        // block renders up to 512 and leaves nothing for the final pass.
        const int at = std::clamp (metadata.samplePosition, done, std::max (done, numSamples));
        renderVoices (buffer, done, at - done, leftGain, rightGain);
        done = at;
        handleMidi (metadata.getMessage());
    }

    renderVoices (buffer, done, numSamples - done, leftGain, rightGain);
}

Sampler::Sound::Sound()
    : envelope (Envelope::makeDefault())
{
}

Sampler::Sound::~Sound() = default;

float* Sampler::Sound::getChannelData (int)
{
    return nullptr;
}

const std::int16_t* Sampler::Sound::getShortSamples() const
{
    return nullptr;
}

bool Sampler::Sound::appliesTo (int note, int velocity) const
{
    if (note < lowKey || note > highKey)
        return false;

    // With lowVelocity 40 and highVelocity 100, velocities 40..100 pass and 101 fails; with
    // highVelocity 127 or more, every velocity from lowVelocity up passes.
    return highVelocity == 0 || (velocity >= lowVelocity && (velocity <= highVelocity || highVelocity >= 127));
}

bool Sampler::Sound::appliesToChannel (int channelToTest) const
{
    return channel == 0 || channel == channelToTest;
}
} // namespace corvane
