/*
 * Tests the StereoSound container: how it reads channel data, reports its peak and applies gain,
 * including an empty sound that has a sample count but no buffer. It also tests how it writes and
 * reads audio. A recording writer logs the size of each write call to show the chunking, and a WAV
 * built in memory checks that samples survive a full write and read back exactly. Partial reads
 * are checked for a range in the middle and for a negative length that must be refused and leave
 * the sound unchanged.
 */
#include "Instruments/StereoSound.h"

#include "Instruments/InMemoryWav.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane
{
namespace
{
    /** A float writer that records the length of every write call. */
    class RecordingWriter : public juce::AudioFormatWriter
    {
    public:
        // The base writer gets a null stream, because write never touches it.
        explicit RecordingWriter (int channels)
            : juce::AudioFormatWriter (nullptr, "recording", 44100.0, (unsigned) channels, 32)
        {
            // This flag makes the sound pass float data through the int pointers.
            usesFloatingPointData = true;
        }

        bool write (const int**, int count) override
        {
            calls.push_back (count);
            return true;
        }

        std::vector<int> calls;
    };

    StereoSound soundOf (int channels, int samples)
    {
        StereoSound sound;
        sound.buffer.setSize (channels, samples);

        // The pattern is fixed and differs per channel: (i·13 + c·5) mod 101, divided by 101,
        // minus 0.5, giving values from -0.5 to about 0.495. For i = 1 and c = 1 that is 18/101 -
        // 0.5 ≈ -0.322.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                sound.buffer.setSample (c, i, (float) ((i * 13 + c * 5) % 101) / 101.0f - 0.5f);

        return sound;
    }
} // namespace

TEST (StereoSound, EdgeCases)
{
    auto sound = soundOf (2, 10);
    EXPECT_EQ (sound.getChannelData (5), sound.buffer.getReadPointer (0)) << "a channel beyond the count gives channel 0";
    EXPECT_EQ (sound.getChannelData (1), sound.buffer.getReadPointer (1));
    EXPECT_EQ (sound.getShortSamples(), nullptr);
    EXPECT_EQ (sound.getNumChannels(), 2);
    EXPECT_EQ (sound.getNumSamples(), 10);

    // After clearing, a read through getChannelData must drop the cleared flag, because the caller
    // may write into the data.
    sound.buffer.clear();
    sound.getChannelData (0);
    EXPECT_FALSE (sound.buffer.hasBeenCleared()) << "reading the data marks the buffer as not silent";

    StereoSound empty;
    // With no buffer, the stored count is still reported, while the data pointer is null and the
    // peak is 0.
    empty.numSamples = 77;
    EXPECT_EQ (empty.getChannelData (0), nullptr);
    EXPECT_EQ (empty.getNumSamples(), 77);
    EXPECT_EQ (empty.getPeak(), 0.0f);

    auto loud = soundOf (2, 10);
    loud.buffer.setSample (1, 4, -0.9f);
    EXPECT_FLOAT_EQ (loud.getPeak(), 0.9f);
    loud.applyGain (2.0f);
    EXPECT_FLOAT_EQ (loud.getPeak(), 1.8f);
    // A gain of 0 must mark the buffer as cleared.
    loud.applyGain (0.0f);
    EXPECT_TRUE (loud.buffer.hasBeenCleared());
}

TEST (StereoSound, WritesInChunksThatReadBackUnchanged)
{
    const auto sound = soundOf (2, 30000);
    RecordingWriter recording (2);
    ASSERT_TRUE (sound.writeTo (recording));
    // 30000 samples are written in chunks of 12288, and the last chunk takes the remaining 5424.
    EXPECT_EQ (recording.calls, (std::vector<int> { 12288, 12288, 5424 }));

    // Into a real WAV in memory and back.
    juce::MemoryBlock storage;
    {
        auto writer = test::wavWriterInto (storage, 2);
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (sound.writeTo (*writer));
    }
    auto reader = test::wavReaderOf (storage);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 30000);

    StereoSound copy;
    ASSERT_TRUE (copy.readFrom (*reader, 0, 30000));
    EXPECT_EQ (copy.getNumChannels(), 2);
    EXPECT_EQ (copy.numSamples, 30000);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 30000; ++i)
            ASSERT_EQ (copy.buffer.getSample (c, i), sound.buffer.getSample (c, i)) << c << " " << i;

    // A range from the middle, and a bad one that changes nothing.
    ASSERT_TRUE (copy.readFrom (*reader, 12290, 10));
    EXPECT_EQ (copy.getNumSamples(), 10);
    EXPECT_EQ (copy.buffer.getSample (1, 0), sound.buffer.getSample (1, 12290));
    // A negative length is refused and keeps the 10 samples of the earlier read.
    EXPECT_FALSE (copy.readFrom (*reader, 0, -5));
    EXPECT_EQ (copy.getNumSamples(), 10);
}
} // namespace corvane
