#pragma once

#include "Engine/Voices/VorlanAudio.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane
{
/** A block of samples: one juce::AudioBuffer<float> with its is-clear flag.

    The buffer is allocated by the constructor or by setSize off the audio
    thread; setSize to a shape that fits the storage already held allocates
    nothing, so an owner sizes its wave once for the largest block and then
    reshapes it per block.
*/
class VorlanWave final : public VorlanAudio
{
public:
    VorlanWave() = default;
    VorlanWave (int numChannels, int numSamples);

    /** Reshapes the wave; allocates only when the shape needs more storage
        than the wave holds. The content is unspecified afterwards. */
    void setSize (int numChannels, int numSamples);

    void clear() noexcept override { buffer.clear(); }

    /** Copies other's samples channel by channel (the smaller channel and
        sample counts); a clear other zeroes them. False when other is no wave. */
    bool copyFrom (const VorlanAudio& other) noexcept override;

    int getNumChannels() const noexcept override { return buffer.getNumChannels(); }
    int getNumSamples() const noexcept override { return buffer.getNumSamples(); }

    /** The largest absolute sample over all channels. */
    float getLevel() const noexcept override;

    /** Adds other into this wave when both are waves of the same length.
        Returns false in every case, as callers expect of this kind. */
    bool addFrom (const VorlanAudio& other) noexcept override;

    juce::AudioBuffer<float>& getBuffer() noexcept { return buffer; }
    const juce::AudioBuffer<float>& getBuffer() const noexcept { return buffer; }

private:
    juce::AudioBuffer<float> buffer;
};
} // namespace corvane
