#pragma once

#include "Engine/Music/Track.h"
#include "Instruments/StereoSound.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace corvane::test
{
inline TabNote tabNote (int string, int fret, int velocity = 100)
{
    TabNote note { (std::uint8_t) string, (std::uint8_t) fret };
    note.velocity = (std::uint8_t) velocity;
    return note;
}

/** A beat (kind 0) at position ms with notes, on the default six-string tuning. */
inline TrackEvent beat (int position, std::vector<TabNote> notes = {})
{
    TrackEvent e;
    e.kind = 0;
    e.position = position;
    e.notes = std::move (notes);
    return e;
}

inline Track::Ptr trackOf (std::vector<TrackEvent> events)
{
    Track::Ptr track (new Track());
    track->events = std::move (events);
    return track;
}

/** One second of a 440 Hz sine per channel (a whole number of cycles), looped
    whole, at root key 69, over every key. */
inline Sampler::Sound::Ptr a440Sound (int channel = 0, int channels = 2)
{
    auto* sound = new StereoSound();
    sound->buffer.setSize (channels, 44100);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < 44100; ++i)
            sound->buffer.setSample (c, i, (float) (0.5 * std::sin (2.0 * std::numbers::pi * 440.0 * i / 44100.0)));
    sound->numSamples = 44100;
    sound->rootKey = 69;
    sound->lowKey = 0;
    sound->highKey = 127;
    sound->loopStart = 0;
    sound->loopEnd = 44100;
    sound->channel = channel;
    return sound;
}

inline SampleBank::Ptr a440Bank (int channel = 0, int channels = 2)
{
    SampleBank::Ptr bank (new SampleBank());
    bank->addSound (a440Sound (channel, channels));
    return bank;
}

/** A 44100 Hz 32-bit float WAV of the given channels, in memory. */
inline std::unique_ptr<juce::MemoryBlock> wavBlock (const std::vector<std::vector<float>>& channels)
{
    auto block = std::make_unique<juce::MemoryBlock>();
    {
        auto* stream = new juce::MemoryOutputStream (*block, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, 44100.0, (unsigned) channels.size(), 32, {}, 0));
        std::vector<const float*> pointers;
        for (const auto& c : channels)
            pointers.push_back (c.data());
        writer->writeFromFloatArrays (pointers.data(), (int) channels.size(), (int) channels[0].size());
    }
    return block;
}

/** n samples rising by step from 0. */
inline std::vector<float> ramp (int n, float step)
{
    std::vector<float> values ((size_t) n);
    for (int i = 0; i < n; ++i)
        values[(size_t) i] = (float) i * step;
    return values;
}

/** A small JPEG of one colour. */
inline juce::MemoryBlock jpegOf (juce::Colour colour, int width = 16, int height = 8)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream stream (bytes, false);
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.95f);
    jpeg.writeImageToStream (image, stream);
    stream.flush();
    return bytes;
}

/** Appends a frame record: time (samples), size, the image bytes. */
inline void appendFrame (juce::MemoryBlock& block, std::int32_t time, const juce::MemoryBlock& jpeg, std::int32_t claimedSize = -2)
{
    juce::MemoryOutputStream stream (block, true);
    stream.writeInt (time);
    stream.writeInt (claimedSize == -2 ? (std::int32_t) jpeg.getSize() : claimedSize);
    stream.write (jpeg.getData(), jpeg.getSize());
}
} // namespace corvane::test
