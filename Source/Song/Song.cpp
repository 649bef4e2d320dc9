/*
 * Only a positive length is cached, so a song without events rescans its tracks on every getLength
 * call.
 */
#include "Song/Song.h"

#include <algorithm>

namespace corvane
{
Song::Song() = default;
Song::~Song() = default;

int Song::getLength()
{
    if (cachedLength > 0)
        return cachedLength;

    int length = 0;
    for (const auto& track : tracks)
        if (track != nullptr && ! track->events.empty())
            length = std::max (length, track->events.back().position);

    cachedLength = std::max (length, 0);
    return cachedLength;
}
} // namespace corvane
