#pragma once

#include "Engine/Music/SampleBank.h"
#include "Engine/Music/TabNote.h"
#include "Engine/Music/Tuning.h"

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
    float barFraction = 0.0f;     // a beat's place in its bar, as a fraction of the bar's length
    std::uint8_t mark = 0;        // kept and written back, not interpreted
    std::uint16_t chordRoot = 0;  // beats: the chord's root pitch class
    std::uint8_t chordKind = 0;   // beats: the chord kind code; bar markers: the time signature nibbles
    std::uint8_t group = 0;       // grip group: events of a group share one hand position
    std::uint8_t key = 255;       // bar markers: the key's pitch class; 255 = unknown
    Tuning tuning { ProductKinds::guitar };

    /** Sounding pitch of a note of this event (on the event's tuning). */
    std::uint8_t pitchOf (const TabNote& note) const noexcept { return tuning.noteOfTabNote (note); }

    bool hasPitchClass (int pitchClass) const noexcept;

    /** True when some note's pitch class is (root + semitones) mod 12; that
        class is written to `found` either way. */
    bool hasInterval (int root, int semitones, std::uint8_t& found) const noexcept;
    bool hasMajorThird (int root) const noexcept;
    bool hasMinorThird (int root) const noexcept;
    bool hasMajorSecond (int root) const noexcept;
    bool hasFourth (int root) const noexcept;
    bool hasFifth (int root) const noexcept;
    bool hasMinorSeventh (int root) const noexcept;

    /** The smallest sounding pitch; 0 without notes. */
    std::uint8_t lowestPitch() const noexcept;

    bool hasNote (int string, int fret) const noexcept;
    void addNoteCopy (const TabNote& note) { notes.push_back (note); }

    /** Appends a copy when the note's string is at most 6 and no note of the
        event is on that string. */
    bool addNoteOnFreeString (const TabNote& note);

    /** True without notes or when some note's state is 1. */
    bool hasMarkedNote() const noexcept;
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

    /** 0 for an empty track, the event count when the last event lies
        before position, else the first beat (or, as asked, bar marker or
        held beat) at or after it, the event count when there is none. */
    int indexOfEventAtOrAfter (int position, bool bars, bool held) const;

    /** Inserts in position order, after the events of equal position. A
        beat or held beat at the position of an existing beat or held beat
        replaces it. Bar markers are indexed in barIndex. Returns the
        inserted event. */
    TrackEvent& insertEvent (TrackEvent event);

    /** The sorted-insert index of event among the first count events. */
    static int insertIndexFor (const std::vector<TrackEvent>& list, const TrackEvent& event, int count);

    /** Length in ms of the bar holding the event at index (see the .cpp). */
    int barLength (int index) const;

    /** Recomputes every beat's position from its barFraction and its bar. */
    void layoutPositions();

    /** Rebuilds `chords`: one merged event (kind 3) per run of events of one
        grip group, holding each distinct (string, fret) of the run. */
    void buildChordList();

    /** How long in ms the note of the event at index sounds, following ties
        and held beats. A note with no later event runs to the last event;
        never negative. */
    int noteLength (const TabNote& note, int index) const;

    /** (pitch, velocity) -> the longest length in ms of a note played so. */
    void collectNoteUsage (std::map<std::pair<int, int>, int>& usage) const;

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

    juce::String name;
    juce::String comment;
    bool flag = false;
    bool muted = false;
    int tagValue = 0;                 // kept and written back, not interpreted
    Tuning tuning { ProductKinds::guitar };
    bool preferSampleBank = false;
    SampleBank::Ptr sampleBank;

    /** Position of every bar marker -> its index in events. */
    std::map<int, int> barIndex;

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
    int nextNonMarker (int index) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Track)
};
} // namespace corvane
