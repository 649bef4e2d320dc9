/*
 * Plays a track's encoded audio block through a format reader that the constructor opens once.
 * Each render first applies a pending seek. Then, while playing and unmuted, it reads one buffer
 * from readPosition, applies the pan gain to each channel and advances the position.
 */
#include "Song/AudioTrackRenderer.h"

#include <cmath>

namespace corvane
{
AudioTrackRenderer::AudioTrackRenderer (Track::Ptr t)
    : TrackRenderer (std::move (t))
{
    const auto& track = getTrack();
    if (track == nullptr || track->audioBlock == nullptr || track->audioBlock->getSize() == 0)
        return;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // With false the stream reads the block in place, so the block must outlive reader; reader
    // stays null when no registered format matches.
    auto stream = std::make_unique<juce::MemoryInputStream> (*track->audioBlock, false);
    reader.reset (formats.createReaderFor (std::move (stream)));
}

AudioTrackRenderer::~AudioTrackRenderer() = default;

std::int64_t AudioTrackRenderer::samplesForMs (int positionMs) noexcept
{
    // Rounded to the nearest sample; e.g. at 44100 per second, 1500 ms gives 66150.
    return (std::int64_t) std::llround ((double) positionMs * renderRate / 1000.0);
}

bool AudioTrackRenderer::render (juce::AudioBuffer<float>& buffer, int positionMs, bool playing, bool, float gain) noexcept
{
    if (int seekTo = -1; takeRequest (seekTo) && seekTo >= 0)
        readPosition = samplesForMs (seekTo);

    if (! playing)
        return false;

    while (advanceTo (positionMs))
    {
    }

    const auto& track = getTrack();
    if (track == nullptr || track->muted)
        return true;

    const int n = buffer.getNumSamples();
    if (reader == nullptr || n <= 0 || buffer.getNumChannels() <= 0)
        return false;

    const auto [left, right] = panGains (*track, gain);
    // With both channel flags true, a one-channel source fills both sides.
    reader->read (&buffer, 0, n, readPosition, true, true);

    if (left != 1.0f)
        buffer.applyGain (0, 0, n, left);
    if (right != 1.0f && buffer.getNumChannels() > 1)
        buffer.applyGain (1, 0, n, right);

    readPosition += n;
    return true;
}
} // namespace corvane
