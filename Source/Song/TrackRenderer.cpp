/*
 * Carries seek and stop requests from any thread to the audio thread through two atomics that
 * takeRequest consumes, and turns a track's volume and pan settings into constant-power left and
 * right gains.
 */
#include "Song/TrackRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane
{
TrackRenderer::TrackRenderer (Track::Ptr t)
    : TrackTraverser (std::move (t))
{
}

TrackRenderer::~TrackRenderer() = default;

void TrackRenderer::seek (int positionMs)
{
    requestedPosition.store (std::max (0, positionMs), std::memory_order_relaxed);
    // The position is stored before the release store of the flag, so the acquire exchange in
    // takeRequest also sees the new position.
    requested.store (true, std::memory_order_release);
}

void TrackRenderer::stop()
{
    requested.store (true, std::memory_order_release);
}

bool TrackRenderer::takeRequest (int& positionMs) noexcept
{
    if (! requested.exchange (false, std::memory_order_acquire))
        return false;

    // Resetting to -1 makes a later stop with no seek of its own report -1.
    positionMs = requestedPosition.exchange (-1, std::memory_order_relaxed);
    requestSeek();
    return true;
}

std::pair<float, float> TrackRenderer::panGains (const Track& track, float gain) noexcept
{
    const float volume = (float) track.settings[3] / 127.0f;
    // Pan 63 gives an angle of pi/4, so both gains are about 0.707 of volume times gain; pan 127
    // gives angle 0, which is all left.
    const float angle = ((63.0f - (float) track.settings[4]) / 64.0f + 1.0f) * std::numbers::pi_v<float> / 4.0f;
    return { volume * gain * std::cos (angle), volume * gain * std::sin (angle) };
}
} // namespace corvane
