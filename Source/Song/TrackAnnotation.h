#pragma once

namespace corvane
{
class Track;

/** Annotates a track for playing: grip groups, then fingers (unless the
    track's settings element 0 is 9, a track whose notes get no fingering),
    then chord roots, each keeping what an earlier annotation or the file
    left. Returns the chord-root step's result (true). Runs on the thread
    that hands the track over, never the audio thread. */
bool annotateTrack (Track& track);
} // namespace corvane
