#pragma once

#include "Engine/Player/VorlanFrame.h"
#include "Song/WavMuxer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace corvane::test
{
/** A fresh folder under the temporary directory, deleted at the end. */
struct ScratchFolder
{
    ScratchFolder() : folder (juce::File::createTempFile ("recordings")) { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

/** What the framework's reader finds in a WAV file. */
struct WavContent
{
    bool parsed = false;
    double sampleRate = 0.0;
    int channels = 0;
    int bits = 0;
    std::vector<float> samples; // channel 0
};

inline WavContent readWav (const juce::File& file)
{
    WavContent content;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return content;
    content.parsed = true;
    content.sampleRate = reader->sampleRate;
    content.channels = (int) reader->numChannels;
    content.bits = (int) reader->bitsPerSample;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    content.samples.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
    return content;
}

/** One 16-bit step, the largest difference a recorded sample may show. */
constexpr float sixteenBitStep = 1.0f / 32768.0f;

/** Hands one mono block to a recorder the way the player does. */
inline void feed (Recorder& recorder, const float* samples, int count)
{
    static const VorlanFrame frame;
    recorder.writeAudio (&samples, 1, count, false, false, 0, count, frame, 0);
}
} // namespace corvane::test
