/*
 * Tests the transport handlers against a real engine. Start and stop report whether they changed
 * the running state, and EndStopHandler stops once the current track reaches its end position.
 * WaitForNoteHandler starts or stops the engine by the notes of the beat nearest a given time, and
 * NearestBeatCapture keeps a copy of the beat closest to position 0. FixedTrack supplies whatever
 * track the test sets, so each handler is also driven with no track, an empty track and a track of
 * bar markers only.
 */
#include "Song/TransportHandlers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace corvane
{
namespace
{
// Returns exactly the pointer held in track, which tests swap or clear between calls.
class FixedTrack : public TrackSource
{
public:
    Track::Ptr getCurrentTrack() const override { return track; }
    Track::Ptr track;
};

// Kind 0 is used for beats and kind 1 for bar markers. Each state adds a note on the next string
// at fret 3 with velocity 100, so { 1, 0 } puts a state-1 note on string 0 and a state-0 note on
// string 1.
TrackEvent event (int kind, int position, std::vector<std::uint32_t> noteStates = {})
{
    TrackEvent e;
    e.kind = kind;
    e.position = position;
    for (const auto state : noteStates)
    {
        TabNote note { (std::uint8_t) e.notes.size(), 3 };
        note.velocity = 100;
        note.state = state;
        e.notes.push_back (note);
    }
    return e;
}

Track::Ptr trackOf (std::initializer_list<TrackEvent> events)
{
    Track::Ptr track (new Track());
    // Events go through insertEvent one at a time, in the given order.
    for (const auto& e : events)
        track->insertEvent (e);
    return track;
}

class TransportHandlers : public ::testing::Test
{
protected:
    // Each test gets a fresh engine that starts out stopped.
    VorlanEngine::Ptr engine { new VorlanEngine (juce::File(), {}) };
    FixedTrack source;
};
} // namespace

TEST_F (TransportHandlers, StartAndStopAnswerWhatTheEngineDid)
{
    TransportStartHandler start (*engine);
    TransportStopHandler stop (*engine);

    // Stopping a stopped engine and starting a running one both return false.
    EXPECT_FALSE (stop.handle());
    EXPECT_TRUE (start.handle());
    EXPECT_TRUE (engine->isRunning());
    EXPECT_FALSE (start.handle());
    EXPECT_TRUE (stop.handle());
    EXPECT_FALSE (engine->isRunning());
}

TEST_F (TransportHandlers, EndStopStopsAtAndPastItsEndWhileATrackPlays)
{
    EndStopHandler endStop (*engine, source, 5000);
    source.track = trackOf ({ event (0, 0) });

    // 4999.49 rounds to 4999 and does not stop; 4999.5 rounds to 5000 and does stop, as does any
    // time past the end.
    for (const auto& [time, stops] : { std::pair { 4999.49, false }, std::pair { 4999.5, true }, std::pair { 7000.0, true } })
    {
        // The engine is restarted on each pass, since a stop leaves it stopped.
        engine->play();
        EXPECT_EQ (endStop.handle (time), stops) << time;
        EXPECT_EQ (engine->isRunning(), ! stops) << time;
    }

    engine->play();
    // Without a track the handler never stops, even past the end.
    source.track = nullptr;
    EXPECT_FALSE (endStop.handle (7000.0));
    EXPECT_TRUE (engine->isRunning());

    source.track = trackOf ({});
    endStop.setEndPosition (8000);
    EXPECT_FALSE (endStop.handle (7000.0));
    EXPECT_TRUE (endStop.handle (8000.0)); // an empty track still counts as playing
}

struct WaitCase
{
    const char* name;
    double time;
    bool runningBefore;
    bool runningAfter;
};

class WaitForNote : public TransportHandlers, public ::testing::WithParamInterface<WaitCase>
{
};

TEST_P (WaitForNote, StartsOrStopsByTheNearestBeatsNotes)
{
    // Worked case: at 5130 the handler looks at 5030, which is 30 from both 5000 and 5060. It
    // takes 5060, whose note has state 0, and stops. At 5129 the 5000 beat is 29 away and has no
    // notes, so the engine starts.
    const auto& c = GetParam();
    // A bar marker at 1990 must not count as a beat.
    source.track = trackOf ({ event (1, 0), event (0, 1000), event (1, 1990), event (0, 2000, { 0 }), event (0, 3000, { 1 }),
                              event (0, 4000, { 0, 1 }), event (0, 5000), event (0, 5060, { 0 }) });
    // Some cases start with the engine running so that a stop can be seen.
    if (c.runningBefore)
        engine->play();

    // A beat with no notes, or with any note of state 1, starts the engine; a beat whose notes are
    // all state 0 stops it.
    WaitForNoteHandler handler (*engine, source);
    handler.handle (c.time);
    EXPECT_EQ (engine->isRunning(), c.runningAfter);
}

// The handler looks 100 ms back and acts within 50 ms (exclusive) of a beat.
INSTANTIATE_TEST_SUITE_P (
    Cases, WaitForNote,
    ::testing::Values (WaitCase { "BeatWithoutNotesStarts", 1100.0, false, true },
                       WaitCase { "JustInsideTheWindow", 1149.49, false, true },
                       WaitCase { "TimeRoundsHalfUpOutOfTheWindow", 1149.5, false, false },
                       WaitCase { "WindowIsExclusiveBefore", 1050.0, false, false },
                       WaitCase { "BarMarkerIsNoBeat", 2080.0, true, false },
                       WaitCase { "UnmarkedNoteStops", 2149.0, true, false },
                       WaitCase { "MarkedNoteStarts", 3080.0, false, true },
                       WaitCase { "OneMarkedNoteOfSeveralStarts", 4060.0, false, true },
                       WaitCase { "FarFromAnyBeatDoesNothing", 2600.0, true, true },
                       WaitCase { "TieTakesTheLaterBeat", 5130.0, true, false },
                       WaitCase { "NearerEarlierBeatWins", 5129.0, false, true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (TransportHandlers, WaitForNoteNeedsATrackWithEvents)
{
    WaitForNoteHandler handler (*engine, source);
    // No track, an empty track, a track of only bar markers and a NaN time each return false and
    // leave the engine stopped.
    EXPECT_FALSE (handler.handle (1100.0));
    source.track = trackOf ({});
    EXPECT_FALSE (handler.handle (1100.0));
    source.track = trackOf ({ event (1, 1000) });
    EXPECT_FALSE (handler.handle (1100.0));
    EXPECT_FALSE (handler.handle (std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE (engine->isRunning());
}

TEST_F (TransportHandlers, CaptureKeepsTheBeatNearestTheSongStart)
{
    struct CaptureCase
    {
        std::initializer_list<TrackEvent> events;
        int expected;
    };
    // Ties go to the later beat, so -50 and 50 give 50; bar markers are skipped even at position
    // 0.
    for (const auto& c : { CaptureCase { { event (0, -40), event (1, 0), event (0, 60) }, -40 },
                           CaptureCase { { event (0, -50), event (0, 50) }, 50 },
                           CaptureCase { { event (0, -900), event (0, -300) }, -300 },
                           CaptureCase { { event (1, 0), event (0, 700), event (0, 900) }, 700 } })
    {
        source.track = trackOf (c.events);
        NearestBeatCapture capture (source);
        ASSERT_TRUE (capture.capture());
        EXPECT_EQ (capture.getEvent().position, c.expected);
        EXPECT_EQ (capture.getEvent().kind, 0);
    }
}

TEST_F (TransportHandlers, CaptureCopiesTheBeatAndKeepsItWhenNothingIsThere)
{
    source.track = trackOf ({ event (0, 20, { 1, 0 }) });
    NearestBeatCapture capture (source);
    ASSERT_TRUE (capture.capture());
    // Clearing the source's notes must not reach the captured copy.
    source.track->events.front().notes.clear(); // the copy is its own

    source.track = trackOf ({ event (1, 0), event (1, 2000) });
    // A track of only bar markers, or no track at all, returns false and keeps the earlier
    // capture.
    EXPECT_FALSE (capture.capture());
    source.track = nullptr;
    EXPECT_FALSE (capture.capture());

    EXPECT_EQ (capture.getEvent().position, 20);
    ASSERT_EQ (capture.getEvent().notes.size(), 2u);
    EXPECT_EQ (capture.getEvent().notes[0].state, 1u);
}

TEST_F (TransportHandlers, TheEnginesFirstTrackIsNoneWithoutASong)
{
    EngineFirstTrack first (*engine);
    EXPECT_EQ (first.getCurrentTrack(), nullptr);

    NearestBeatCapture capture (first);
    EXPECT_FALSE (capture.capture());
    EXPECT_EQ (capture.getEvent().kind, 1); // still the fresh record

    // End position 0 and a time of one million still do not stop the engine, because no track is
    // playing.
    EndStopHandler endStop (*engine, first, 0);
    engine->play();
    EXPECT_FALSE (endStop.handle (1.0e6));
    EXPECT_TRUE (engine->isRunning());
}
} // namespace corvane
