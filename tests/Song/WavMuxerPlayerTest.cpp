/*
 * Records through the player. SetUp installs a recorder factory that creates a WavMuxer in a
 * scratch folder and keeps it in the fixture, so tests can read its file after stopRecording. One
 * test renders a two-sine input at several rates and block sizes and checks the 16-bit mono file
 * against the input times the player's 0.8 gain. The other counts heap allocations on the audio
 * thread while the writer is stalled.
 */
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Engine/RenderHarness.h"
#include "Song/WavFileReading.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane
{
using namespace corvane::test;

namespace
{
juce::AudioBuffer<float> bassLikeInput (int sampleRate, int samples)
{
    // The signal peaks below 0.9, so after the 0.8 input gain it stays under 0.72 and within
    // 16-bit range.
    juce::AudioBuffer<float> input (1, samples);
    for (int i = 0; i < samples; ++i)
    {
        const double t = (double) i / sampleRate;
        input.setSample (0, i, (float) (0.6 * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t)
                                        + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.7 * t)));
    }
    return input;
}

struct PlayerRecordingCase
{
    int sampleRate;
    int blockSize;
};

class RecordingPlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = new VorlanEngine (juce::File(), {});
        player = engine->getPlayer (0);
        player->setInputGain (0.8f);
        // The muxer this makes is kept in the fixture, and tests assert it is set once
        // startRecording returns true; the lambda captures this so its log lines also land here.
        player->setRecorderFactory ([this] {
            muxer = WavMuxer::create (scratch.folder, engine->getSampleRate(), [this] (const juce::String& l) { logged.add (l); });
            return Recorder::Ptr (muxer.get());
        });
    }

    ScratchFolder scratch;
    VorlanEngine::Ptr engine;
    VorlanPlayer* player = nullptr;
    WavMuxer::Ptr muxer;
    juce::StringArray logged;
};

class WavMuxerThroughPlayer : public RecordingPlayer, public ::testing::WithParamInterface<PlayerRecordingCase>
{
};
} // namespace

TEST_P (WavMuxerThroughPlayer, FileHoldsEverySampleFedAtTheEnginesRate)
{
    const auto [rate, blockSize] = GetParam();
    engine->prepareToPlay (rate, blockSize);
    ASSERT_TRUE (player->startRecording (false));
    ASSERT_NE (muxer, nullptr);

    // The input is a quarter second plus 17 samples, so its length is no multiple of the block
    // size. At 44100 Hz and blocks of 64 that is 11042 samples: 172 full blocks and 34 left over.
    const auto input = bassLikeInput (rate, rate / 4 + 17);
    render (*engine, input, {}, rate, BlockPolicy::fixed (blockSize), 2, false);
    engine->dispatchToObservers();
    const auto track = player->stopRecording();
    ASSERT_NE (track, nullptr);
    // The track refers to the file and holds no audio block of its own.
    EXPECT_EQ (track->audioBlock, nullptr);

    const auto wav = readWav (muxer->getFile());
    ASSERT_TRUE (wav.parsed);
    EXPECT_EQ (wav.sampleRate, (double) rate);
    EXPECT_EQ (wav.channels, 1);
    EXPECT_EQ (wav.bits, 16);
    ASSERT_EQ ((int) wav.samples.size(), input.getNumSamples());
    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_NEAR (wav.samples[(size_t) i], 0.8f * input.getSample (0, i), sixteenBitStep) << "sample " << i;
    EXPECT_TRUE (logged.isEmpty());
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, WavMuxerThroughPlayer,
                          ::testing::Values (PlayerRecordingCase { 44100, 64 }, PlayerRecordingCase { 44100, 256 },
                                             PlayerRecordingCase { 44100, 441 }, PlayerRecordingCase { 44100, 2047 },
                                             PlayerRecordingCase { 48000, 64 }, PlayerRecordingCase { 48000, 256 },
                                             PlayerRecordingCase { 48000, 441 }, PlayerRecordingCase { 48000, 2047 }),
                          [] (const auto& info) { return std::to_string (info.param.sampleRate) + "_" + std::to_string (info.param.blockSize); });

TEST_F (RecordingPlayer, SteadyStateBlocksAllocateNothingWhileRecording)
{
    engine->prepareToPlay (48000, 256);
    ASSERT_TRUE (player->startRecording (false));
    const auto input = bassLikeInput (48000, 256 * 40);
    // The warm-up render runs first so that one-time allocations happen before counting starts.
    render (*engine, input, {}, 48000, BlockPolicy::fixed (256), 2, false); // warm-up
    engine->dispatchToObservers();

    // The writer thread allocates as it converts; only the audio thread's
    // blocks are counted here.
    juce::AudioBuffer<float> blockIn (1, 256), blockOut (2, 256);
    juce::MidiBuffer midiIn, midiOut;
    // The MIDI output buffer is reserved up front so that clearing and refilling it stays within
    // its capacity.
    midiOut.ensureSize (VorlanFrame::midiCapacityBytes);
    blockIn.copyFrom (0, 0, input, 0, 0, 256);
    // With the writer stalled, its conversions cannot run during the counted loop.
    muxer->stallWriterForTests (true);
    {
        AllocationCounter counter;
        for (int i = 0; i < 200; ++i)
        {
            midiOut.clear();
            engine->processTop (blockIn, blockOut, midiIn, &midiOut);
        }
        EXPECT_EQ (counter.allocations(), 0u);
    }
    muxer->stallWriterForTests (false);
    player->stopRecording();
    // The file holds the warm-up input plus the 200 counted blocks of 256.
    EXPECT_EQ ((int) readWav (muxer->getFile()).samples.size(), input.getNumSamples() + 200 * 256);
}
} // namespace corvane
