/*
 * Runs the grip-group, finger and chord-root passes over a track in that order, skipping fingers
 * for the unfingered kind, and returns the chord-root pass's result.
 */
#include "Song/TrackAnnotation.h"

#include "Engine/Music/Track.h"
#include "Song/FingerAnnotator.h"
#include "Song/GlobalGripAnnotator.h"
#include "Song/RootAnnotator.h"

namespace corvane
{
bool annotateTrack (Track& track)
{
    constexpr int unfingeredTrackKind = 9;

    GlobalGripAnnotator().annotate (track, true);
    if (track.settings[0] != unfingeredTrackKind)
        FingerAnnotator().annotate (track, true);
    return RootAnnotator().annotate (track, true);
}
} // namespace corvane
