#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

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
} // namespace corvane::test
