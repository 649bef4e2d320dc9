#pragma once

#include "Engine/Player/VorlanFrame.h"
#include "Engine/Processors/VSTHostProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace corvane::test
{
/** Writes channels of samples as a 32-bit float WAV file; false on failure. */
inline bool writeFloatWav (const juce::File& file, const std::vector<std::vector<float>>& channels, double sampleRate)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned) channels.size(), 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now

    juce::AudioBuffer<float> buffer ((int) channels.size(), (int) channels[0].size());
    for (int ch = 0; ch < (int) channels.size(); ++ch)
        buffer.copyFrom (ch, 0, channels[(std::size_t) ch].data(), (int) channels[(std::size_t) ch].size());
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

/** Stereo buffer with a unit impulse at sample 0 of both channels, then silence. */
inline juce::AudioBuffer<float> unitImpulse (int length)
{
    juce::AudioBuffer<float> b (2, length);
    b.clear();
    b.setSample (0, 0, 1.0f);
    b.setSample (1, 0, 1.0f);
    return b;
}

/** Whether two buffers have the same shape and the same bits. */
inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

/** Runs a buffer through a module in blocks of `block` samples, as a slot does. */
inline juce::AudioBuffer<float> runEffect (VSTHostProcessor& effect, const juce::AudioBuffer<float>& input, int rate, int block)
{
    juce::AudioBuffer<float> out (input.getNumChannels(), input.getNumSamples());
    VorlanFrame frame;
    juce::AudioBuffer<float> in, result;
    for (int start = 0; start < input.getNumSamples(); start += block)
    {
        const int n = std::min (block, input.getNumSamples() - start);
        in.setSize (input.getNumChannels(), n);
        result.setSize (input.getNumChannels(), n);
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            in.copyFrom (ch, 0, input, ch, start, n);
        effect.processBlock (in, result, rate, frame);
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            out.copyFrom (ch, start, result, ch, 0, n);
    }
    return out;
}

/** A fresh folder for the files a test writes, deleted afterwards. */
struct TemporaryFolder
{
    juce::TemporaryFile holder;
    juce::File folder = holder.getFile();
    TemporaryFolder() { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }
};
} // namespace corvane::test
