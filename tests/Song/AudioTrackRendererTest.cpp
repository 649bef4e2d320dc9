/*
 * Checks that AudioTrackRenderer plays a track's embedded recording: seek sets where reading
 * starts, each render call adds scaled samples into the caller's buffer and moves the read
 * position on, and a track whose audio block cannot be read reports no audio. Every track is built
 * by recordedTrack, which centres the pan so both sides carry cos(pi / 4) of the signal.
 */
#include "Song/AudioTrackRenderer.h"

#include "Song/SongMediaFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane
{
namespace
{
constexpr float step = 1.0e-5f;
// The per-side gain of a centred pan, about 0.70711.
const float centre = std::cos (juce::MathConstants<float>::pi / 4.0f);

Track::Ptr recordedTrack (std::vector<std::vector<float>> channels)
{
    auto track = test::trackOf ({ test::beat (0), test::beat (5000) });
    track->settings[4] = 63; // centred: both sides at cos(pi / 4)
    track->audioBlock = test::wavBlock (channels);
    return track;
}
} // namespace

TEST (AudioTrackRenderer, PlaysTheRecordingFromTheSeekPoint)
{
    AudioTrackRenderer r (recordedTrack ({ test::ramp (88200, step) }));
    ASSERT_TRUE (r.hasAudio());

    // The expected values below show that seek (1000) starts reading at sample 44100 of the ramp,
    // and that reading then runs on without gaps, 256 samples per call, while the position
    // argument rises by only 6.
    r.seek (1000);
    juce::AudioBuffer<float> block (2, 256);
    for (int b = 0; b < 3; ++b)
    {
        block.clear();
        ASSERT_TRUE (r.render (block, 1000 + b * 6, true, true, 1.0f));

        for (int i = 0; i < 256; i += 51)
        {
            // Worked value: b = 1, i = 51 gives (44100 + 256 + 51) * 1e-5 * 0.70711, which is
            // 0.44407 * 0.70711, about 0.31401.
            const float expected = (float) (44100 + b * 256 + i) * step * centre;
            EXPECT_NEAR (block.getSample (0, i), expected, 1e-5f);
            EXPECT_NEAR (block.getSample (1, i), expected, 1e-5f); // one channel feeds both sides
        }
    }
    // Three blocks of 256 leave the reader at 44100 + 768 = 44868.
    EXPECT_EQ (r.getReadPosition(), 44100 + 3 * 256);

    // Past the end of the recording: silence.
    r.seek (3000);
    block.clear();
    r.render (block, 3000, true, true, 1.0f);
    // A magnitude of 0 over the whole cleared block shows that render added nothing.
    EXPECT_EQ (block.getMagnitude (0, 256), 0.0f);
}

TEST (AudioTrackRenderer, StereoRecordingKeepsItsSidesAndTheGainsApply)
{
    auto track = recordedTrack ({ std::vector<float> (4410, 0.5f), std::vector<float> (4410, -0.25f) });
    track->settings[3] = 64;
    AudioTrackRenderer r (track);
    juce::AudioBuffer<float> block (2, 128);
    block.clear();
    r.render (block, 0, true, true, 0.5f);

    // Worked value: 64 / 127 * 0.5 * 0.70711 is about 0.17817, so the left side expects 0.0891 and
    // the right side expects -0.0445.
    const float gain = 64.0f / 127.0f * 0.5f * centre;
    EXPECT_NEAR (block.getSample (0, 10), 0.5f * gain, 1e-5f);
    EXPECT_NEAR (block.getSample (1, 10), -0.25f * gain, 1e-5f);
}

TEST (AudioTrackRenderer, StoppedOrMutedLeavesTheBuffer)
{
    auto track = recordedTrack ({ std::vector<float> (4410, 0.5f) });
    AudioTrackRenderer r (track);
    juce::AudioBuffer<float> block (2, 64);
    block.clear();

    // With the third flag false, render returns false and leaves the read position at 0.
    EXPECT_FALSE (r.render (block, 0, false, true, 1.0f));
    EXPECT_EQ (r.getReadPosition(), 0);

    track->muted = true;
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.25f, 64);
    // When the track is muted, render still returns true, but the 0.25 fill proves it neither
    // cleared nor added to the buffer.
    EXPECT_TRUE (r.render (block, 0, true, true, 1.0f));
    EXPECT_EQ (block.getSample (0, 5), 0.25f);
    EXPECT_EQ (block.getSample (1, 63), 0.25f);
}

TEST (AudioTrackRenderer, TrackWithoutReadableAudioRendersNothing)
{
    auto track = test::trackOf ({ test::beat (0) });
    // Sixteen bytes of text are not a readable sound file, so the renderer finds no audio and
    // render returns false.
    track->audioBlock = std::make_unique<juce::MemoryBlock> ("not a sound file", 16);
    AudioTrackRenderer r (track);
    EXPECT_FALSE (r.hasAudio());

    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    EXPECT_FALSE (r.render (block, 0, true, true, 1.0f));
}
} // namespace corvane
