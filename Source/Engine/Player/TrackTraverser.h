#pragma once

#include "Engine/Music/Track.h"

namespace corvane
{
/** Walks the events of one track in time order and calls back for each
    event, its notes, the chord markers and the setting changes met on the
    way.

    Each `advanceTo` delivers at most one due event, so a caller that must
    catch up with several events calls it until it returns false. A seek
    (requestSeek) positions the next advance at the first event of kind 0, 1
    or 2 at or after the time; setTrack restarts at the first event without a
    search; reset stops delivery until the next seek or setTrack.

    Not thread-safe: one thread (the one that owns the traverser) calls every
    operation.
*/
class TrackTraverser
{
public:
    explicit TrackTraverser (Track::Ptr track = nullptr);
    virtual ~TrackTraverser() = default;

    /** Holds the track and restarts at its first event. */
    virtual void setTrack (Track::Ptr newTrack);

    /** Writes each (change type, value) of one setting-change entry into the
        held track's settings. */
    virtual void applyTrackSettings (const std::map<int, int>& entry);

    virtual void onMarker (const TrackEvent& marker, int time) {}
    virtual void onEvent (const TrackEvent& event, int index, int time) {}
    virtual void onEventNote (const TabNote& note, const TrackEvent& event, int eventIndex, int noteIndex) {}

    virtual void begin() { begun = true; }
    virtual void reset();
    virtual void requestSeek() { seekPending = true; }

    /** Moves to time t (milliseconds, before the time offset is added) and
        delivers the next event when it is due. Returns true when an event
        was delivered. */
    virtual bool advanceTo (int t);

    const Track::Ptr& getTrack() const { return track; }
    int getNextEvent() const { return nextEvent; }
    bool hasBegun() const { return begun; }
    bool isSeekPending() const { return seekPending; }
    void setTimeOffset (int offsetMs) { timeOffset = offsetMs; }
    int getTimeOffset() const { return timeOffset; }

private:
    int seekFirstDueEvent (int time) const;

    bool seekPending = false;
    bool begun = false;
    int timeOffset = 0;
    Track::Ptr track;
    int nextEvent = 0;
};
} // namespace corvane
