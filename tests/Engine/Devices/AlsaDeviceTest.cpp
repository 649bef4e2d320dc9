/*
 * Tests AlsaDevice on ALSA's "null" PCM, which takes and gives silence at full speed, so the
 * device's thread runs with no sound card. CountingCallback keeps atomic counts of blocks, starts
 * and stops, and flags any block of the wrong shape or any block that arrives after it was told it
 * stopped. Each test opens a device through openNullDevice, starts it with a callback, and waits
 * on the message loop for some number of blocks. It then stops or closes the device and checks the
 * counts and flags. Open failure and the wording of failure descriptions are checked without
 * running any blocks.
 */
#include "Engine/Devices/AlsaDevice.h"
#include "Support/WaitWithMessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <utility>

namespace corvane
{
namespace
{
/** Counts what the device hands it and checks each block's shape. */
class CountingCallback final : public juce::AudioIODeviceCallback
{
public:
    // Runs on the device's thread, so every result goes into atomics that the test thread reads.
    // Each output is filled with 0.25 so the device has something other than silence to write.
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        // audioDeviceStopped sets stopped and audioDeviceAboutToStart clears it, so any block
        // between those two calls marks calledAfterStop.
        if (stopped.load())
            calledAfterStop.store (true);
        if (numInputs != expectedInputs || numOutputs != expectedOutputs || numSamples != expectedSamples)
            badShape.store (true);
        // A null input pointer counts as a bad shape, just as a wrong channel or sample count
        // does.
        for (int c = 0; c < numInputs; ++c)
            if (inputs[c] == nullptr)
                badShape.store (true);
        for (int c = 0; c < numOutputs; ++c)
            juce::FloatVectorOperations::fill (outputs[c], 0.25f, numSamples);
        blocks.fetch_add (1);
    }
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        // Clearing the flag here lets one callback be started again after a stop, which the swap
        // test does 100 times per callback.
        stopped.store (false);
        startedWith = device->getCurrentBufferSizeSamples();
        starts.fetch_add (1);
    }
    void audioDeviceStopped() override
    {
        stopped.store (true);
        stops.fetch_add (1);
    }

    // The defaults match openNullDevice (1, 2, 256); tests that use other sizes override them
    // before calling start.
    int expectedInputs = 1, expectedOutputs = 2, expectedSamples = 256, startedWith = 0;
    std::atomic<int> blocks { 0 }, starts { 0 }, stops { 0 };
    std::atomic<bool> stopped { false }, calledAfterStop { false }, badShape { false };
};

// A generous limit: a slow machine still passes, and only a real hang fails.
constexpr int hangLimitMs = 60000;

/** ALSA's "null" PCM takes and gives silence as fast as it is asked, so the
    device's thread runs block after block with no sound card. */
std::unique_ptr<AlsaDevice> openNullDevice (int inputs, int outputs, int period)
{
    // The "null" PCM is named only for a direction that has channels; the other direction gets an
    // empty name.
    auto device = std::make_unique<AlsaDevice> ("Null", "ALSA", inputs > 0 ? "null" : "", outputs > 0 ? "null" : "");
    juce::BigInteger ins, outs;
    // setRange (0, n, true) sets bits 0 to n-1. For example, 2 outputs set bits 0 and 1, and 0
    // sets no bits.
    ins.setRange (0, inputs, true);
    outs.setRange (0, outputs, true);
    const auto error = device->open (ins, outs, 48000.0, period);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in void functions;
    // callers check isOpen themselves.
    EXPECT_EQ (error, "");
    return device;
}
} // namespace

TEST (AlsaDevice, BlocksFlowInThePeriodAskedForAndStopWithTheCallback)
{
    auto device = openNullDevice (1, 2, 256);
    ASSERT_TRUE (device->isOpen());
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 256);
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 1);
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);

    CountingCallback callback;
    device->start (&callback);
    // The counts are read straight after start, so start must call audioDeviceAboutToStart before
    // it returns.
    EXPECT_EQ (callback.starts.load(), 1);
    EXPECT_EQ (callback.startedWith, 256);
    EXPECT_TRUE (device->isPlaying());
    ASSERT_TRUE (test::waitWithMessageLoop ([&] { return callback.blocks.load() >= 50; }, hangLimitMs));
    EXPECT_FALSE (callback.badShape.load());

    device->stop();
    EXPECT_EQ (callback.stops.load(), 1);
    EXPECT_FALSE (device->isPlaying());
    const int atStop = callback.blocks.load();
    // 100 ms covers many null periods, so a block delivered after stop would show up in the count.
    juce::Thread::sleep (100);
    EXPECT_EQ (callback.blocks.load(), atStop) << "no block after stop returned";
    EXPECT_FALSE (callback.calledAfterStop.load());
    // After stop, periods keep being counted with no callback attached; close then resets the
    // count to 0.
    EXPECT_GT (device->getPeriodsDone(), (juce::uint64) atStop) << "the thread goes on without a callback";

    device->close();
    EXPECT_FALSE (device->isOpen());
    EXPECT_EQ (device->getPeriodsDone(), 0u);
}

TEST (AlsaDevice, PeriodsLongerThanTheEnginesBlockArriveInPieces)
{
    auto device = openNullDevice (1, 2, 2048);
    ASSERT_TRUE (device->isOpen());
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 2048);
    EXPECT_TRUE (device->getAvailableBufferSizes().contains (8192));

    CountingCallback callback;
    // A 2048-sample period reaches the callback as 1024-sample blocks, two per period, which is
    // why the check below doubles getPeriodsDone.
    callback.expectedSamples = 1024;
    device->start (&callback);
    EXPECT_EQ (callback.startedWith, 2048);
    ASSERT_TRUE (test::waitWithMessageLoop ([&] { return callback.blocks.load() >= 20; }, hangLimitMs));
    device->stop();
    EXPECT_FALSE (callback.badShape.load());
    EXPECT_GE (device->getPeriodsDone() * 2, (juce::uint64) callback.blocks.load());
}

TEST (AlsaDevice, OutputOnlyAndInputOnlyDevicesRun)
{
    struct Case
    {
        int inputs, outputs;
    };
    for (const auto c : { Case { 0, 2 }, Case { 1, 0 }, Case { 2, 4 } })
    {
        SCOPED_TRACE (juce::String (c.inputs) + " in, " + juce::String (c.outputs) + " out");
        auto device = openNullDevice (c.inputs, c.outputs, 128);
        ASSERT_TRUE (device->isOpen());
        CountingCallback callback;
        callback.expectedInputs = c.inputs;
        callback.expectedOutputs = c.outputs;
        // The expected size comes from the device rather than assuming 128.
        callback.expectedSamples = device->getCurrentBufferSizeSamples();
        device->start (&callback);
        EXPECT_TRUE (test::waitWithMessageLoop ([&] { return callback.blocks.load() >= 20; }, hangLimitMs));
        EXPECT_FALSE (callback.badShape.load());
        device->close();
        // close on a playing device must still deliver exactly one audioDeviceStopped.
        EXPECT_EQ (callback.stops.load(), 1);
        EXPECT_FALSE (callback.calledAfterStop.load());
    }
}

// Swapping the callback while blocks run, as the device manager does when
// modules or devices change: never a block to a callback that was told it stopped.
TEST (AlsaDevice, CallbackSwapsAgainstRunningBlocks)
{
    auto device = openNullDevice (1, 2, 64);
    ASSERT_TRUE (device->isOpen());
    CountingCallback first, second;
    first.expectedSamples = second.expectedSamples = device->getCurrentBufferSizeSamples();
    // Even passes use first and odd passes use second, so each callback gets 100 starts and 100
    // stops. Each stop comes only after at least one block, so the stop overlaps running blocks.
    for (int i = 0; i < 200; ++i)
    {
        auto& callback = i % 2 == 0 ? first : second;
        device->start (&callback);
        const int before = callback.blocks.load();
        ASSERT_TRUE (test::waitWithMessageLoop ([&] { return callback.blocks.load() > before; }, hangLimitMs));
        device->stop();
    }
    EXPECT_FALSE (first.calledAfterStop.load());
    EXPECT_FALSE (second.calledAfterStop.load());
    EXPECT_FALSE (first.badShape.load() || second.badShape.load());
    EXPECT_EQ (first.starts.load(), 100);
    EXPECT_EQ (second.stops.load(), 100);
}

TEST (AlsaDevice, APcmThatCannotOpenSaysWhy)
{
    // The PCM name does not exist, so the open must fail, name the PCM in its error and keep that
    // same text as getLastError.
    AlsaDevice device ("Nowhere", "ALSA", "corvane_no_such_pcm", "corvane_no_such_pcm");
    juce::BigInteger ins, outs;
    ins.setBit (0);
    outs.setRange (0, 2, true);
    const auto error = device.open (ins, outs, 48000.0, 256);
    EXPECT_TRUE (error.contains ("corvane_no_such_pcm")) << error;
    EXPECT_FALSE (device.isOpen());
    EXPECT_EQ (device.getLastError(), error);
}

// Only a card that went away is "disconnected"; errors of a call in the wrong
// state keep ALSA's own words, so the log does not send the user to a cable.
TEST (AlsaDevice, OnlyAMissingDeviceIsDescribedAsDisconnected)
{
    // Only ENODEV and ENXIO become "device disconnected"; the other codes keep the system's
    // standard error text.
    const std::pair<int, juce::String> cases[] = {
        { -ENODEV, "device disconnected" },
        { -ENXIO, "device disconnected" },
        { -EBADFD, "File descriptor in bad state" },
        { -ENOTTY, "Inappropriate ioctl for device" },
        { -EIO, "Input/output error" },
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ (AlsaIoThread::describeFailure (error), text) << error;
}
} // namespace corvane
