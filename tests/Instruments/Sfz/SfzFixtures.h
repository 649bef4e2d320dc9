/*
 * Builds a temporary folder that the SFZ tests fill with instrument texts and audio files; it is
 * removed when the fixture is destroyed. `write` puts text files in it. `writeAudio` writes WAV or
 * Ogg Vorbis files, with an optional loop stored as WAV metadata. `sine` makes the test tone. The
 * `formats` member registers the basic formats so a module can read the files back.
 */
#pragma once

#include "Instruments/Sfz/Sound.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace corvane::test
{
/** A temporary folder for ".sfz" files and their samples, removed afterwards. */
struct SfzFolder
{
    // createTempFile gives a unique path that does not exist yet, and the constructor turns that
    // path into a directory.
    SfzFolder() : folder (juce::File::createTempFile ("sfz"))
    {
        folder.createDirectory();
        formats.registerBasicFormats();
    }
    ~SfzFolder() { folder.deleteRecursively(); }

    juce::File write (const juce::String& name, const juce::String& text) const
    {
        auto f = folder.getChildFile (name);
        f.getParentDirectory().createDirectory();
        f.replaceWithText (text, false, false, nullptr);
        return f;
    }

    /** A WAV (or Ogg Vorbis for ".ogg") file of the given channels; loopStart < loopEnd writes a loop. */
    juce::File writeAudio (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate,
                           int bits = 16, juce::int64 loopStart = 0, juce::int64 loopEnd = 0) const
    {
        auto f = folder.getChildFile (name);
        f.getParentDirectory().createDirectory();
        // The old file is deleted first, so that writing again replaces it instead of adding to
        // it.
        f.deleteFile();
        juce::StringPairArray meta;
        // Equal or reversed bounds write no loop metadata, so the default 0, 0 means no loop.
        if (loopStart < loopEnd)
        {
            meta.set ("NumSampleLoops", "1");
            meta.set ("Loop0Start", juce::String (loopStart));
            meta.set ("Loop0End", juce::String (loopEnd));
            meta.set ("Loop0Type", "0");
            meta.set ("MidiUnityNote", "69");
        }
        std::unique_ptr<juce::AudioFormat> format;
        if (name.endsWith (".ogg"))
            format = std::make_unique<juce::OggVorbisAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();
        auto stream = f.createOutputStream();
        EXPECT_NE (stream, nullptr);
        // For Ogg the last argument is the quality index 5; for WAV it is 0.
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
            stream.get(), rate, (unsigned) audio.getNumChannels(), bits, meta, name.endsWith (".ogg") ? 5 : 0));
        EXPECT_NE (writer, nullptr) << name;
        if (writer == nullptr)
            return f;
        // The writer now owns the stream. If no writer was made, the unique_ptr still frees the
        // stream. The writer is destroyed on return, which finishes the file.
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return f;
    }

    // Sample i is amplitude × sin(2π · hz · i / rate), and every channel gets the same values.
    static juce::AudioBuffer<float> sine (int channels, int length, double hz, double rate, float amplitude = 0.5f)
    {
        juce::AudioBuffer<float> b (channels, length);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                b.setSample (c, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate));
        return b;
    }

    juce::File folder;
    juce::AudioFormatManager formats;
};
} // namespace corvane::test
