#pragma once

#include <array>

namespace corvane
{
class Track;

/** How many notes of the track (each on its event's tuning) fall on each
    pitch class 0..11. */
std::array<int, 12> countPitchClasses (const Track& track);

/** Estimates the track's key against a major-key profile, weighting each
    pitch class by the square root of its count, and writes its tonic into
    every bar marker's `key` (the lower tonic on a tie, 0 for a track without
    notes). Always true. Caller's thread. */
bool findKey (Track& track);
} // namespace corvane
