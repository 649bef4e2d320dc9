/*
 * Tests how a WavMuxer's file survives a dying or limited process, each case in a forked child.
 * One child records a ramp in real time until it is killed. The other records under a 64 KiB
 * file-size limit and reports its result through its exit code. SharedWithChild lets the killed
 * child publish how many samples it has handed over, and the parent checks that the file parses
 * and that the samples handed over well before the kill match the ramp.
 */
#include "Song/WavFileReading.h"
#include "Support/ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace corvane
{
using namespace corvane::test;

namespace
{
// A sawtooth that repeats every 1000 samples, running from -500/1024 to 499/1024.
float rampAt (juce::int64 index) { return (float) (index % 1000 - 500) / 1024.0f; }

/** Memory the test shares with its forked child. */
template <typename T>
struct SharedWithChild
{
    SharedWithChild()
        : value (new (::mmap (nullptr, sizeof (T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0)) T())
    {
    }
    ~SharedWithChild() { ::munmap (value, sizeof (T)); }

    T* value;
};

/** Feeds the ramp in 10 ms blocks at the pace of a 48 kHz device. */
void feedInRealTime (WavMuxer& muxer, std::atomic<juce::int64>& handedOver, juce::int64 limit)
{
    constexpr int block = 480;
    std::vector<float> samples (block);
    // Deadlines advance from one start time, so sleep overruns do not add up: each block is due 10
    // ms after the one before.
    auto next = std::chrono::steady_clock::now();
    for (juce::int64 first = 0; first < limit; first += block)
    {
        for (int i = 0; i < block; ++i)
            samples[(size_t) i] = rampAt (first + i);
        feed (muxer, samples.data(), block);
        // The count is published after feed returns, so it covers only samples already given to
        // the muxer.
        handedOver.store (first + block);
        next += std::chrono::milliseconds (10);
        std::this_thread::sleep_until (next);
    }
}
} // namespace

TEST (WavMuxerProcess, KilledRecorderLeavesAParsableFileWithAllButTheLastMoments)
{
    ScratchFolder scratch;
    SharedWithChild<std::atomic<juce::int64>> handedOver;

    ChildProcess child ([&] {
        auto muxer = WavMuxer::create (scratch.folder, 48000.0, {});
        // Exit code 3 marks a muxer that could not be made; the signal assertion then fails.
        if (muxer == nullptr)
            ::_exit (3);
        feedInRealTime (*muxer, *handedOver.value, std::numeric_limits<juce::int64>::max());
    });

    // Waits for the first block before timing starts, unless the child has already ended.
    while (handedOver.value->load() == 0 && child.isRunning())
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    // The count taken 200 ms before the kill is what must be on disk; later samples may be lost.
    const auto safelyHandedOver = handedOver.value->load();
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    child.sendSignal (SIGKILL);
    const auto outcome = child.wait();
    ASSERT_EQ (outcome.signal, SIGKILL) << outcome.describe();

    // The first muxer in an empty folder writes zarn.wav.
    const auto wav = readWav (scratch.folder.getChildFile ("zarn.wav"));
    ASSERT_TRUE (wav.parsed);
    ASSERT_GE ((juce::int64) wav.samples.size(), safelyHandedOver);
    for (juce::int64 i = 0; i < safelyHandedOver; ++i)
        ASSERT_NEAR (wav.samples[(size_t) i], rampAt (i), sixteenBitStep) << "sample " << i;
}

TEST (WavMuxerProcess, FileSizeLimitIsLoggedAndTheFileStaysReadable)
{
    constexpr rlim_t limit = 64 * 1024;
    ScratchFolder scratch;

    const auto outcome = ChildProcess::run ([&] {
        const rlimit fileSize { limit, limit };
        ::setrlimit (RLIMIT_FSIZE, &fileSize);
        // Ignoring SIGXFSZ turns an over-limit write into a failed write instead of killing the
        // child.
        std::signal (SIGXFSZ, SIG_IGN);

        juce::StringArray logged;
        auto muxer = WavMuxer::create (scratch.folder, 48000.0, [&logged] (const juce::String& l) { logged.add (l); });
        if (muxer == nullptr)
            ::_exit (3);
        std::atomic<juce::int64> handedOver { 0 };
        std::thread audio ([&] { feedInRealTime (*muxer, handedOver, 48000); }); // twice the limit
        // Polls update every 10 ms for at most 1.5 s, stopping as soon as a line is logged.
        for (int tick = 0; tick < 150 && logged.isEmpty(); ++tick)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
            muxer->update();
        }
        audio.join();
        muxer->finish();
        muxer->update();
        // Exit 0 only if exactly one line was logged, even after finish and a last update;
        // otherwise exit 4.
        const bool reported = logged.size() == 1
                              && logged[0] == "Could not write recording: " + muxer->getFile().getFullPathName();
        ::_exit (reported ? 0 : 4);
    });
    ASSERT_TRUE (outcome.exited) << outcome.describe();
    EXPECT_EQ (outcome.exitCode, 0);

    const auto file = scratch.folder.getChildFile ("zarn.wav");
    EXPECT_LE (file.getSize(), (juce::int64) limit);
    const auto wav = readWav (file);
    ASSERT_TRUE (wav.parsed);
    const auto onDisk = (juce::int64) wav.samples.size();
    // At 2 bytes per sample, 64 KiB holds at most 32768 samples, less the header.
    EXPECT_GT (onDisk, 30000); // what fits below the limit
    for (juce::int64 i = 0; i < onDisk; ++i)
        ASSERT_NEAR (wav.samples[(size_t) i], rampAt (i), sixteenBitStep) << "sample " << i;
}
} // namespace corvane
