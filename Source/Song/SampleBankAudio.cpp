/*
 * Moves a bank's sounds and grooves between their buffers and the bank's one Ogg Vorbis stream.
 * Both directions take sounds, then grooves, in list order. Decoding keeps one running frame
 * offset, so each item's place depends on the lengths of all items before it. A shared budget of
 * sample values, checked per item by fitsBudget, caps what decoding allocates.
 */
#include "Song/SampleBankAudio.h"

#include "Instruments/StereoSound.h"
#include "Song/Groove.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace corvane
{
namespace
{
    constexpr int oggQualityIndex = 2; // Vorbis quality 0.2
    constexpr int encodeChunk = 8192;

    // Charges frames x channels against the budget and leaves it untouched on refusal; 1000 stereo
    // frames with 5000 left pass and leave 3000. The offset test keeps offset + frames inside int
    // for the int start handed to readFrom.
    bool fitsBudget (std::int64_t frames, int channels, std::int64_t offset, std::int64_t& budget)
    {
        const auto values = frames * channels;
        if (values > budget || offset + frames > std::numeric_limits<int>::max())
            return false;
        budget -= values;
        return true;
    }

    /** Writes frames of a buffer at the writer's channel count (repeating the
        buffer's last channel, dropping extra ones); frames the buffer does not
        hold are silence, so later sounds keep their place in the stream. */
    bool writeFrames (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& source, int frames)
    {
        const int channels = (int) writer.getNumChannels();
        juce::AudioBuffer<float> chunk (channels, encodeChunk);

        for (int offset = 0; offset < frames; offset += encodeChunk)
        {
            const int count = std::min (encodeChunk, frames - offset);
            // Frames of the source in this chunk: with 10000 held and 12000 asked, the second
            // chunk (offset 8192, count 3808) copies 1808 and leaves 2000 silent.
            const int held = std::clamp (source.getNumSamples() - offset, 0, count);
            chunk.clear();

            // A mono source written to a stereo writer copies channel 0 to both, since min (1, 0)
            // is 0.
            if (held > 0 && source.getNumChannels() > 0)
                for (int c = 0; c < channels; ++c)
                    chunk.copyFrom (c, 0, source, std::min (c, source.getNumChannels() - 1), offset, held);

            if (! writer.writeFromFloatArrays (chunk.getArrayOfReadPointers(), channels, count))
                return false;
        }

        return true;
    }

    struct EncodingSource
    {
        const juce::AudioBuffer<float>& buffer;
        int frames;
        double sampleRate;
    };
} // namespace

void decodeOggVorbis (SampleBank& bank, std::int64_t& sampleBudget)
{
    if (bank.encodedAudio.isEmpty())
        return;

    juce::OggVorbisAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (bank.encodedAudio, false), true));

    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->numChannels < 1)
        return;

    const int channels = (int) reader->numChannels;
    std::int64_t offset = 0;

    for (auto& sound : bank.sounds)
    {
        const int frames = std::max (sound->numSamples, 0);
        // Only a StereoSound is charged at the stream's channel count; any other sound is charged
        // one value per frame.
        const int soundChannels = dynamic_cast<StereoSound*> (sound.get()) != nullptr ? channels : 1;

        if (fitsBudget (frames, soundChannels, offset, sampleBudget))
        {
            sound->sampleRate = reader->sampleRate;
            sound->readFrom (*reader, (int) offset, frames);
        }
        // The offset advances even for an item left unfilled, so later items still read their own
        // frames.
        offset += frames;
    }

    for (auto& item : bank.grooves)
    {
        auto* groove = dynamic_cast<Groove*> (item.get());
        if (groove == nullptr)
            continue;

        const int frames = std::max (groove->length, 0);
        if (fitsBudget (frames, channels, offset, sampleBudget))
        {
            juce::AudioBuffer<float> fresh (channels, frames);
            fresh.clear();
            // The groove's buffer is replaced only when the read succeeds; a failed read leaves
            // what it held.
            if (reader->read (&fresh, 0, frames, offset, true, true))
            {
                groove->buffer = std::move (fresh);
                groove->peak = groove->buffer.getMagnitude (0, frames);
            }
        }
        offset += frames;
    }
}

void decodeOggVorbis (SampleBank& bank)
{
    auto budget = maxDecodedSampleValues;
    decodeOggVorbis (bank, budget);
}

bool encodeOggVorbis (SampleBank& bank)
{
    if (! bank.encodedAudio.isEmpty())
        return false;

    const juce::AudioBuffer<float> empty;
    std::vector<EncodingSource> sources;

    for (const auto& sound : bank.sounds)
    {
        // 16-bit sounds cannot write themselves back, so a stream holding
        // them would shift every later sound's frames.
        auto* stereo = dynamic_cast<StereoSound*> (sound.get());
        if (stereo == nullptr)
            return false;
        sources.push_back ({ stereo->buffer, stereo->getNumSamples(), stereo->sampleRate });
    }

    // Grooves are listed at 44100 Hz, but only the first source that opens the writer sets its
    // rate and channel count.
    for (const auto& item : bank.grooves)
        if (auto* groove = dynamic_cast<Groove*> (item.get()))
            sources.push_back ({ groove->buffer, groove->buffer.getNumSamples(), 44100.0 });

    juce::OggVorbisAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer;

    for (const auto& source : sources)
    {
        if (writer == nullptr)
        {
            auto stream = std::make_unique<juce::MemoryOutputStream> (bank.encodedAudio, true);
            const int channels = std::max (source.buffer.getNumChannels(), 1);
            // On success the writer owns the stream, so the unique_ptr lets it go; if no writer
            // opens, the stream is freed and the next source tries again.
            writer.reset (format.createWriterFor (stream.get(), source.sampleRate, (unsigned int) channels, 16, {}, oggQualityIndex));
            if (writer == nullptr)
                continue;
            stream.release();
        }

        if (! writeFrames (*writer, source.buffer, source.frames))
        {
            // The writer is dropped before the block is cleared, so a failure leaves encodedAudio
            // empty.
            writer.reset();
            bank.encodedAudio.reset();
            return false;
        }
    }

    // Destroying the writer finishes the stream into encodedAudio; a bank with nothing written
    // stays empty and returns false.
    writer.reset();
    return ! bank.encodedAudio.isEmpty();
}
} // namespace corvane
