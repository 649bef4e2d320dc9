#pragma once

#include "Engine/Player/TrackTraverser.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace corvane
{
/** Walks one track in time and renders it into audio blocks; the song media
    keeps one per track that has something to play.

    Positions are in ms of the song; the renderers work at 44100 samples per
    second.

    Threads: render runs on the audio thread and never allocates, locks or
    waits. seek and stop may come from any thread: they only leave a request
    that the next render carries out before it walks the track.
*/
class TrackRenderer : public TrackTraverser
{
public:
    static constexpr double renderRate = 44100.0;

    explicit TrackRenderer (Track::Ptr track);
    ~TrackRenderer() override;

    /** Walks on from position ms at the next render. */
    virtual void seek (int positionMs);

    /** Stops what sounds at the next render. */
    virtual void stop();

    /** Renders buffer.getNumSamples() samples at position ms into buffer.
        playing: the song moves (the track is walked); strum: a chord's notes
        start 5 ms apart; gain: linear. False when nothing was rendered. */
    virtual bool render (juce::AudioBuffer<float>& buffer, int positionMs, bool playing, bool strum, float gain) noexcept = 0;

    /** Left and right gains for the track's volume (settings entry 3, 0..127)
        and pan (entry 4; 63 centred, 127 left only) at a linear gain. */
    static std::pair<float, float> panGains (const Track& track, float gain) noexcept;

protected:
    /** Audio thread: true when seek or stop was asked since the last call;
        the walk then restarts at the next advance (requestSeek). positionMs
        becomes the seek's position, -1 when only a stop was asked. */
    bool takeRequest (int& positionMs) noexcept;

private:
    std::atomic<int> requestedPosition { -1 };
    std::atomic<bool> requested { false };
};
} // namespace corvane
