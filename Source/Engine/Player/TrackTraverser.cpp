/*
 * Delivers a track's events one at a time as playback time moves on, firing the marker, event and
 * per-note hooks and applying any setting changes found at each event's time. The state is the
 * held track, the next event's index, a pending-seek flag and a begun flag. advanceTo calls begin
 * on first use, turns a pending seek into a searched index, and then delivers at most one due
 * event.
 */
#include "Engine/Player/TrackTraverser.h"

namespace corvane
{
TrackTraverser::TrackTraverser (Track::Ptr t) : track (std::move (t)) {}

void TrackTraverser::setTrack (Track::Ptr newTrack)
{
    track = std::move (newTrack);
    seekPending = false;
    begun = false;
    nextEvent = 0;
}

void TrackTraverser::applyTrackSettings (const std::map<int, int>& entry)
{
    if (track == nullptr)
        return;
    for (const auto& [changeType, value] : entry)
        track->applySettingChange (changeType, value);
}

void TrackTraverser::reset()
{
    seekPending = false;
    // -1 names no event, so nothing is delivered until a seek or setTrack sets a real index.
    nextEvent = -1;
}

int TrackTraverser::seekFirstDueEvent (int time) const
{
    const int last = track->getNumEvents() - 1;
    // -1 when the track is empty or even its last event lies before the time.
    if (last < 0 || track->events.back().position < time)
        return -1;

    // Above 11 events, the first half is searched before the rest: with last = 20, indices 0..9
    // are searched first, then 10..20.
    if (last > 10)
    {
        const int found = track->findEventAtOrAfter (time, 0, last / 2 - 1, true, true, true);
        if (found >= 0)
            return found;
        return track->findEventAtOrAfter (time, last / 2, last, true, true, true);
    }

    return track->findEventAtOrAfter (time, 0, last, true, true, true);
}

bool TrackTraverser::advanceTo (int t)
{
    if (track == nullptr)
        return false;

    // The offset shifts every comparison: t = 1000 with offset -50 tests events against 950.
    const int a = t + timeOffset;

    if (! begun)
        begin();

    if (seekPending)
    {
        nextEvent = seekFirstDueEvent (a);
        seekPending = false;
    }

    // Keep a reference for the callbacks: a callback may hand the traverser a new track.
    const Track::Ptr walked = track;
    const auto* event = walked->getEvent (nextEvent);
    if (event == nullptr || a < event->position)
        return false;

    const int index = nextEvent;
    const int time = event->position;

    if (auto entry = walked->settingChanges.find (time); entry != walked->settingChanges.end())
        applyTrackSettings (entry->second);

    for (const auto& chord : walked->chords)
    {
        // Relies on chords being in ascending position order; only the first chord exactly at the
        // event's time is reported.
        if (chord.position > time)
            break;
        if (chord.position == time)
        {
            onMarker (chord, time);
            break;
        }
    }

    onEvent (*event, index, a);

    for (int n = 0; n < static_cast<int> (event->notes.size()); ++n)
        onEventNote (event->notes[static_cast<std::size_t> (n)], *event, index, n);

    // A callback may have moved the index (by a seek or a new track); it is advanced only when
    // still untouched.
    if (nextEvent == index)
        nextEvent = index + 1;
    return true;
}
} // namespace corvane
