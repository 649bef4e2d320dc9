#include "Engine/Music/Track.h"
#include "Engine/TrackBuilder.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
using test::makeTrack;

// Linear reference: the first event at or after the position with an enabled kind.
int linearSearch (const Track& t, int position, int first, int last, bool bars, bool beats, bool held)
{
    for (int i = first; i <= last; ++i)
    {
        const auto& e = t.events[static_cast<std::size_t> (i)];
        if (e.position >= position && ((bars && e.kind == 1) || (beats && e.kind == 0) || (held && e.kind == 2)))
            return i;
    }
    return -1;
}
} // namespace

TEST (Track, RangeSearchCases)
{
    // 0:bar 0  1:beat 10  2:beat 20  3:held 30  4:chord 40  5:beat 40  6:bar 50
    auto t = makeTrack ({ { 0, 1 }, { 10, 0 }, { 20, 0 }, { 30, 2 }, { 40, 3 }, { 40, 0 }, { 50, 1 } });
    struct Case
    {
        int position, first, last;
        bool bars, beats, held;
        int expected;
    };
    const Case cases[] = {
        { 0, 0, 6, true, true, true, 0 },
        { 0, 0, 6, false, true, true, 1 },    // the bar marker at 0 is not enabled
        { 11, 0, 6, true, true, true, 2 },
        { 21, 0, 6, false, true, false, 5 },  // held beat and chord skipped
        { 21, 0, 6, false, false, true, 3 },
        { 35, 0, 6, false, true, true, 5 },   // kind 3 is never found
        { 51, 0, 6, true, true, true, -1 },   // the last event lies before
        { 0, 2, 4, true, false, false, -1 },  // no bar marker inside the range
        { 45, 0, 4, true, true, true, -1 },   // the event at last lies before
        { 0, 3, 2, true, true, true, -1 },    // empty range
        { 0, -1, 3, true, true, true, -1 },   // outside the list
        { 0, 0, 7, true, true, true, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (t->findEventAtOrAfter (c.position, c.first, c.last, c.bars, c.beats, c.held), c.expected)
            << "position " << c.position << " range " << c.first << ".." << c.last;
}

TEST (Track, SplitSearchAgreesWithLinearScanOnLongTracks)
{
    // Long enough for several levels of halving, with runs of equal positions and every kind.
    Track::Ptr t (new Track());
    juce::Random rng (42);
    int position = 0;
    for (int i = 0; i < 300; ++i)
    {
        position += rng.nextInt (3) * 5;
        TrackEvent e;
        e.position = position;
        e.kind = rng.nextInt (4);
        t->events.push_back (e);
    }

    for (int trial = 0; trial < 2000; ++trial)
    {
        const int first = rng.nextInt (300);
        const int last = first + rng.nextInt (300 - first);
        const int target = rng.nextInt (position + 20) - 10;
        const bool bars = rng.nextBool(), beats = rng.nextBool(), held = rng.nextBool();
        ASSERT_EQ (t->findEventAtOrAfter (target, first, last, bars, beats, held),
                   linearSearch (*t, target, first, last, bars, beats, held))
            << "target " << target << " range " << first << ".." << last;
    }
}

TEST (Track, SettingChangesLandInStoredOrder)
{
    Track track;
    const std::array<std::int16_t, Track::numSettings> defaults { 0, 0, 25, 127, 64, 0, 0, 0, 0 };
    EXPECT_EQ (track.settings, defaults);

    // Change types 2 and 3 cross over.
    const int expectedIndex[] = { 3, 4, 6, 5, 7, 8 };
    for (int type = 0; type < 6; ++type)
    {
        track.applySettingChange (type, 1000 + type);
        EXPECT_EQ (track.settings[static_cast<std::size_t> (expectedIndex[type])], 1000 + type) << "type " << type;
    }

    auto before = track.settings;
    track.applySettingChange (6, 5);
    track.applySettingChange (-1, 5);
    EXPECT_EQ (track.settings, before);

    // Values are stored as 16 bits.
    track.applySettingChange (0, 65535);
    EXPECT_EQ (track.settings[3], -1);
}

TEST (Track, GetEventOutsideTheListIsNull)
{
    auto t = makeTrack ({ { 0, 0 }, { 5, 0 } });
    EXPECT_EQ (t->getEvent (-1), nullptr);
    EXPECT_EQ (t->getEvent (2), nullptr);
    ASSERT_NE (t->getEvent (1), nullptr);
    EXPECT_EQ (t->getEvent (1)->position, 5);
}
} // namespace corvane
