#pragma once

#include "Engine/Voices/Envelope.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace juce
{
class AudioFormatReader;
class AudioFormatWriter;
} // namespace juce

namespace corvane::Sampler
{
/** One block of recorded or generated samples with the key, velocity and
    channel ranges that decide when it plays, and the root key, tuning and
    loop points that decide at what speed and how long.

    The engine's sampler node plays sounds through this interface: the sample
    count, 16-bit or float sample access and the fields. The concrete sounds
    (16-bit mono, float multi-channel) are made above the engine.

    Threads: filled by its builder on one thread, then shared read-only once
    it is in a bank that has been installed (the audio thread reads the
    samples). The reference count is atomic.
*/
class Sound : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Sound>;

    /** Full scale of 16-bit samples: a stored value v stands for v / 32700. */
    static constexpr float shortFullScale = 32700.0f;

    Sound();
    ~Sound() override;

    /** The float samples of a channel, or null for a sound without float data. */
    virtual float* getChannelData (int channel);

    /** The 16-bit samples (one channel), or null for a sound without them. */
    virtual const std::int16_t* getShortSamples() const;

    virtual int getNumChannels() const = 0;
    virtual int getNumSamples() const = 0;

    /** Replaces the samples by length samples of reader from sample start;
        false (sound unchanged) when the range is bad or reading fails. */
    virtual bool readFrom (juce::AudioFormatReader& reader, int start, int length) = 0;

    /** Writes the samples to writer; false when the writer fails. */
    virtual bool writeTo (juce::AudioFormatWriter& writer) const = 0;

    /** Largest absolute stored value (in the sound's own units). */
    virtual float getPeak() const = 0;

    virtual void applyGain (float gain) = 0;

    /** Whether the sound covers a MIDI note and velocity: lowKey <= note <=
        highKey, and either any velocity (highVelocity 0) or velocity in
        lowVelocity..highVelocity, with the top open from 127 on. */
    virtual bool appliesTo (int note, int velocity) const;

    /** True when the sound answers every channel (0) or exactly this one. */
    virtual bool appliesToChannel (int channelToTest) const;

    double sampleRate = 44100.0; // Hz at which the samples were recorded
    int rootKey = 0;             // MIDI note that plays at recorded speed
    int tuneCents = 0;           // the recorded pitch is rootKey - tuneCents / 100 semitones
    int highKey = 0;
    int lowKey = 0;
    int channel = 0;             // 0 = any channel
    int lowVelocity = 0;
    int highVelocity = 0;        // 0 = any velocity; 127 or more leaves the top open
    int loopStart = 0;           // samples
    int loopEnd = 0;             // samples; 0 = no loop
    int numSamples = 0;
    int storedValue = 0;         // a tab file's integer, kept and written back, not interpreted
    Envelope envelope;           // the default envelope unless its builder gives another
};
} // namespace corvane::Sampler
