#pragma once

#include "Song/SearchNodePool.h"
#include "Song/TrackAnnotator.h"

namespace corvane
{
/** Splits a track's events into runs that the fretting hand can play from one
    position, writing the run's number into every event's `group` and
    rebuilding the track's chord list.

    A least-cost search over every way to cut the event list: a run costs 1,
    and 0.5 more for every extra fret its chords hold on one string. A run
    may end at most 31 events after it starts (note-less events after its end
    join it). The first two events are covered by the start state and the
    last event always gets a group of its own. Tunings of more than six
    strings are refused.

    Made for one call on the caller's thread; every search keeps its own
    node pool and track, so annotations on different threads do not meet.
*/
class GlobalGripAnnotator : public TrackAnnotator
{
public:
    /** poolCapacity: the search nodes one call may hold at a time. */
    explicit GlobalGripAnnotator (int poolCapacity = defaultSearchNodePoolCapacity);

    /** False, and nothing changed, for a tuning of more than six strings or
        when no split is found. With keepExisting a track whose events
        already carry groups 1..254 only gets its chord list rebuilt. */
    bool annotate (Track& track, bool keepExisting) override;

private:
    int poolCapacity;
};
} // namespace corvane
