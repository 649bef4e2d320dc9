#pragma once

#include "Song/SearchNodePool.h"
#include "Song/TrackAnnotator.h"

namespace corvane
{
struct HandGrid;

/** Writes a finger 1..4 (0 = none or open string) into every note of a
    track, choosing one fingering of each grip group's hand so that the hand
    moves as little as possible from group to group.

    A least-cost search whose states are a group with one of its fingerings;
    the step cost is fingeringCost. Needs the groups the grip annotator wrote.
    A note that no hand can hold (string outside 0..5, fret above 127) gets 0.
    Tunings of more than six strings are refused.

    Made for one call on the caller's thread; every search keeps its own
    node pool and track.
*/
class FingerAnnotator : public TrackAnnotator
{
public:
    /** poolCapacity: the search nodes one call may hold at a time. */
    explicit FingerAnnotator (int poolCapacity = defaultSearchNodePoolCapacity);

    /** False, and no note changed, for a tuning of more than six strings or
        when no group sequence can be fingered. With keepExisting a track
        that already has a finger 1..4 anywhere is left alone. On success the
        chord list is rebuilt, so the merged chords carry the fingers. */
    bool annotate (Track& track, bool keepExisting) override;

private:
    int poolCapacity;
};

/** The cost of moving the fretting hand from one fingered hand to the next:
    0.1, plus the move of the hand's position (at most 1), plus 2 for every
    finger that does not stay on its string and fret, plus a term for a barre
    that is made, kept elsewhere or let go. */
float fingeringCost (const HandGrid& from, const HandGrid& to) noexcept;
} // namespace corvane
