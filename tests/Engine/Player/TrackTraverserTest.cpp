/*
 * Tests how TrackTraverser steps and seeks through a track's events. RecordingTraverser turns
 * every callback into a short string, so a test compares whole call sequences. advanceTo (time)
 * delivers at most one due event per call and returns whether it did. requestSeek makes the next
 * advanceTo first locate the event at the given time. reset stops delivery until a seek is
 * requested, and setTrack starts again from the first event.
 */
#include "Engine/Player/TrackTraverser.h"
#include "Engine/TrackBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane
{
namespace
{
// Records every callback as a short text, so a test compares whole sequences.
class RecordingTraverser : public TrackTraverser
{
public:
    std::vector<std::string> calls;

    void onMarker (const TrackEvent& marker, int time) override
    {
        // Markers are reported with the time passed to the callback, not their own position.
        calls.push_back ("marker@" + std::to_string (time));
    }
    void onEvent (const TrackEvent& event, int index, int time) override
    {
        calls.push_back ("event" + std::to_string (index) + "@" + std::to_string (time));
    }
    void onEventNote (const TabNote& note, const TrackEvent&, int eventIndex, int noteIndex) override
    {
        calls.push_back ("note" + std::to_string (eventIndex) + "." + std::to_string (noteIndex) + " s"
                         + std::to_string (note.string) + "f" + std::to_string (note.fret));
    }
};

using test::makeTrack;

using Calls = std::vector<std::string>;
} // namespace

TEST (TrackTraverser, WithoutTrackNothingHappensAndNotBegun)
{
    RecordingTraverser t;
    EXPECT_FALSE (t.advanceTo (1000));
    EXPECT_FALSE (t.hasBegun());
    EXPECT_TRUE (t.calls.empty());
}

TEST (TrackTraverser, DeliversAtMostOneDueEventPerCall)
{
    // Two events at position 0 and one at 100.
    auto track = makeTrack ({ { 0, 0 }, { 0, 0 }, { 100, 0 } });
    RecordingTraverser t;
    t.setTrack (track);

    EXPECT_TRUE (t.advanceTo (50));
    EXPECT_TRUE (t.hasBegun());
    // The reported time is the advanced-to time, 50, not the event's position 0.
    EXPECT_EQ (t.calls, (Calls { "event0@50" }));
    EXPECT_TRUE (t.advanceTo (50)); // the second event due at 0 needs another call
    EXPECT_FALSE (t.advanceTo (50)); // the third is not due yet
    EXPECT_EQ (t.calls, (Calls { "event0@50", "event1@50" }));
    EXPECT_TRUE (t.advanceTo (100));
    EXPECT_FALSE (t.advanceTo (1000)); // past the end
    // The next index, 3, equals the event count, one past the last event.
    EXPECT_EQ (t.getNextEvent(), 3);
}

TEST (TrackTraverser, EventOrderSettingsMarkerEventNotes)
{
    auto track = makeTrack ({ { 10, 0 } });
    track->events[0].notes = { { 0, 3 }, { 2, 5 } };
    track->settingChanges[10] = { { 0, 90 }, { 2, 7 } };
    TrackEvent chord;
    chord.kind = 3;
    chord.position = 10;
    track->chords = { chord, chord }; // only the first chord at the time is reported

    RecordingTraverser t;
    t.setTrack (track);
    // The offset is added to the advanceTo time, so advanceTo (5) reaches position 10.
    t.setTimeOffset (5);
    EXPECT_TRUE (t.advanceTo (5)); // 5 + offset 5 reaches the event at 10
    // Order within one due event: marker, then the event, then its notes in index order.
    EXPECT_EQ (t.calls, (Calls { "marker@10", "event0@10", "note0.0 s0f3", "note0.1 s2f5" }));
    EXPECT_EQ (track->settings[3], 90);
    EXPECT_EQ (track->settings[6], 7);
}

TEST (TrackTraverser, SeekCases)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> events; // (position, kind)
        int seekTo;
        int expectedNext;
    };
    // An expectedNext of -1 means the seek finds no event.
    std::vector<Case> cases = {
        { "after the last event", { { 0, 0 }, { 10, 0 } }, 11, -1 },
        { "skips kinds 3 and up", { { 0, 0 }, { 10, 3 }, { 10, 4 }, { 20, 2 } }, 5, 3 },
        { "bar markers count", { { 0, 0 }, { 10, 1 } }, 1, 1 },
        { "empty track", {}, 0, -1 },
        { "exact position", { { 0, 0 }, { 10, 0 }, { 20, 0 } }, 10, 1 },
    };
    // A long track exercises the two halves: 40 events every 10 ms, kind 3 before 250.
    Case longCase { "long track, second half", {}, 215, 25 };
    for (int i = 0; i < 40; ++i)
        longCase.events.push_back ({ i * 10, i * 10 < 250 && i * 10 >= 200 ? 3 : 0 });
    cases.push_back (longCase);
    Case longFirstHalf { "long track, first half", longCase.events, 15, 2 };
    cases.push_back (longFirstHalf);

    for (const auto& c : cases)
    {
        Track::Ptr track (new Track());
        for (auto [p, k] : c.events)
        {
            TrackEvent e;
            e.position = p;
            e.kind = k;
            track->events.push_back (e);
        }
        RecordingTraverser t;
        t.setTrack (track);
        // The seek is requested before the first advance, so that advance both locates and
        // possibly delivers.
        t.requestSeek();
        const bool delivered = t.advanceTo (c.seekTo);
        EXPECT_FALSE (t.isSeekPending()) << c.name;
        if (c.expectedNext < 0)
        {
            EXPECT_FALSE (delivered) << c.name;
            EXPECT_EQ (t.getNextEvent(), -1) << c.name;
        }
        else
        {
            // The found event is due only when it sits at the seek time itself.
            const bool due = c.events[static_cast<std::size_t> (c.expectedNext)].first <= c.seekTo;
            EXPECT_EQ (delivered, due) << c.name;
            // A delivered event moves the next index one past the found event.
            EXPECT_EQ (t.getNextEvent(), c.expectedNext + (due ? 1 : 0)) << c.name;
        }
    }
}

TEST (TrackTraverser, ResetStopsUntilSeekAndSetTrackRestarts)
{
    auto track = makeTrack ({ { 0, 0 }, { 10, 0 } });
    RecordingTraverser t;
    t.setTrack (track);
    // After reset, advanceTo delivers nothing until requestSeek, even far past every event.
    t.reset();
    EXPECT_FALSE (t.advanceTo (100));
    t.requestSeek();
    EXPECT_FALSE (t.advanceTo (5)); // the seek finds the event at 10, not yet due
    EXPECT_TRUE (t.advanceTo (10));
    // Event 0 at position 0 is never delivered, because the seek to 5 moved past it.
    EXPECT_EQ (t.calls, (Calls { "event1@10" }));

    // Setting the track again clears the begun state and restarts from event 0.
    t.setTrack (track);
    EXPECT_FALSE (t.hasBegun());
    EXPECT_TRUE (t.advanceTo (0));
    EXPECT_EQ (t.calls, (Calls { "event1@10", "event0@0" }));
}
} // namespace corvane
