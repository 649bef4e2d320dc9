/*
 * Streams the shared buffer once, from a running position, into channel 0, and silences the other
 * channels and everything past the buffer's end.
 */
#include "Effects/Convolution/FloatBufferSource.h"

#include <algorithm>

namespace corvane
{
void FloatBufferSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    auto& buffer = *info.buffer;
    // left is clamped at 0, so a position past the end gives count 0 and only silence is written.
    const juce::int64 left = std::max<juce::int64> (0, source->size() - position);
    const int count = (int) std::min<juce::int64> (left, info.numSamples);

    if (buffer.getNumChannels() > 0 && count > 0)
        buffer.copyFrom (0, info.startSample, source->getData() + position, count);
    // Other channels are cleared here only over the copied span; the rest of the block is cleared
    // below for every channel.
    for (int ch = 1; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, info.startSample, count);
    if (count < info.numSamples)
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, info.startSample + count, info.numSamples - count);

    position += count;
}
} // namespace corvane
