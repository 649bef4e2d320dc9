/*
 * Builds inputs for TabFxFormat tests. TabBytes appends little-endian integers, raw bytes,
 * zero-terminated text and length-prefixed blocks into one byte vector through chained calls, and
 * readBytes parses such a vector as a song. makeSineSound and makeEncodedBank make audio to store,
 * and songWithBank wraps a bank in a one-track song. writeSong and readBlock together carry a song
 * through a write and a read.
 */
#pragma once

#include "Instruments/StereoSound.h"
#include "Song/Groove.h"
#include "Song/SampleBankAudio.h"
#include "Song/TabFxFormat.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace corvane::test
{
/** Little-endian bytes of a hand-made tab file. */
struct TabBytes
{
    // Grows only at the end; every builder method appends and returns *this so calls chain.
    std::vector<std::uint8_t> data;

    TabBytes& bytes (std::initializer_list<int> values)
    {
        // Each value is cast to one byte, so only its low 8 bits are kept: 300 is stored as 44.
        for (int v : values)
            data.push_back ((std::uint8_t) v);
        return *this;
    }

    TabBytes& int32 (std::int64_t v)
    {
        // Writes the low 32 bits, lowest byte first: 258 gives 02 01 00 00, and -1 gives four 0xff
        // bytes.
        for (int i = 0; i < 4; ++i)
            data.push_back ((std::uint8_t) (((std::uint32_t) v >> (8 * i)) & 0xff));
        return *this;
    }

    TabBytes& text (const char* s)
    {
        for (; *s != 0; ++s)
            data.push_back ((std::uint8_t) *s);
        // The terminating zero byte is written too, so "ab" takes three bytes.
        data.push_back (0);
        return *this;
    }

    /** A block: its int32 length, then its bytes. */
    TabBytes& block (const juce::MemoryBlock& source)
    {
        // The size goes first as a 4-byte int32, then the block's bytes follow unchanged.
        int32 ((std::int64_t) source.getSize());
        const auto* p = static_cast<const std::uint8_t*> (source.getData());
        data.insert (data.end(), p, p + source.getSize());
        return *this;
    }

    TabBytes& append (const TabBytes& other)
    {
        data.insert (data.end(), other.data.begin(), other.data.end());
        return *this;
    }

    /** Tag 12 with a track that only ends. */
    TabBytes& emptyTrack() { return bytes ({ 12, 1 }); }
};

/** A float sound of sines, one frequency per channel. */
inline StereoSound::Ptr makeSineSound (std::initializer_list<double> frequencies, int frames, double rate = 44100.0)
{
    StereoSound::Ptr sound (new StereoSound());
    // One channel per listed frequency, in order; frames is each channel's length.
    sound->buffer.setSize ((int) frequencies.size(), frames);
    int channel = 0;
    for (double f : frequencies)
    {
        auto* data = sound->buffer.getWritePointer (channel++);
        // Sample i is 0.5 sin(2π f i / rate): at 441 Hz and 44100 Hz one cycle takes 100 samples.
        for (int i = 0; i < frames; ++i)
            data[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * f * i / rate);
    }
    // numSamples and sampleRate are set by hand to match the buffer.
    sound->numSamples = frames;
    sound->sampleRate = rate;
    return sound;
}

/** Two stereo sines (220 and 330 Hz) and a groove with marks, encoded. */
inline SampleBank::Ptr makeEncodedBank (int frames)
{
    SampleBank::Ptr bank (new SampleBank());
    bank->level = 0.75f;
    for (double f : { 220.0, 330.0 })
    {
        auto sound = makeSineSound ({ f, f }, frames);
        // 220 Hz gets root key 57 and 330 Hz root key 64; each sound answers keys within 2 of its
        // root and velocities 1 to 127.
        sound->rootKey = f < 300 ? 57 : 64;
        sound->lowKey = sound->rootKey - 2;
        sound->highKey = sound->rootKey + 2;
        sound->lowVelocity = 1;
        sound->highVelocity = 127;
        sound->channel = 2;
        sound->storedValue = 77;
        bank->addSound (sound);
    }

    Groove::Ptr groove (new Groove());
    // The groove is half as long as the sounds, and channel 1 is twice channel 0, so the two
    // channels differ.
    groove->buffer.setSize (2, frames / 2);
    for (int i = 0; i < frames / 2; ++i)
        for (int c = 0; c < 2; ++c)
            groove->buffer.setSample (c, i, 0.25f * (float) std::sin (i * 0.05) * (1.0f + (float) c));
    groove->length = frames / 2;
    groove->marks = { 0, 100, 2000 };
    bank->grooves.push_back (SampleBank::GroovePtr (groove.get()));

    // Encoding runs after both sounds and the groove are in the bank.
    encodeOggVorbis (*bank);
    return bank;
}

inline Song::Ptr readBytes (const std::vector<std::uint8_t>& data, bool headerOnly = false)
{
    // The stream reads the vector in place without copying, so data must outlive in, which holds
    // because in is local.
    juce::MemoryInputStream in (data.data(), data.size(), false);
    TabFxFormat format (true);
    return format.read (in, {}, true, headerOnly);
}

/** A song of one track holding bank. */
inline Song::Ptr songWithBank (SampleBank::Ptr bank)
{
    Song::Ptr song (new Song());
    song->tracks.push_back (new Track());
    song->tracks[0]->sampleBank = bank;
    return song;
}

inline juce::MemoryBlock writeSong (const Song& song)
{
    juce::MemoryBlock block;
    // The stream writes into block itself, replacing what it held rather than appending to it.
    juce::MemoryOutputStream out (block, false);
    TabFxFormat format (true);
    if (! format.write (out, song))
        return {};
    // Flushing brings block's size down to the bytes actually written before it is returned; a
    // failed write returns an empty block instead.
    out.flush();
    return block;
}

inline Song::Ptr readBlock (const juce::MemoryBlock& block)
{
    const auto* p = static_cast<const std::uint8_t*> (block.getData());
    // Copies the block's bytes into a vector so readBytes can parse them.
    return readBytes (std::vector<std::uint8_t> (p, p + block.getSize()));
}
} // namespace corvane::test
