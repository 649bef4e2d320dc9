#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <memory>

namespace corvane::test
{
/** A writer of a 32-bit float WAV into storage; the WAV is complete once the writer is gone. */
inline std::unique_ptr<juce::AudioFormatWriter> wavWriterInto (juce::MemoryBlock& storage, int channels)
{
    auto stream = std::make_unique<juce::MemoryOutputStream> (storage, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), 44100.0, (unsigned) channels, 32, {}, 0));
    EXPECT_NE (writer, nullptr);

    if (writer != nullptr)
        stream.release();

    return writer;
}

inline std::unique_ptr<juce::AudioFormatReader> wavReaderOf (const juce::MemoryBlock& storage)
{
    return std::unique_ptr<juce::AudioFormatReader> (juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (storage, false), true));
}

/** Writes audio as a 32-bit float WAV into storage and returns a reader of it. */
inline std::unique_ptr<juce::AudioFormatReader> wavReaderOf (const juce::AudioBuffer<float>& audio, juce::MemoryBlock& storage)
{
    if (auto writer = wavWriterInto (storage, audio.getNumChannels()))
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());

    return wavReaderOf (storage);
}
} // namespace corvane::test
