#pragma once

#include "Effects/Convolution/FloatBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane
{
/** Plays a FloatBuffer once as an audio stream (channel 0; other channels
    silent), then silence; feeds the resampler of the convolver processor.
    Off the audio thread. */
class FloatBufferSource final : public juce::AudioSource
{
public:
    explicit FloatBufferSource (FloatBuffer::Ptr buffer) : source (std::move (buffer)) {}

    void prepareToPlay (int, double) override { position = 0; }
    void releaseResources() override { position = 0; }
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

private:
    FloatBuffer::Ptr source;
    juce::int64 position = 0;
};
} // namespace corvane
