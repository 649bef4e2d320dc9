/*
 * Keeps a sound as a float buffer of any channel count. readFrom replaces the buffer from a reader
 * only after a full read. writeTo streams the buffer to a writer in writeChunk pieces, and the
 * remaining methods report on it or scale it. numSamples holds the last read length and is
 * reported only while the buffer has no channels.
 */
#include "Instruments/StereoSound.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <vector>

namespace corvane
{
StereoSound::StereoSound() = default;
StereoSound::~StereoSound() = default;

float* StereoSound::getChannelData (int channelIndex)
{
    if (buffer.getNumChannels() == 0)
        return nullptr;

    // An out-of-range channel index, negative or too large, falls back to channel 0 rather than
    // failing.
    if (channelIndex < 0 || channelIndex >= buffer.getNumChannels())
        channelIndex = 0;

    return buffer.getWritePointer (channelIndex);
}

int StereoSound::getNumSamples() const
{
    return buffer.getNumChannels() > 0 ? buffer.getNumSamples() : numSamples;
}

bool StereoSound::readFrom (juce::AudioFormatReader& reader, int start, int length)
{
    if (start < 0 || length < 0 || reader.numChannels < 1)
        return false;

    // Reading into a separate buffer means a failed read leaves the current sound unchanged.
    juce::AudioBuffer<float> fresh ((int) reader.numChannels, length);

    if (! reader.read (&fresh, 0, length, start, true, true))
        return false;

    buffer = std::move (fresh);
    numSamples = length;
    return true;
}

bool StereoSound::writeTo (juce::AudioFormatWriter& writer) const
{
    const int channels = buffer.getNumChannels();
    const int total = buffer.getNumSamples();
    // The extra last entry stays null, ending the channel list after the real channels.
    std::vector<const float*> pointers ((size_t) channels + 1, nullptr);

    // Example: 30000 samples are written as 12288, 12288 and 5424.
    for (int offset = 0; offset < total; offset += writeChunk)
    {
        for (int c = 0; c < channels; ++c)
            pointers[(size_t) c] = buffer.getReadPointer (c, offset);

        // The first write that fails stops the loop, and earlier chunks stay written.
        if (! writer.writeFromFloatArrays (pointers.data(), channels, std::min (writeChunk, total - offset)))
            return false;
    }

    return true;
}

float StereoSound::getPeak() const
{
    // The peak is the largest magnitude across all channels; an empty buffer gives 0.
    return buffer.getMagnitude (0, buffer.getNumSamples());
}

void StereoSound::applyGain (float gain)
{
    // The buffer's own gain zeroes the samples for 0 but leaves them marked as sound.
    if (gain == 0.0f)
        buffer.clear();
    else
        buffer.applyGain (gain);
}
} // namespace corvane
