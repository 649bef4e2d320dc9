#pragma once

#include "Engine/Music/TabNote.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace corvane
{
/** One time point of a track: a beat, a bar marker or a held beat, with the
    tablature notes struck there.

    Kinds: 0 beat, 1 bar marker, 2 held beat, 3 merged chord (only in a
    track's chord list). `position` is in milliseconds from the song start.
*/
struct TrackEvent
{
    std::vector<TabNote> notes;
    int kind = 1;
    int position = 0;
};

/** A song track as the engine's traversers walk it: events in time order,
    the merged chord list (the markers a traverser reports), per-position
    setting changes and the track's settings.

    Built and filled on the message thread before it is handed to a
    traverser; nothing here locks. The recorder leaves its audio in
    `audioBlock`; a video export would leave frames in `frameBlock`.
*/
class Track : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Track>;

    static constexpr int numSettings = 9;

    Track();

    /** Index of the first event in first..last whose position is at least
        `position` and whose kind is enabled (1 with `bars`, 0 with `beats`,
        2 with `held`); -1 when there is none or the range is not inside the
        event list. */
    int findEventAtOrAfter (int position, int first, int last, bool bars, bool beats, bool held) const;

    /** Null when index is outside 0..count-1. */
    const TrackEvent* getEvent (int index) const;
    int getNumEvents() const { return static_cast<int> (events.size()); }

    /** Writes one setting change: change types 0..5 land in the settings
        elements 3, 4, 6, 5, 7 and 8 (types 2 and 3 cross over); other types
        are ignored. */
    void applySettingChange (int changeType, int value);

    /** The settings element that a change type writes, or -1 for a type
        that has none. */
    static int settingIndexForChangeType (int changeType);

    /** Events in position order (equal positions in insertion order). */
    std::vector<TrackEvent> events;

    /** Merged chords in position order; traversers report them as markers. */
    std::vector<TrackEvent> chords;

    /** position -> (change type -> value), applied when a traverser reaches
        an event at that position. */
    std::map<int, std::map<int, int>> settingChanges;

    /** Element 0 the track kind, 3 the volume 0..127, 4 the pan 0..127. */
    std::array<std::int16_t, numSettings> settings;

    /** WAV data written by the recorder; null when the track has no audio. */
    std::unique_ptr<juce::MemoryBlock> audioBlock;

    /** Recorded video frames and their count; null and 0 without video. */
    std::unique_ptr<juce::MemoryBlock> frameBlock;
    int frameCount = 0;

private:
    bool scanForEvent (int index, int position, bool bars, bool beats, bool held) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Track)
};
} // namespace corvane
