#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane::test
{
/** A buffer holding `value` in every sample of every channel. */
inline juce::AudioBuffer<float> constantSignal (int channels, int samples, float value)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, samples);
    return b;
}
} // namespace corvane::test
