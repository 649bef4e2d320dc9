/*
 * Moves a bar marker as an undoable command and records the new position as a pin for that bar
 * number. Bars are matched across tracks by number, the nth kind-1 event in each. perform
 * snapshots every event position and moves the markers between the nearest pinned neighbours,
 * shifting whole sides that have no pinned neighbour. It then lays the tracks out and undoes
 * itself if the spacing rules fail. undo restores the pin and writes the snapshot back.
 */
#include "Song/PinCommand.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvane
{
namespace
{
// floor(x + 0.5) rounds halves upward: 2.5 gives 3, and -2.5 gives -2.
int roundHalfUp (float value) { return (int) std::floor (value + 0.5f); }

int indexOfTrack (const Song& song, const Track& track)
{
    for (std::size_t i = 0; i < song.tracks.size(); ++i)
        if (song.tracks[i].get() == &track)
            return (int) i;
    return -1;
}

/** Moving markers leaves the position keys of barIndex stale, and
    insertEvent relies on them. */
void reindexBars (Track& track)
{
    track.barIndex.clear();
    for (int i = 0; i < track.getNumEvents(); ++i)
        if (track.events[(std::size_t) i].kind == 1)
            track.barIndex[track.events[(std::size_t) i].position] = i;
}
} // namespace

int barNumberAt (const Track& track, int index)
{
    const auto* event = track.getEvent (index);
    if (event == nullptr || event->kind != 1)
        return -1;

    // The bar number is the count of markers before the index, so the third marker is bar 2.
    return (int) std::count_if (track.events.begin(), track.events.begin() + index,
                                [] (const TrackEvent& e) { return e.kind == 1; });
}

int barMarkerIndex (const Track& track, int barNumber)
{
    if (barNumber < 0)
        return -1;

    int seen = 0;
    // seen++ counts markers from zero, so bar 0 is the first marker.
    for (int i = 0; i < track.getNumEvents(); ++i)
        if (track.events[(std::size_t) i].kind == 1 && seen++ == barNumber)
            return i;
    return -1;
}

bool setBarPosition (Song& song, const Track& track, int markerIndex, int position, PositionUndoMap& undo)
{
    const int bar = barNumberAt (track, markerIndex);
    if (bar < 0)
        return false;

    for (std::size_t t = 0; t < song.tracks.size(); ++t)
    {
        auto* target = song.tracks[t].get();
        const int index = target != nullptr ? barMarkerIndex (*target, bar) : -1;
        // A null track, or one lacking this bar, fails the whole move. Tracks already changed keep
        // their new positions until the caller restores the undo map.
        if (index < 0)
            return false;

        auto& marker = target->events[(std::size_t) index];
        // The first note is the one undo needs when a marker moves twice.
        undo.try_emplace ({ (int) t, index }, marker.position);
        marker.position = position;
    }
    return true;
}

PinCommand::PinCommand (Song& s, Track::Ptr t, int index, int position)
    : song (s), track (std::move (t)), markerIndex (index), newPosition (position)
{
}

bool PinCommand::perform()
{
    performed = false;
    undoMap.clear();
    barNumber = track != nullptr ? barNumberAt (*track, markerIndex) : -1;
    if (barNumber < 0 || indexOfTrack (song, *track) < 0)
        return false;

    // An earlier pin of the same marker is undone and dropped before the snapshot below. Repeated
    // moves therefore merge into one command whose snapshot predates the first move. last->undo()
    // succeeds only for a performed command.
    if (auto* last = dynamic_cast<PinCommand*> (song.getLastCommand());
        last != nullptr && last != this && last->track == track && last->markerIndex == markerIndex && last->undo())
        song.dropLastCommand();

    // Every position, beats included: a last bar without a closing marker
    // shrinks each time it is laid out, so undo writes positions back rather
    // than laying the bars out again.
    for (std::size_t t = 0; t < song.tracks.size(); ++t)
        if (song.tracks[t] != nullptr)
            for (int i = 0; i < song.tracks[t]->getNumEvents(); ++i)
                undoMap[{ (int) t, i }] = song.tracks[t]->events[(std::size_t) i].position;

    // The marker's position before the move is the fixed point e of the stretch.
    if (! moveBars (track->events[(std::size_t) markerIndex].position))
    {
        restorePositions();
        return false;
    }

    for (auto& t : song.tracks)
        if (t != nullptr)
        {
            reindexBars (*t);
            t->layoutPositions();
        }
    song.cachedLength = 0;

    const auto pin = song.pins.find (barNumber);
    // The earlier pin, if any, is kept so undo can put it back or erase the new one.
    wasPinned = pin != song.pins.end();
    previousPin = wasPinned ? pin->second : 0;
    song.pins[barNumber] = newPosition;
    performed = true;

    // performed is set before this check, so undo can restore both the pin and the positions.
    if (! spacingHolds())
    {
        undo();
        return false;
    }
    return true;
}

bool PinCommand::undo()
{
    if (! performed)
        return false;

    if (wasPinned)
        song.pins[barNumber] = previousPin;
    else
        song.pins.erase (barNumber);

    restorePositions();
    performed = false;
    return true;
}

bool PinCommand::moveBars (int barPosition)
{
    const auto& events = track->events;

    // The nearest pinned bars on either side of this one in the command's track.
    int before = -1;
    int after = -1;
    // Pins are keyed by bar number. before is the largest marker index below this one, and after
    // the smallest above; pins missing from this track are skipped.
    for (const auto& entry : song.pins)
    {
        const int index = barMarkerIndex (*track, entry.first);
        if (index < 0 || index == markerIndex)
            continue;
        if (index < markerIndex)
            before = std::max (before, index);
        else if (after < 0 || index < after)
            after = index;
    }

    const float e = (float) barPosition;
    const float p = (float) newPosition;
    const float c = before >= 0 ? (float) events[(std::size_t) before].position : 0.0f;
    const float b = after >= 0 ? (float) events[(std::size_t) after].position : 0.0f;

    // A pinned neighbour where the bar is leaves no span to stretch over.
    if ((before >= 0 && c == e) || (after >= 0 && b == e))
        return false;

    const int shift = newPosition - barPosition;
    std::vector<std::pair<int, int>> targets;
    for (int i = 0; i < track->getNumEvents(); ++i)
    {
        if (events[(std::size_t) i].kind != 1)
            continue;

        const int position = events[(std::size_t) i].position;
        const auto x = (float) position;
        if (i > markerIndex)
        {
            if (after < 0)
                targets.emplace_back (i, position + shift);
            else if (i <= after)
                targets.emplace_back (i, roundHalfUp ((x - e) / (b - e) * (b - p) + p));
        }
        else if (before < 0)
        {
            targets.emplace_back (i, position + shift);
        }
        else if (i >= before)
        {
            // Maps [c, e] onto [c, p], and the moved marker itself lands on p. With c=500, e=1000
            // and p=1500, a marker at 750 goes to 1000. Markers beyond a pinned neighbour are not
            // moved.
            targets.emplace_back (i, roundHalfUp ((x - c) / (e - c) * (p - c) + c));
        }
    }

    // All targets come from positions read before any write, since setBarPosition also moves
    // markers in this track.
    for (const auto& [index, position] : targets)
        if (! setBarPosition (song, *track, index, position, undoMap))
            return false;
    return true;
}

bool PinCommand::spacingHolds() const
{
    const auto& events = track->events;
    int previousBar = -1;
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        const int position = events[i].position;
        // Only the command's track is checked. It fails when an event lies more than
        // maximumStepBack before its predecessor, or when two consecutive markers are closer than
        // minimumBarSpacing.
        if (i > 0 && events[i - 1].position - position > maximumStepBack)
            return false;

        if (events[i].kind == 1)
        {
            if (previousBar >= 0 && position - events[(std::size_t) previousBar].position < minimumBarSpacing)
                return false;
            previousBar = (int) i;
        }
    }
    return true;
}

void PinCommand::restorePositions()
{
    for (const auto& [key, position] : undoMap)
    {
        const auto [trackIndex, eventIndex] = key;
        // Entries for tracks or events that no longer exist are skipped.
        if (trackIndex < (int) song.tracks.size() && song.tracks[(std::size_t) trackIndex] != nullptr)
            if (auto& events = song.tracks[(std::size_t) trackIndex]->events; eventIndex < (int) events.size())
                events[(std::size_t) eventIndex].position = position;
    }

    for (auto& t : song.tracks)
        if (t != nullptr)
            reindexBars (*t);
    song.cachedLength = 0;
}
} // namespace corvane
