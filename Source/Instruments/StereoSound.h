#pragma once

#include "Engine/Music/Sampler.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane
{
/** A sound of float samples in the usual -1..1 scale with any number of
    channels (the name notwithstanding): what tab files and scripts load.

    Threads: built on one thread, read-only once shared.
*/
class StereoSound : public Sampler::Sound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<StereoSound>;

    /** Samples per write call of writeTo. */
    static constexpr int writeChunk = 12288;

    StereoSound();
    ~StereoSound() override;

    /** The channel's samples (channel 0 for an index outside the buffer), or
        null without channels. Marks the buffer as not silent. */
    float* getChannelData (int channel) override;

    int getNumChannels() const override { return buffer.getNumChannels(); }

    /** The buffer's length; numSamples while there is no buffer. */
    int getNumSamples() const override;

    /** Replaces the buffer by length samples of every channel of the reader from start. */
    bool readFrom (juce::AudioFormatReader& reader, int start, int length) override;

    /** Writes every channel, at most writeChunk samples per write call. */
    bool writeTo (juce::AudioFormatWriter& writer) const override;

    float getPeak() const override;

    /** Gain 1 leaves the buffer untouched, 0 clears it. */
    void applyGain (float gain) override;

    juce::AudioBuffer<float> buffer;
};
} // namespace corvane
