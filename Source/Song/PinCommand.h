#pragma once

#include "Song/Song.h"
#include "Song/UndoStack.h"

#include <map>
#include <utility>

namespace corvane
{
/** (index of a track in its song, index of an event in that track) -> the
    position the event had before a change. */
using PositionUndoMap = std::map<std::pair<int, int>, int>;

/** The bar number of the bar marker at `index`: how many bar markers come
    before it in its track. -1 when the event there is not a bar marker. */
int barNumberAt (const Track& track, int index);

/** Index of the bar marker with `barNumber` in `track`, -1 when it has none. */
int barMarkerIndex (const Track& track, int barNumber);

/** Moves the bar of the marker at `markerIndex` of `track` to `position` in
    every track of `song`, in song order, noting in `undo` where each moved
    marker was unless an earlier note of it exists.

    False when the event at `markerIndex` is not a bar marker, or when a track
    lacks that bar: the tracks before it stay moved and `undo` holds what they
    were. Message thread.
*/
bool setBarPosition (Song& song, const Track& track, int markerIndex, int position, PositionUndoMap& undo);

/** Pins one bar of a song to a new position (ms): the bar moves there in
    every track, the bars between it and its pinned neighbours stretch to
    fit, bars beyond a pinned neighbour stay, and beats follow their bars
    through their bar fractions. A bar without pinned neighbour on a side
    takes the bars of that side along unstretched.

    Perform fails, leaving the song as it was, when the pinned neighbour sits
    where the bar is (no span to stretch), when some track lacks the bar, or
    when the result would put two bar markers of the command's track less
    than 250 ms apart or an event more than 250 ms before its predecessor.
    Pinning the bar that the song's newest command pinned first reverts that
    command, so repeated drags of one bar leave one undo step.

    Undo puts back every event position of every track and the song's pin
    of the bar exactly as they were. Message thread.
*/
class PinCommand : public Command
{
public:
    static constexpr int minimumBarSpacing = 250; // ms
    static constexpr int maximumStepBack = 250;   // ms an event may lie before its predecessor

    /** `track` must be one of `song`'s tracks; `markerIndex` indexes its events. */
    PinCommand (Song& song, Track::Ptr track, int markerIndex, int newPosition);

    bool perform() override;
    bool undo() override;

    const Track* getTrack() const noexcept { return track.get(); }
    int getMarkerIndex() const noexcept { return markerIndex; }
    int getNewPosition() const noexcept { return newPosition; }

private:
    bool moveBars (int barPosition);
    bool spacingHolds() const;
    void restorePositions();

    Song& song;
    const Track::Ptr track;
    const int markerIndex;
    const int newPosition;

    PositionUndoMap undoMap;
    int barNumber = -1;
    bool performed = false;
    bool wasPinned = false;
    int previousPin = 0;

    JUCE_DECLARE_NON_COPYABLE (PinCommand)
};
} // namespace corvane
