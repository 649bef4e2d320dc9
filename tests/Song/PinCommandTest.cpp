#include "Song/PinCommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

namespace corvane
{
namespace
{
TrackEvent marker (int position)
{
    TrackEvent e;
    e.kind = 1;
    e.position = position;
    return e;
}

TrackEvent beat (float fraction)
{
    TrackEvent e;
    e.kind = 0;
    e.barFraction = fraction;
    return e;
}

/** Bar markers at `markers`; each bar between two of them holds beats at
    `fractions` of its length (none in an empty bar). With `openEnd` the
    last marker starts a bar of `openEnd` ms with beats too, and no marker
    closes it. */
Track::Ptr makeTrack (const std::vector<int>& markers, const std::vector<float>& fractions, int openEnd = 0)
{
    Track::Ptr track (new Track());
    for (std::size_t i = 0; i < markers.size(); ++i)
    {
        track->insertEvent (marker (markers[i]));
        const int length = i + 1 < markers.size() ? markers[i + 1] - markers[i] : openEnd;
        if (length > 0)
            for (const float f : fractions)
            {
                auto b = beat (f);
                b.position = (int) std::floor ((float) length * f + (float) markers[i] + 0.5f);
                track->insertEvent (b);
            }
    }
    return track;
}

std::vector<int> everyTwoSeconds (int count)
{
    std::vector<int> positions;
    for (int i = 0; i < count; ++i)
        positions.push_back (2000 * i);
    return positions;
}

/** Two tracks with the same ten bars (the last a closing marker) but
    different beats, so a bar's marker has a different event index in each. */
Song::Ptr twoTrackSong()
{
    Song::Ptr song (new Song());
    song->tracks.push_back (makeTrack (everyTwoSeconds (10), { 0.25f, 0.75f }));
    song->tracks.push_back (makeTrack (everyTwoSeconds (10), { 0.5f }));
    return song;
}

std::vector<int> markerPositions (const Track& track)
{
    std::vector<int> positions;
    for (const auto& e : track.events)
        if (e.kind == 1)
            positions.push_back (e.position);
    return positions;
}

struct SongState
{
    std::vector<std::vector<int>> positions;
    std::map<int, int> pins;

    bool operator== (const SongState&) const = default;

    friend void PrintTo (const SongState& state, std::ostream* out)
    {
        for (const auto& track : state.positions)
            *out << ::testing::PrintToString (track) << " ";
        *out << "pins " << ::testing::PrintToString (state.pins);
    }
};

SongState stateOf (const Song& song)
{
    SongState state { {}, song.pins };
    for (const auto& track : song.tracks)
    {
        state.positions.emplace_back();
        for (const auto& e : track->events)
            state.positions.back().push_back (e.position);
    }
    return state;
}

bool pin (Song& song, int trackIndex, int bar, int position)
{
    const auto& track = song.tracks[(std::size_t) trackIndex];
    return song.perform (std::make_unique<PinCommand> (song, track, barMarkerIndex (*track, bar), position));
}

void expectBarIndexMatchesMarkers (const Track& track)
{
    std::map<int, int> expected;
    for (int i = 0; i < track.getNumEvents(); ++i)
        if (track.events[(std::size_t) i].kind == 1)
            expected[track.events[(std::size_t) i].position] = i;
    EXPECT_EQ (track.barIndex, expected);
}
} // namespace

TEST (BarNumbers, CountMarkersBeforeTheEventNotItsChordRoot)
{
    auto track = makeTrack (everyTwoSeconds (4), { 0.5f });
    for (auto& e : track->events)
        e.chordRoot = 5; // what a root annotation may leave on any event

    EXPECT_EQ (barNumberAt (*track, 0), 0);
    EXPECT_EQ (barNumberAt (*track, 4), 2);
    EXPECT_EQ (barNumberAt (*track, 1), -1); // a beat
    EXPECT_EQ (barNumberAt (*track, 99), -1);
    EXPECT_EQ (barMarkerIndex (*track, 2), 4);
    EXPECT_EQ (barMarkerIndex (*track, 4), -1);
    EXPECT_EQ (barMarkerIndex (*track, -1), -1);
}

TEST (PinCommand, MovesTheSameBarInEveryTrackAndUndoRestoresAll)
{
    auto song = twoTrackSong();
    for (auto& track : song->tracks)
        for (auto& e : track->events)
            e.chordRoot = 0; // a lookup by chord root would find bar 0 everywhere
    const auto before = stateOf (*song);

    // Bar 5 is event 15 of the first track and event 10 of the second.
    ASSERT_EQ (barMarkerIndex (*song->tracks[0], 5), 15);
    ASSERT_EQ (barMarkerIndex (*song->tracks[1], 5), 10);
    ASSERT_TRUE (pin (*song, 0, 5, 10500));

    // Without other pins every bar moves by the same amount, beats with them.
    std::vector<int> shifted;
    for (const int p : everyTwoSeconds (10))
        shifted.push_back (p + 500);
    for (const auto& track : song->tracks)
    {
        EXPECT_EQ (markerPositions (*track), shifted);
        expectBarIndexMatchesMarkers (*track);
    }
    EXPECT_EQ (song->tracks[0]->events[16].position, 11000); // a quarter into bar 5
    EXPECT_EQ (song->tracks[1]->events[11].position, 11500); // half way into bar 5
    EXPECT_EQ (song->pins, (std::map<int, int> { { 5, 10500 } }));

    ASSERT_TRUE (song->undo());
    EXPECT_EQ (stateOf (*song), before);
    for (const auto& track : song->tracks)
        expectBarIndexMatchesMarkers (*track);
}

struct StretchCase
{
    const char* name;
    std::vector<std::pair<int, int>> earlierPins; // (bar, position), pinned first
    int bar;
    int position;
    std::vector<int> markers; // of both tracks afterwards
};

class PinStretch : public ::testing::TestWithParam<StretchCase>
{
};

TEST_P (PinStretch, StretchesBetweenPinnedBarsAndUndoesOneStep)
{
    const auto& c = GetParam();
    auto song = twoTrackSong();
    for (const auto& [bar, position] : c.earlierPins)
        ASSERT_TRUE (pin (*song, 0, bar, position));
    const auto before = stateOf (*song);

    ASSERT_TRUE (pin (*song, 0, c.bar, c.position));
    for (const auto& track : song->tracks)
        EXPECT_EQ (markerPositions (*track), c.markers);
    EXPECT_EQ (song->pins.at (c.bar), c.position);
    EXPECT_EQ (song->pins.size(), c.earlierPins.size() + 1);

    // Beats follow their stretched bars: a quarter into bar 2 of the first track.
    const auto& first = *song->tracks[0];
    const int bar2 = barMarkerIndex (first, 2);
    EXPECT_EQ (first.events[(std::size_t) bar2 + 1].position,
               (int) std::floor ((float) c.markers[2] + 0.25f * (float) (c.markers[3] - c.markers[2]) + 0.5f));

    ASSERT_TRUE (song->undo());
    EXPECT_EQ (stateOf (*song), before);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, PinStretch,
    ::testing::Values (
        StretchCase { "NoPins", {}, 3, 7000, { 1000, 3000, 5000, 7000, 9000, 11000, 13000, 15000, 17000, 19000 } },
        StretchCase { "PinnedOnBothSides", { { 1, 2000 }, { 6, 12000 } }, 3, 7000,
                      { 0, 2000, 4500, 7000, 8667, 10333, 12000, 14000, 16000, 18000 } },
        // 2000 / 4000 x 4001 = 2000.5 rounds up; bars after move along.
        StretchCase { "PinnedBeforeOnly", { { 0, 0 } }, 2, 4001, { 0, 2001, 4001, 6001, 8001, 10001, 12001, 14001, 16001, 18001 } },
        StretchCase { "PinnedAfterOnly", { { 6, 12000 } }, 3, 7000,
                      { 1000, 3000, 5000, 7000, 8667, 10333, 12000, 14000, 16000, 18000 } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (PinCommand, FailsWithoutChangeWhenATrackLacksTheBar)
{
    auto song = twoTrackSong();
    song->tracks.push_back (makeTrack (everyTwoSeconds (4), { 0.5f }));
    const auto before = stateOf (*song);

    EXPECT_FALSE (pin (*song, 0, 5, 10500));
    EXPECT_EQ (stateOf (*song), before);
    EXPECT_EQ (song->getNumCommands(), 0);
}

TEST (PinCommand, RefusesWhatIsNotABarOfTheSong)
{
    auto song = twoTrackSong();
    const auto before = stateOf (*song);
    auto stranger = makeTrack (everyTwoSeconds (10), { 0.5f });

    EXPECT_FALSE (song->perform (std::make_unique<PinCommand> (*song, song->tracks[0], 1, 500))); // a beat
    EXPECT_FALSE (song->perform (std::make_unique<PinCommand> (*song, song->tracks[0], 999, 500)));
    EXPECT_FALSE (song->perform (std::make_unique<PinCommand> (*song, stranger, 2, 500)));
    EXPECT_EQ (stateOf (*song), before);
    EXPECT_EQ (song->getNumCommands(), 0);

    PinCommand neverPerformed (*song, song->tracks[0], 0, 0);
    song->pins[0] = 0;
    EXPECT_FALSE (neverPerformed.undo());
    EXPECT_EQ (song->pins.count (0), 1u);
}

TEST (PinCommand, ZeroSpanToAPinnedNeighbourFailsWithoutChange)
{
    // Bar 2 is empty: bars 2 and 3 start at the same place.
    for (const auto& [pinnedBar, movedBar, position] : { std::tuple { 3, 2, 3500 }, std::tuple { 2, 3, 4500 } })
    {
        Song::Ptr song (new Song());
        song->tracks.push_back (makeTrack ({ 0, 2000, 4000, 4000, 6000, 8000 }, { 0.5f }));
        song->pins[pinnedBar] = 4000;
        const auto before = stateOf (*song);

        EXPECT_FALSE (pin (*song, 0, movedBar, position)) << "bar " << movedBar;
        EXPECT_EQ (stateOf (*song), before);
    }
}

TEST (PinCommand, BarsCloserThanAQuarterSecondAreUndone)
{
    auto song = twoTrackSong();
    ASSERT_TRUE (pin (*song, 0, 2, 4000));
    const auto before = stateOf (*song);

    EXPECT_FALSE (pin (*song, 0, 3, 4100));
    EXPECT_EQ (stateOf (*song), before);
    EXPECT_EQ (song->getNumCommands(), 1);

    EXPECT_TRUE (pin (*song, 0, 3, 4250)); // exactly the least spacing
}

TEST (PinCommand, PinningTheSameBarAgainReplacesTheEarlierPin)
{
    auto song = twoTrackSong();
    ASSERT_TRUE (pin (*song, 1, 6, 12000)); // holds bar 6 where it is
    const auto original = stateOf (*song);
    ASSERT_TRUE (pin (*song, 0, 3, 6500));
    ASSERT_TRUE (pin (*song, 0, 3, 7000));

    // Stretched from the original bars: from the 6500 ones bar 4 would land at 8666.
    EXPECT_EQ (song->getNumCommands(), 2);
    EXPECT_EQ (song->pins, (std::map<int, int> { { 3, 7000 }, { 6, 12000 } }));
    EXPECT_EQ (markerPositions (*song->tracks[0]),
               (std::vector<int> { 1000, 3000, 5000, 7000, 8667, 10333, 12000, 14000, 16000, 18000 }));

    ASSERT_TRUE (song->undo());
    EXPECT_EQ (stateOf (*song), original);
}

TEST (PinCommand, UndoPutsBackAnOpenLastBarExactly)
{
    // Laying out a last bar that no marker closes shortens it each time, so
    // only written-back positions restore it.
    Song::Ptr song (new Song());
    song->tracks.push_back (makeTrack (everyTwoSeconds (4), { 0.25f, 0.75f }, 2000));
    const auto before = stateOf (*song);

    ASSERT_TRUE (pin (*song, 0, 1, 2600));
    ASSERT_TRUE (song->undo());
    EXPECT_EQ (stateOf (*song), before);
}

TEST (PinCommand, RepinningAPinnedBarAndUndoingRestoresItsEarlierPin)
{
    auto song = twoTrackSong();
    ASSERT_TRUE (pin (*song, 0, 4, 8000));
    ASSERT_TRUE (pin (*song, 0, 6, 12000));
    const auto before = stateOf (*song);

    ASSERT_TRUE (pin (*song, 0, 4, 8800));
    EXPECT_EQ (song->pins.at (4), 8800);
    ASSERT_TRUE (song->undo());
    EXPECT_EQ (stateOf (*song), before);
}
} // namespace corvane
