/*
 * Tests exportFrames, which replays a WavMuxer's recording in steps of 1024 samples and hands the
 * sink one image per step, with its position in milliseconds. It calls the renderer's startRender
 * before the run and endRender after it, and keeps the shared progress value up to date. A
 * recording that is not yet finished yields no images at all. RecordingRenderer logs each call as
 * a string. CollectingSink records every position and the progress seen with each image, and
 * checks that each image matches the first and is a blank 1920x1080 frame.
 */
#include "Song/RecordingExport.h"
#include "Song/Song.h"
#include "Song/WavFileReading.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <vector>

namespace corvane
{
using namespace corvane::test;

namespace
{
// Each call is logged as text so a test can compare the whole sequence. No "frame" entry appears
// in any expected log here.
class RecordingRenderer : public VideoRenderer
{
public:
    void startRender (Song& song, int width, int height) override
    {
        calls.add ("start " + juce::String (width) + "x" + juce::String (height) + " tracks "
                   + juce::String ((int) song.tracks.size()));
    }
    void renderFrame (juce::Graphics&, int timeMs) override { calls.add ("frame " + juce::String (timeMs)); }
    void endRender() override { calls.add ("end"); }

    juce::StringArray calls;
};

class CollectingSink : public ImageSink
{
public:
    // It holds a reference to the fixture's progress, so each receiveImage reads the value
    // exportFrames has set at that moment.
    explicit CollectingSink (const double& p) : progress (p) {}

    void receiveImage (const juce::Image& image, int position) override
    {
        positions.push_back (position);
        progressSeen.push_back (progress);
        // The first image becomes the reference. sameImage and blank stay true only while each
        // image equals it and is 1920x1080 with fully transparent black corners (ARGB 0).
        if (positions.size() == 1)
            first = image;
        sameImage = sameImage && image == first;
        blank = blank && image.getWidth() == 1920 && image.getHeight() == 1080
                && image.getPixelAt (0, 0).getARGB() == 0 && image.getPixelAt (1919, 1079).getARGB() == 0;
    }

    const double& progress;
    std::vector<int> positions;
    std::vector<double> progressSeen;
    juce::Image first;
    bool sameImage = true;
    bool blank = true;
};

class RecordingExport : public ::testing::Test
{
protected:
    // Feeds 4096 samples of 0.25 at 44.1 kHz into a muxer in the scratch folder. Each test decides
    // whether to finish it.
    WavMuxer::Ptr recordSomeAudio()
    {
        auto muxer = WavMuxer::create (scratch.folder, 44100.0, {});
        std::vector<float> block (4096, 0.25f);
        feed (*muxer, block.data(), (int) block.size());
        return muxer;
    }

    ScratchFolder scratch;
    // Starts at -1 so a test can tell that exportFrames wrote a value.
    double progress = -1.0;
    // Declared after progress because members are built in declaration order, so the reference
    // binds to an already initialised member.
    CollectingSink sink { progress };
    RecordingRenderer renderer;
};
} // namespace

TEST_F (RecordingExport, NothingReachesTheSinkWhileStillRecording)
{
    auto muxer = recordSomeAudio();
    ASSERT_NE (muxer, nullptr);

    // Without any images, the renderer still gets start and end, progress still ends at 1.0, and
    // no samples are replayed.
    EXPECT_FALSE (exportFrames (*muxer, sink, &renderer, progress));
    EXPECT_TRUE (sink.positions.empty());
    EXPECT_EQ (progress, 1.0);
    EXPECT_EQ (renderer.calls, juce::StringArray ({ "start 1920x1080 tracks 0", "end" }));
    EXPECT_EQ (muxer->getSamplesReplayed(), 0);
}

TEST_F (RecordingExport, AFinishedRecordingGivesOneBlankImagePerStep)
{
    auto muxer = recordSomeAudio();
    ASSERT_NE (muxer, nullptr);
    ASSERT_NE (muxer->finish(), nullptr);

    EXPECT_FALSE (exportFrames (*muxer, sink, &renderer, progress));

    // Positions are step × 1024 / 44.1 truncated to whole milliseconds. Step 1 gives 23.2, so 23,
    // and step 599 gives 13908.7, so 13908.
    ASSERT_EQ (sink.positions.size(), 600u);
    EXPECT_EQ (sink.positions[0], 0);
    EXPECT_EQ (sink.positions[1], 23);      // 1024 samples at 44.1 kHz
    EXPECT_EQ (sink.positions[599], 13908); // 599 x 1024 samples
    EXPECT_TRUE (sink.sameImage);
    EXPECT_TRUE (sink.blank);
    EXPECT_EQ (sink.progressSeen.front(), 0.0);
    // Image i sees progress i / 600, set before it is handed over. The value reaches 1.0 only
    // after the last image.
    EXPECT_DOUBLE_EQ (sink.progressSeen.back(), 599.0 / 600.0);
    EXPECT_EQ (progress, 1.0);
    EXPECT_EQ (muxer->getSamplesReplayed(), 600 * 1024);
    EXPECT_EQ (renderer.calls, juce::StringArray ({ "start 1920x1080 tracks 0", "end" }));
}

TEST_F (RecordingExport, RunsWithoutARenderer)
{
    auto muxer = recordSomeAudio();
    ASSERT_NE (muxer, nullptr);
    muxer->finish();

    // A null renderer changes nothing for the sink: it still gets 600 images.
    EXPECT_FALSE (exportFrames (*muxer, sink, nullptr, progress));
    EXPECT_EQ (sink.positions.size(), 600u);
    EXPECT_EQ (progress, 1.0);
}
} // namespace corvane
