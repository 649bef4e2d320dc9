/*
 * Checks JpegFrameReader, which walks a memory block of timestamped JPEG records up to a claimed
 * record count. seek selects the latest frame due at or before a time, advance moves forward, and
 * takeChangedFrame hands out a decoded image only after a change, then clears the flag. Broken
 * sizes or counts end the walk early. A last test calls JpegDecoder::decode directly on valid and
 * invalid data.
 */
#include "Song/JpegFrameReader.h"

#include "Song/JpegDecoder.h"
#include "Song/SongMediaFixtures.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
/** Frames at 0, 1 s and 2 s: red, green, blue. */
juce::MemoryBlock threeFrames()
{
    // Timestamps 0, 44100 and 88200 are the 0 s, 1 s and 2 s of the comment above.
    juce::MemoryBlock block;
    test::appendFrame (block, 0, test::jpegOf (juce::Colours::red));
    test::appendFrame (block, 44100, test::jpegOf (juce::Colour (0, 255, 0)));
    test::appendFrame (block, 88200, test::jpegOf (juce::Colours::blue));
    return block;
}

juce::Colour taken (JpegFrameReader& reader)
{
    juce::Image image;
    // The pixel is read only when a changed frame was taken. Otherwise transparent black is
    // returned, which fails every near check below.
    return reader.takeChangedFrame (image) ? image.getPixelAt (3, 3) : juce::Colours::transparentBlack;
}

bool near (juce::Colour a, juce::Colour b)
{
    // A tolerance under 10 per channel absorbs JPEG's lossy colours.
    return std::abs (a.getRed() - b.getRed()) < 10 && std::abs (a.getGreen() - b.getGreen()) < 10 && std::abs (a.getBlue() - b.getBlue()) < 10;
}
} // namespace

TEST (JpegFrameReader, SeekingAndAdvancingShowTheLatestDueFrame)
{
    const auto block = threeFrames();
    JpegFrameReader reader (&block, 3);
    EXPECT_FALSE (reader.hasChanged());

    // At 50000, the frame at 44100 is the latest one due, which leaves one frame ahead.
    reader.seek (50000); // between the second and third frame
    EXPECT_EQ (reader.getCurrentTime(), 44100);
    EXPECT_EQ (reader.getFramesLeft(), 1);
    EXPECT_TRUE (near (taken (reader), juce::Colour (0, 255, 0)));
    // Taking the frame clears the change flag.
    EXPECT_FALSE (reader.hasChanged());

    // The third frame is not due until 88200.
    EXPECT_FALSE (reader.advance (88199));
    EXPECT_TRUE (reader.advance (88200));
    EXPECT_TRUE (near (taken (reader), juce::Colours::blue));
    EXPECT_FALSE (reader.advance (1000000)); // no frames left

    reader.seek (0);
    EXPECT_TRUE (near (taken (reader), juce::Colours::red));

    // Frames passed over in one step: only the latest is decoded.
    EXPECT_TRUE (reader.advance (90000));
    EXPECT_TRUE (near (taken (reader), juce::Colours::blue));
    EXPECT_TRUE (near (reader.getCurrentImage().getPixelAt (0, 0), juce::Colours::blue));
}

TEST (JpegFrameReader, BrokenRecordsEndTheFrames)
{
    struct Case
    {
        const char* name;
        int claimedCount;
        std::int32_t brokenSize; // size field of the second record; -2 = its real size
        int expectedFramesStepped;
    };
    // A count of 9 steps both real records and ends at time 100. A negative or oversized size
    // field stops after the first record. A count of 1 reads only the first. A negative count
    // reads none.
    const Case cases[] = {
        { "count above the records", 9, -2, 2 },
        { "negative size", 3, -1, 1 },
        { "size past the block", 3, 0x7fffffff, 1 },
        { "count below the records", 1, -2, 1 },
        { "negative count", -4, -2, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryBlock block;
        test::appendFrame (block, 0, test::jpegOf (juce::Colours::red));
        test::appendFrame (block, 100, test::jpegOf (juce::Colours::blue), c.brokenSize);

        JpegFrameReader reader (&block, c.claimedCount);
        reader.seek (1000000);
        EXPECT_EQ (reader.getFramesLeft(), 0);
        EXPECT_EQ (reader.hasChanged(), c.expectedFramesStepped > 0);
        EXPECT_EQ (reader.getCurrentTime(), c.expectedFramesStepped == 2 ? 100 : 0);
    }

    // A null block yields no frames whatever the count.
    JpegFrameReader none (nullptr, 5);
    none.seek (10);
    EXPECT_FALSE (none.hasChanged());
}

TEST (JpegDecoder, DecodesRgbAndRefusesWhatIsNoImage)
{
    // A 33 by 17 image in one colour must decode to the same size and a near colour.
    const auto jpeg = test::jpegOf (juce::Colour (200, 100, 50), 33, 17);
    JpegDecoder::Result result {};
    const auto image = JpegDecoder::decode (jpeg.getData(), jpeg.getSize(), &result);
    EXPECT_EQ (result, JpegDecoder::Result::decoded);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 33);
    EXPECT_EQ (image.getHeight(), 17);
    EXPECT_TRUE (near (image.getPixelAt (10, 10), juce::Colour (200, 100, 50)));

    const char junk[] = "this is not a picture at all";
    // Text is reported as corrupt. A null pointer with size 10 gives no image.
    EXPECT_FALSE (JpegDecoder::decode (junk, sizeof (junk), &result).isValid());
    EXPECT_EQ (result, JpegDecoder::Result::corrupt);
    EXPECT_FALSE (JpegDecoder::decode (nullptr, 10, &result).isValid());
}
} // namespace corvane
