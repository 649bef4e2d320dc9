/*
 * Finds a track's nearest beat and builds the transport handlers on it: each handler asks its
 * TrackSource for the current track on every call and starts or stops the engine from the song
 * time it is given.
 */
#include "Song/TransportHandlers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace corvane
{
int nearestBeatIndex (const Track& track, int position)
{
    const int count = track.getNumEvents();
    if (count == 0)
        return -1;

    const int later = track.findEventAtOrAfter (position, 0, count - 1, false, true, false);
    int earlier = -1;
    // Scans back from the beat at or after position, or from the end when there is none, for the
    // last earlier beat.
    for (int i = (later >= 0 ? later : count) - 1; i >= 0 && earlier < 0; --i)
        if (track.events[(std::size_t) i].kind == 0)
            earlier = i;

    if (later < 0 || earlier < 0)
        return later >= 0 ? later : earlier;

    // The 64-bit difference cannot overflow for any int position.
    const auto distanceTo = [&] (int index) { return std::abs ((juce::int64) track.events[(std::size_t) index].position - position); };
    // Beats at 900 and 1100 with position 1000 are both 100 away, so 1100 wins.
    return distanceTo (later) <= distanceTo (earlier) ? later : earlier;
}

std::optional<int> roundTimeHalfUp (double timeMs)
{
    // 2.5 becomes 3 and -2.5 becomes -2.
    const double rounded = std::floor (timeMs + 0.5);
    if (! std::isfinite (rounded) || rounded < (double) std::numeric_limits<int>::min()
        || rounded > (double) std::numeric_limits<int>::max())
        return std::nullopt;
    return (int) rounded;
}

bool NearestBeatCapture::capture()
{
    const auto track = source.getCurrentTrack();
    const int index = track != nullptr ? nearestBeatIndex (*track, 0) : -1;
    if (index < 0)
        return false;

    event = track->events[(std::size_t) index];
    return true;
}

bool EndStopHandler::handle (double timeMs)
{
    const auto time = roundTimeHalfUp (timeMs);
    if (source.getCurrentTrack() == nullptr || ! time.has_value() || *time < endPosition)
        return false;
    return engine.stop();
}

bool WaitForNoteHandler::handle (double timeMs)
{
    const auto track = source.getCurrentTrack();
    const auto time = roundTimeHalfUp (timeMs);
    if (track == nullptr || track->events.empty() || ! time.has_value())
        return false;

    // Clamped at the int minimum so a time near it minus lead does not wrap.
    const auto t = (int) std::max ((juce::int64) *time - lead, (juce::int64) std::numeric_limits<int>::min());
    const int index = nearestBeatIndex (*track, t);
    if (index < 0)
        return false;

    const auto& beat = track->events[(std::size_t) index];
    if (std::abs ((juce::int64) beat.position - t) >= window)
        return false;

    return beat.hasMarkedNote() ? engine.play() : engine.stop();
}
} // namespace corvane
