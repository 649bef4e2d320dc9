#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace corvane
{
/** The block step of the mono circuit effects (amplifier, pedal): channel 0
    times the input gain, through the chain via a scratch copy, times the
    output gain, then copied into every other channel. The gains follow the
    framework: 1 does nothing, a cleared buffer is left alone, 0 clears.
    n at most the chain's block limit and the scratch's size. Audio thread. */
template <typename Chain>
void runMonoChain (juce::AudioBuffer<float>& buffer, int n, Chain& chain, float* scratch, float inputGain, float outputGain) noexcept
{
    buffer.applyGain (0, 0, n, inputGain);
    std::copy_n (buffer.getReadPointer (0), n, scratch);
    chain.run (scratch, buffer.getWritePointer (0), n);
    buffer.applyGain (0, 0, n, outputGain);

    for (int ch = 1; ch < buffer.getNumChannels(); ++ch)
        buffer.copyFrom (ch, 0, buffer, 0, 0, n);
}
} // namespace corvane
