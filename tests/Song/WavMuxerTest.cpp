/*
 * Tests WavMuxer directly. feed hands mono blocks of patternAt values to the muxer, finish closes
 * the file, and readWav reads it back for comparison. The cases cover an empty recording, repeated
 * finish, two muxers in one folder, and a folder that cannot hold the file. They also cover a
 * stalled writer whose overflow is dropped and kept as silence, replay of the finished file, the
 * defaults of the base Recorder, and finish racing a writing audio thread.
 */
#include "Song/WavFileReading.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace corvane
{
using namespace corvane::test;

namespace
{
/** A recognisable value for every sample index: no two neighbours equal. */
float patternAt (juce::int64 index) { return (float) ((index * 7919) % 2001 - 1000) / 2048.0f; }

// Returns values for indices first to first + count - 1, so blocks fed one after another continue
// the same sequence; index 1 gives (7919 % 2001 - 1000) / 2048 = 916/2048.
std::vector<float> patternBlock (juce::int64 first, int count)
{
    std::vector<float> block ((size_t) count);
    for (int i = 0; i < count; ++i)
        block[(size_t) i] = patternAt (first + i);
    return block;
}

class WavMuxerTest : public ::testing::Test
{
protected:
    WavMuxer::Ptr make (double rate = 48000.0)
    {
        // Each muxer logs into logged, and the rate is what the file header records.
        return WavMuxer::create (scratch.folder, rate, [this] (const juce::String& line) { logged.add (line); });
    }

    /** Feeds `count` samples of the pattern in blocks, from `first` on. */
    static void feedPattern (WavMuxer& muxer, juce::int64 first, int count, int blockSize)
    {
        for (int done = 0; done < count; done += blockSize)
        {
            // The last block is shorter when count is no multiple of the block size: 1000 in
            // blocks of 256 goes 256, 256, 256, 232.
            const int n = std::min (blockSize, count - done);
            const auto block = patternBlock (first + done, n);
            feed (muxer, block.data(), n);
        }
    }

    ScratchFolder scratch;
    juce::StringArray logged;
};
} // namespace

TEST_F (WavMuxerTest, RecordsWithoutAnyBlockIntoACompleteEmptyWav)
{
    auto muxer = make (44100.0);
    ASSERT_NE (muxer, nullptr);
    EXPECT_TRUE (muxer->recordsInput());
    EXPECT_EQ (muxer->getIdentifier(), "mwav");
    EXPECT_EQ (muxer->getFile().getFileName(), "zarn.wav");
    EXPECT_EQ (muxer->getSamplesWritten(), 0); // what a message logged now is stamped with

    const auto track = muxer->finish();
    ASSERT_NE (track, nullptr);
    // An empty recording still returns a track, without an audio block.
    EXPECT_EQ (track->audioBlock, nullptr);
    const auto wav = readWav (muxer->getFile());
    ASSERT_TRUE (wav.parsed);
    EXPECT_EQ (wav.sampleRate, 44100.0);
    EXPECT_EQ (wav.channels, 1);
    EXPECT_EQ (wav.bits, 16);
    // There are zero samples, but the header is complete enough to parse.
    EXPECT_TRUE (wav.samples.empty());
    EXPECT_TRUE (logged.isEmpty());
}

TEST_F (WavMuxerTest, FinishTwiceGivesTheSameTrackAndLaterAudioIsIgnored)
{
    auto muxer = make();
    feedPattern (*muxer, 0, 1000, 256);
    const auto track = muxer->finish();
    const auto size = muxer->getFile().getSize();

    // Audio fed after finish is ignored: the count, the file size and the length all stay at 1000.
    feedPattern (*muxer, 1000, 1000, 256);
    EXPECT_EQ (muxer->finish(), track);
    EXPECT_EQ (muxer->getSamplesWritten(), 1000);
    EXPECT_EQ (muxer->getFile().getSize(), size);
    EXPECT_EQ (readWav (muxer->getFile()).samples.size(), 1000u);
}

TEST_F (WavMuxerTest, TwoMuxersAtOnceWriteTwoFiles)
{
    auto first = make();
    auto second = make();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    // The second muxer does not reuse the taken name; it gets zarn(2).wav.
    EXPECT_EQ (second->getFile().getFileName(), "zarn(2).wav");

    feedPattern (*first, 0, 3000, 300);
    // Starting at index 5000 makes the second file's content distinct from the first's.
    feedPattern (*second, 5000, 2000, 64);
    first->finish();
    second->finish();

    const auto a = readWav (first->getFile());
    const auto b = readWav (second->getFile());
    ASSERT_EQ (a.samples.size(), 3000u);
    ASSERT_EQ (b.samples.size(), 2000u);
    EXPECT_NEAR (a.samples[2999], patternAt (2999), sixteenBitStep);
    EXPECT_NEAR (b.samples[0], patternAt (5000), sixteenBitStep);
}

TEST_F (WavMuxerTest, FileCannotBeMadeGivesNullAndALogLine)
{
    const auto blocker = scratch.folder.getChildFile ("plain file");
    blocker.replaceWithText ("x");
    // The folder argument is a plain file, so the WAV cannot be created under it.
    auto muxer = WavMuxer::create (blocker, 48000.0, [this] (const juce::String& line) { logged.add (line); });
    EXPECT_EQ (muxer, nullptr);
    ASSERT_EQ (logged.size(), 1);
    EXPECT_EQ (logged[0], "Could not start recording: " + blocker.getChildFile ("zarn.wav").getFullPathName());
}

TEST_F (WavMuxerTest, StalledWriterDropsBlocksAndTheFileKeepsTheirPlaceAsSilence)
{
    constexpr int block = 256;
    auto muxer = make();
    muxer->stallWriterForTests (true);

    // Only whole blocks count as fitting; the 50 blocks past them find no room while nothing
    // drains.
    const int fitting = muxer->getFifoCapacity() / block;
    const int total = fitting + 50;
    feedPattern (*muxer, 0, total * block, block); // returns although nothing drains
    EXPECT_EQ (muxer->getSamplesDropped(), 50 * block);
    // Dropped samples still count as written, so the samples after them keep their positions.
    EXPECT_EQ (muxer->getSamplesWritten(), total * block);

    muxer->update();
    // A second update must not repeat the drop message.
    muxer->update();
    ASSERT_EQ (logged.size(), 1);
    EXPECT_EQ (logged[0], "Recording: dropped " + juce::String (50 * block) + " samples");

    // Emptying the FIFO makes room for the next 10 blocks, so none of them are dropped.
    muxer->drainNowForTests();
    feedPattern (*muxer, (juce::int64) total * block, 10 * block, block);
    muxer->stallWriterForTests (false);
    muxer->update();
    EXPECT_EQ (logged.size(), 1); // nothing new dropped

    muxer->finish();
    const auto wav = readWav (muxer->getFile());
    ASSERT_EQ ((int) wav.samples.size(), (total + 10) * block);
    for (int i = 0; i < (total + 10) * block; ++i)
    {
        // The dropped samples run from fitting × 256 up to but not including total × 256, and they
        // read back as 0.
        const bool dropped = i >= fitting * block && i < total * block;
        ASSERT_NEAR (wav.samples[(size_t) i], dropped ? 0.0f : patternAt (i), sixteenBitStep) << "sample " << i;
    }
}

TEST_F (WavMuxerTest, DropsAtTheEndAreSilenceUpToTheLastSample)
{
    auto muxer = make (8000.0);
    muxer->stallWriterForTests (true);
    const int capacity = muxer->getFifoCapacity();
    // Feeds 700 samples past the capacity, in blocks of 100, while nothing drains.
    feedPattern (*muxer, 0, capacity + 700, 100);
    muxer->update();
    muxer->update();
    muxer->finish();
    EXPECT_EQ (logged.size(), 1);
    const auto wav = readWav (muxer->getFile());
    ASSERT_EQ ((int) wav.samples.size(), capacity + 700);
    // The dropped tail is still written as silence, so the file ends on 0 at its full length.
    EXPECT_EQ (wav.samples.back(), 0.0f);
}

TEST_F (WavMuxerTest, ReplaysTheFileOnlyAfterFinish)
{
    auto muxer = make();
    feedPattern (*muxer, 0, 1500, 441);
    std::vector<float> replay (1000, 9.0f);
    // Before finish there is nothing to replay, and the buffer keeps its 9s.
    EXPECT_FALSE (muxer->readRecording (replay.data(), 1000));
    EXPECT_EQ (replay[0], 9.0f);

    muxer->finish();
    ASSERT_TRUE (muxer->readRecording (replay.data(), 1000));
    for (int i = 0; i < 1000; ++i)
        ASSERT_NEAR (replay[(size_t) i], patternAt (i), sixteenBitStep);
    // The second read continues at sample 1000: 500 real samples, then zeros past the end.
    ASSERT_TRUE (muxer->readRecording (replay.data(), 1000));
    EXPECT_NEAR (replay[499], patternAt (1499), sixteenBitStep);
    EXPECT_EQ (replay[500], 0.0f); // past the end
    // The count includes the padding: two reads of 1000 each.
    EXPECT_EQ (muxer->getSamplesReplayed(), 2000);
}

TEST_F (WavMuxerTest, TheBaseRecorderReplaysNothing)
{
    // Overrides three methods and leaves readRecording, getIdentifier and recordsInput at their
    // base behaviour.
    struct Silent : Recorder
    {
        juce::int64 getSamplesWritten() const override { return 0; }
        void writeAudio (const float* const*, int, int, bool, bool, int, int, const VorlanFrame&, int) override {}
        Track::Ptr finish() override { return nullptr; }
    };
    float sample = 0.0f;
    EXPECT_FALSE (Silent().readRecording (&sample, 1));
    EXPECT_EQ (Silent().getIdentifier(), "none");
    EXPECT_FALSE (Silent().recordsInput());
}

// Also run under the thread sanitizer (scripts/tsan-queues.sh).
TEST (WavMuxerThreads, AudioThreadWriterAndFinishRunTogether)
{
    ScratchFolder scratch;
    juce::StringArray logged;
    auto muxer = WavMuxer::create (scratch.folder, 48000.0, [&logged] (const juce::String& line) { logged.add (line); });
    ASSERT_NE (muxer, nullptr);

    std::atomic<bool> running { true };
    std::atomic<juce::int64> handedOver { 0 };
    // Hands over 128 samples of 0.25 roughly every 200 µs until told to stop.
    std::thread audio ([&] {
        std::vector<float> block (128, 0.25f);
        while (running.load())
        {
            feed (*muxer, block.data(), 128);
            handedOver += 128;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    // The main thread calls update every 5 ms until 48000 samples have been handed over.
    while (handedOver.load() < 48000)
    {
        muxer->update();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    muxer->finish(); // while the audio thread keeps writing
    // Read right after finish; writes that arrive later must not raise it.
    const auto written = muxer->getSamplesWritten();
    running = false;
    audio.join();

    EXPECT_EQ (muxer->getSamplesWritten(), written);
    const auto wav = readWav (muxer->getFile());
    // The file holds exactly the samples counted at finish, and the last of them is 0.25.
    EXPECT_EQ ((juce::int64) wav.samples.size(), written);
    EXPECT_NEAR (wav.samples.back(), 0.25f, sixteenBitStep);
}
} // namespace corvane
