#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace corvane::sfzero
{
/** One sample file of an SFZ instrument, held in memory as floats with four
    zero samples after its end, so that interpolating at the last sample needs
    no bounds test. Loaded once on the loading thread; read-only afterwards. */
class Sample
{
public:
    /** Files that claim more than this are refused rather than allocated:
        a damaged header must not be able to ask for gigabytes. */
    static constexpr int maximumChannels = 8;
    static constexpr juce::int64 maximumLength = juce::int64 (1) << 26;
    /** Zero samples kept after the end of the audio. */
    static constexpr int padding = 4;

    explicit Sample (const juce::File& file);

    /** Reads the whole file through the manager's readers (WAV, Ogg Vorbis),
        with its loop points. False when no reader opens it, it is too large
        or its buffer cannot be allocated; the sample then stays silent. */
    bool loadFile (juce::AudioFormatManager& formats);

    /** The file's name with its extension. */
    juce::String getDisplayName() const;

    const juce::File& getFile() const noexcept { return file; }
    const juce::AudioBuffer<float>* getBuffer() const noexcept { return buffer.get(); }
    double getSampleRate() const noexcept { return sampleRate; }
    juce::int64 getLength() const noexcept { return length; }
    juce::int64 getLoopStart() const noexcept { return loopStart; }
    juce::int64 getLoopEnd() const noexcept { return loopEnd; }

private:
    juce::File file;
    std::unique_ptr<juce::AudioBuffer<float>> buffer;
    double sampleRate = 0.0;
    juce::int64 length = 0;
    juce::int64 loopStart = 0;
    juce::int64 loopEnd = 0;
};
} // namespace corvane::sfzero
