/*
 * Feeds damaged and forged JPEG data to JpegDecoder and to MidiMedia's frame playback, expecting
 * bad frames to be skipped or refused while whole ones still show. claimingSize rewrites the
 * height and width in a frame header. framesShown plays a frame block through a prepared media and
 * counts every frame the media reports as changed. The tests compare those counts, and the
 * decoder's Result codes, with the expected values per case.
 */
#include "Song/JpegDecoder.h"
#include "Song/MidiMedia.h"
#include "Song/SongMediaFixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace corvane
{
namespace
{
/** The JPEG with its frame header's height and width replaced. */
juce::MemoryBlock claimingSize (juce::MemoryBlock jpeg, int width, int height)
{
    auto* p = static_cast<std::uint8_t*> (jpeg.getData());
    // i + 9 < size keeps the writes at i + 5 to i + 8 inside the block.
    for (size_t i = 0; i + 9 < jpeg.getSize(); ++i)
    {
        // Matches a baseline (FF C0) or progressive (FF C2) frame marker; only the first match is
        // edited.
        if (p[i] == 0xff && (p[i + 1] == 0xc0 || p[i + 1] == 0xc2))
        {
            // Height then width, each big-endian in 16 bits after the marker, length and precision
            // bytes; 60000 is written as 0xEA then 0x60.
            p[i + 5] = (std::uint8_t) (height >> 8);
            p[i + 6] = (std::uint8_t) height;
            p[i + 7] = (std::uint8_t) (width >> 8);
            p[i + 8] = (std::uint8_t) width;
            return jpeg;
        }
    }
    // Without such a marker the test records a failure and returns the data unchanged.
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

/** Plays a track holding frameBlock with frameCount through a media and takes every frame. */
int framesShown (juce::MemoryBlock frameBlock, int frameCount)
{
    MidiMedia::Ptr media (new MidiMedia());
    // Beats at 0 and 5000 give the track a length while 30 blocks of 4410 samples at 44100 Hz play
    // three seconds.
    auto track = test::trackOf ({ test::beat (0), test::beat (5000) });
    track->frameBlock = std::make_unique<juce::MemoryBlock> (std::move (frameBlock));
    track->frameCount = frameCount;
    media->addTrack (track);
    media->prepareToPlay (44100, 4410);

    juce::AudioBuffer<float> buffer (2, 4410);
    juce::Image image;
    int shown = 0;
    for (int block = 0; block < 30; ++block)
    {
        media->renderBlock (buffer);
        // Every changed frame is drained after each block, so shown counts all frames delivered.
        while (media->takeChangedFrame (image))
            ++shown;
    }
    return shown;
}
} // namespace

TEST (JpegFrameHostile, BrokenFrameBlocksShowWhatIsWhole)
{
    const auto good = test::jpegOf (juce::Colours::green, 64, 48);
    // The first half of a valid JPEG, a truncated image.
    juce::MemoryBlock cut (good.getData(), good.getSize() / 2);

    struct Case
    {
        const char* name;
        std::function<void (juce::MemoryBlock&)> build;
        int count;
        int shown;
    };
    // shown is the expected count; in the size cases only the whole frame at 0 shows, and a forged
    // size or empty image shows nothing.
    const Case cases[] = {
        { "frame count above the records", [&] (auto& b) { test::appendFrame (b, 0, good); }, 1000000, 1 },
        { "size -1", [&] (auto& b) { test::appendFrame (b, 0, good); test::appendFrame (b, 100, good, -1); }, 2, 1 },
        { "size 2^31-1", [&] (auto& b) { test::appendFrame (b, 0, good); test::appendFrame (b, 100, good, 0x7fffffff); }, 2, 1 },
        { "cut JPEG, then a whole one", [&] (auto& b) { test::appendFrame (b, 0, cut); test::appendFrame (b, 44100, good); }, 2, 1 },
        { "header claims 60000 x 60000", [&] (auto& b) { test::appendFrame (b, 0, claimingSize (good, 60000, 60000)); }, 1, 0 },
        { "empty image", [&] (auto& b) { test::appendFrame (b, 0, juce::MemoryBlock()); }, 1, 0 },
        { "header only", [&] (auto& b) { b.append ("\x10\x00\x00", 3); }, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryBlock block;
        c.build (block);
        // build fills the block and count becomes the track's frameCount.
        EXPECT_EQ (framesShown (block, c.count), c.shown);
    }
}

TEST (JpegFrameHostile, DecoderRefusesHugeClaimsBeforeAllocating)
{
    const auto good = test::jpegOf (juce::Colours::green, 64, 48);

    struct Case
    {
        int width, height;
        JpegDecoder::Result expected;
    };
    // Claims above the decoder's limit, including 4097 wide with a normal height, must report
    // tooLarge; a zero width reports corrupt.
    const Case cases[] = {
        { 60000, 60000, JpegDecoder::Result::tooLarge },
        { 65500, 16, JpegDecoder::Result::tooLarge },
        { 4097, 48, JpegDecoder::Result::tooLarge },
        { 0, 48, JpegDecoder::Result::corrupt }, // libjpeg itself refuses an empty side
    };

    for (const auto& c : cases)
    {
        const auto forged = claimingSize (good, c.width, c.height);
        // The third argument receives the reason; the returned image must be invalid in every
        // case.
        JpegDecoder::Result result {};
        EXPECT_FALSE (JpegDecoder::decode (forged.getData(), forged.getSize(), &result).isValid());
        EXPECT_EQ (result, c.expected) << c.width << " x " << c.height;
    }
}

TEST (JpegFrameHostile, MangledImagesNeverCrashTheDecoder)
{
    const auto good = test::jpegOf (juce::Colours::orange, 40, 30);
    // A fixed seed makes the 300 rounds repeat the same mutations.
    std::mt19937 random (41);

    for (int round = 0; round < 300; ++round)
    {
        juce::MemoryBlock bytes (good);
        auto* p = static_cast<std::uint8_t*> (bytes.getData());

        // Every third round truncates to a random shorter length, possibly zero; other rounds
        // overwrite 1 to 7 random bytes, the count cycling with the round.
        if (round % 3 == 0)
            bytes.setSize (random() % good.getSize());
        else
            for (int flips = 0; flips < 1 + round % 7; ++flips)
                p[random() % bytes.getSize()] = (std::uint8_t) random();

        const auto image = JpegDecoder::decode (bytes.getData(), bytes.getSize());
        // When an image does decode, both sides must stay within maxDimension.
        if (image.isValid())
        {
            EXPECT_LE (image.getWidth(), JpegDecoder::maxDimension);
            EXPECT_LE (image.getHeight(), JpegDecoder::maxDimension);
        }
    }
}
} // namespace corvane
