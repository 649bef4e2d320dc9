/*
 * Exercises three analysis processors. ChordWheelProcessor maps its root and mode parameters.
 * MidiMonitorProcessor keeps a bounded message queue that another thread drains.
 * OscilloscopeProcessor keeps a sample history and a display window that follows the period of the
 * frame's current note. Each processor receives blocks through process(audio, frame) and is read
 * back through getters. Helpers build sine blocks with the signal in channel 1, a one-note
 * VorlanFrame with a chosen pitch, and a copied display window prefilled with -7 so untouched
 * samples show. The two thread tests run one reader thread while the test thread processes blocks.
 */
#include "MidiProcessors/ChordWheelProcessor.h"
#include "MidiProcessors/MidiMonitorProcessor.h"
#include "MidiProcessors/OscilloscopeProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace corvane
{
namespace
{
// This rate is used both to synthesize the sines and to turn pitch into a period.
constexpr int rate = 44100;

/** A block of a sine in the second of two channels, continuing from start. */
juce::AudioBuffer<float> sineBlock (double hz, int start, int length)
{
    // Channel 0 stays silent, and the tests compare the scope's history with channel 1.
    juce::AudioBuffer<float> b (2, length);
    b.clear();
    for (int i = 0; i < length; ++i)
        b.setSample (1, i, (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (start + i) / rate));
    return b;
}

VorlanFrame frameWithNote (float pitch)
{
    VorlanFrame frame;
    // 5.8 ms is roughly a 256-sample block at 44100 Hz.
    frame.frameDuration = 5.8f;
    EXPECT_TRUE (frame.addNote (1, 45, 80.0f, false));
    // The note number stays 45 whatever pitch is written, so the tests vary only the pitch
    // history.
    frame.notes.back().pitchHistory.write (pitch);
    return frame;
}

std::vector<float> window (OscilloscopeProcessor& scope, int count)
{
    // The -7 fill marks every entry that getDisplaySamples does not write.
    std::vector<float> samples ((size_t) count, -7.0f);
    EXPECT_TRUE (scope.getDisplaySamples (samples.data(), count));
    return samples;
}
} // namespace

TEST (ChordWheel, RootAndModeParameters)
{
    ChordWheelProcessor wheel;
    struct Case
    {
        int index;
        float value;
        int member;
        float readBack;
    };
    // Root values step by 1/11 over roots 0 to 11, and 3.0 clamps to 11, reading back as 1. Mode
    // splits at 0.5, and -4 clamps to 0.
    const Case cases[] = {
        { ChordWheelProcessor::rootParameter, 7.0f / 11.0f, 7, 7.0f / 11.0f },
        { ChordWheelProcessor::rootParameter, 1.0f, 11, 1.0f },
        { ChordWheelProcessor::rootParameter, 3.0f, 11, 1.0f },
        { ChordWheelProcessor::modeParameter, 1.0f, 1, 1.0f },
        { ChordWheelProcessor::modeParameter, 0.49f, 0, 0.0f },
        { ChordWheelProcessor::modeParameter, 0.5f, 1, 1.0f },
        { ChordWheelProcessor::modeParameter, -4.0f, 0, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.index << " = " << c.value);
        wheel.setParameter (c.index, c.value);
        // Index 0 is taken to be the root parameter.
        EXPECT_EQ (c.index == 0 ? wheel.getRoot() : wheel.getKeyMode(), c.member);
        EXPECT_FLOAT_EQ (wheel.getParameter (c.index), c.readBack);
        double minimum, maximum, step;
        bool stepped = false;
        wheel.getParameterRange (c.index, minimum, maximum, step, stepped);
        EXPECT_DOUBLE_EQ (step, c.index == 0 ? 1.0 / 11.0 : 1.0);
        EXPECT_TRUE (stepped);
    }
}

TEST (MidiMonitor, KeepsTheNewest49MessagesInOrder)
{
    MidiMonitorProcessor monitor;
    VorlanFrame frame;
    for (int i = 0; i < 60; ++i)
        frame.addMidiEvent (juce::MidiMessage::controllerEvent (1, 7, i));
    juce::AudioBuffer<float> noAudio;
    monitor.process (noAudio, frame);

    std::vector<int> values;
    juce::MidiMessage m;
    while (monitor.popMessage (m))
        values.push_back (m.getControllerValue());
    ASSERT_EQ (values.size(), 49u);
    for (int i = 0; i < 49; ++i)
        EXPECT_EQ (values[(size_t) i], 11 + i);
}

TEST (MidiMonitor, RefusesAndCountsSystemExclusiveLongerThanASlot)
{
    MidiMonitorProcessor monitor;
    VorlanFrame frame;
    // A 300-byte system exclusive message, framed by 0xf0 and 0xf7, is too long for one queue
    // slot.
    std::vector<std::uint8_t> sysex (300, 0x11);
    sysex.front() = 0xf0;
    sysex.back() = 0xf7;
    frame.addMidiEvent (juce::MidiMessage (sysex.data(), (int) sysex.size()));
    frame.addMidiEvent (juce::MidiMessage::controllerEvent (1, 7, 5));
    juce::AudioBuffer<float> noAudio;
    monitor.process (noAudio, frame);
    EXPECT_EQ (monitor.getRefusedMessages(), 1u);
    juce::MidiMessage m;
    ASSERT_TRUE (monitor.popMessage (m));
    EXPECT_TRUE (m.isController());
    // The refused message leaves no entry, so the controller is the only message queued.
    EXPECT_FALSE (monitor.popMessage (m));
}

TEST (MidiMonitor, AReaderOnAnotherThreadSeesMessagesWholeAndInOrder)
{
    MidiMonitorProcessor monitor;
    std::atomic<bool> done { false };
    std::vector<int> seen;
    bool torn = false;
    std::thread reader ([&] {
        juce::MidiMessage m;
        for (;;)
        {
            // done is read before draining, so after it turns true the loop still empties the
            // queue once before leaving.
            const bool finished = done.load();
            while (monitor.popMessage (m))
            {
                // Each message carries its block number twice.
                const auto* d = m.getRawData();
                // A message counts as torn when its size differs from 6 or either copy of the
                // block number disagrees.
                torn = torn || m.getRawDataSize() != 6 || d[1] != d[3] || d[2] != d[4];
                // This rebuilds the block number from its two 7-bit bytes.
                seen.push_back (d[1] * 128 + d[2]);
            }
            if (finished)
                break;
            std::this_thread::yield();
        }
    });

    VorlanFrame frame;
    juce::AudioBuffer<float> noAudio;
    for (int block = 0; block < 3000; ++block)
    {
        // Clearing first leaves exactly one message per block.
        frame.clearMidi();
        // The block number is split into 7-bit bytes because system exclusive data bytes stay
        // below 128. 3000 fits, since 128 × 128 = 16384.
        const auto hi = (std::uint8_t) (block / 128), lo = (std::uint8_t) (block % 128);
        const std::uint8_t bytes[] = { 0xf0, hi, lo, hi, lo, 0xf7 };
        frame.addMidiEvent (juce::MidiMessage (bytes, 6));
        monitor.process (noAudio, frame);
    }
    done = true;
    reader.join();

    EXPECT_FALSE (torn);
    ASSERT_FALSE (seen.empty());
    // Which messages arrive depends on the reader's timing: the queue refuses a
    // push while the reader still copies the slot it would reuse, so not even the
    // newest is certain here (KeepsTheNewest49MessagesInOrder checks it alone).
    // Dropped messages leave gaps, but what arrives keeps its order.
    for (size_t i = 1; i < seen.size(); ++i)
        ASSERT_LT (seen[i - 1], seen[i]) << i;
}

TEST (Oscilloscope, WindowFollowsTheNotesPeriodAndTheTraceStandsStill)
{
    OscilloscopeProcessor scope;
    auto frame = frameWithNote (45.0f);
    const double period = OscilloscopeProcessor::periodInSamples (45.0, rate);
    // Pitch 45 is 110 Hz, and 44100 / 110 gives about 400.9 samples.
    EXPECT_NEAR (period, 400.9, 0.05);

    // Each trace is the sine from the window's exact start, give or take the
    // half sample that rounding the start to a whole sample costs; that exact
    // start keeps one phase of the note from block to block.
    const double halfSampleOfPhase = 2.0 * juce::MathConstants<double>::pi * 110.0 / rate * 0.5 + 1.0e-4;
    double firstStart = -1.0;
    for (int block = 0; block < 40; ++block)
    {
        auto audio = sineBlock (110.0, block * 256, 256);
        scope.process (audio, frame);
        // Sixteen blocks of 256 samples fill the 4096-sample history.
        if (block < 16)
            continue; // until the sine fills the window
        // This converts the read position inside the history into an absolute sample index:
        // samples fed so far, minus the history length, plus the position.
        const double exactStart = (block + 1) * 256.0 - OscilloscopeProcessor::historySize + scope.getReadPosition();
        if (firstStart < 0.0)
            firstStart = exactStart;
        const double periods = (exactStart - firstStart) / period;
        // Successive starts differ by whole periods, so every trace begins at the same phase.
        EXPECT_NEAR (periods, std::round (periods), 1.0e-6) << block;

        const auto trace = window (scope, 1024);
        float worst = 0.0f;
        for (size_t i = 0; i < trace.size(); ++i)
        {
            const double ideal = std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * (exactStart + (double) i) / rate);
            worst = std::max (worst, (float) std::abs (trace[i] - ideal));
        }
        EXPECT_LE (worst, halfSampleOfPhase) << block;
    }
}

TEST (Oscilloscope, WithoutANoteTheWindowStaysWhileTheHistoryScrolls)
{
    OscilloscopeProcessor scope;
    VorlanFrame empty;
    auto withNote = frameWithNote (45.0f);
    auto first = sineBlock (110.0, 0, 256);
    scope.process (first, withNote);
    const double start = scope.getReadPosition();

    auto audio = sineBlock (110.0, 256, 256);
    scope.process (audio, empty);
    // With no note in the frame the read position keeps its value.
    EXPECT_EQ (scope.getReadPosition(), start);
    // The history's last sample is the newest input, and 256 samples earlier sits the end of the
    // previous block.
    EXPECT_EQ (scope.getHistory()[4095], audio.getSample (1, 255));
    EXPECT_EQ (scope.getHistory()[4095 - 256], first.getSample (1, 255));
}

TEST (Oscilloscope, ABlockAsLongAsTheHistoryLeavesItUnchanged)
{
    OscilloscopeProcessor scope;
    VorlanFrame empty;
    auto small = sineBlock (110.0, 0, 100);
    scope.process (small, empty);
    auto huge = sineBlock (220.0, 0, OscilloscopeProcessor::historySize);
    scope.process (huge, empty);
    // A block of historySize samples leaves the history as it was, so its last sample still comes
    // from the 100-sample block.
    EXPECT_EQ (scope.getHistory()[4095], small.getSample (1, 99));
}

TEST (Oscilloscope, WindowsOutsideTheHistoryCopyNothing)
{
    OscilloscopeProcessor scope;
    std::vector<float> out (5000, -7.0f);
    EXPECT_FALSE (scope.getDisplaySamples (out.data(), 0));
    EXPECT_FALSE (scope.getDisplaySamples (out.data(), -3));
    EXPECT_FALSE (scope.getDisplaySamples (out.data(), 4096)); // 0 + 4096 is past the end
    // From a fresh scope's position, 4095 samples fit. out[4095] keeps its fill.
    EXPECT_TRUE (scope.getDisplaySamples (out.data(), 4095));
    EXPECT_EQ (out[4095], -7.0f);

    // A low note's window starts late in the history: a long trace from there runs past the end.
    auto low = frameWithNote (30.0f); // 46 Hz: a period of about 960 samples
    auto audio = sineBlock (46.0, 0, 256);
    scope.process (audio, low);
    std::fill (out.begin(), out.end(), -7.0f);
    // The read position is rounded to the nearest sample.
    const int start = (int) std::floor (scope.getReadPosition() + 0.5);
    ASSERT_GT (start, 0);
    // Starting there, 4096 - start samples would end past the history, so the copy is refused and
    // out[0] keeps its fill.
    EXPECT_FALSE (scope.getDisplaySamples (out.data(), 4096 - start));
    EXPECT_EQ (out[0], -7.0f);
}

TEST (Oscilloscope, PitchesWithoutAUsablePeriodLeaveTheWindowWhereItWas)
{
    const float pitches[] = { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(), 1.0e9f, -1.0e9f, -1000.0f };
    for (float pitch : pitches)
    {
        SCOPED_TRACE (pitch);
        OscilloscopeProcessor scope;
        auto normal = frameWithNote (45.0f);
        auto audio = sineBlock (110.0, 0, 256);
        scope.process (audio, normal);
        const double start = scope.getReadPosition();

        auto odd = frameWithNote (pitch);
        for (int i = 0; i < 3; ++i)
            scope.process (audio, odd);
        // After three blocks with such a pitch the window has not moved.
        EXPECT_EQ (scope.getReadPosition(), start);
    }
}

TEST (Oscilloscope, AReaderMayCopyWhileBlocksRun)
{
    OscilloscopeProcessor scope;
    std::atomic<bool> done { false };
    std::atomic<int> copies { 0 };
    std::thread reader ([&] {
        std::vector<float> out (1024);
        while (! done.load())
            if (scope.getDisplaySamples (out.data(), (int) out.size()))
                ++copies;
    });
    // Blocks run until the reader has copied a number of times alongside them.
    auto frame = frameWithNote (45.0f);
    auto audio = sineBlock (110.0, 0, 256);
    // At least 20000 blocks run. The loop then continues until the reader has 50 copies, stopping
    // after 2000000 blocks at most.
    for (int block = 0; block < 20000 || (copies.load() < 50 && block < 2000000); ++block)
        scope.process (audio, frame);
    done = true;
    reader.join();
    EXPECT_GE (copies.load(), 50);
}
} // namespace corvane
