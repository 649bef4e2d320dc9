#pragma once

#include "Engine/Music/Track.h"

#include <initializer_list>
#include <utility>

namespace corvane::test
{
/** Builds a track from (position, kind) pairs, in the order given. */
inline Track::Ptr makeTrack (std::initializer_list<std::pair<int, int>> events)
{
    Track::Ptr track (new Track());
    for (auto [position, kind] : events)
    {
        TrackEvent e;
        e.position = position;
        e.kind = kind;
        track->events.push_back (e);
    }
    return track;
}
} // namespace corvane::test
