#pragma once

#include "Engine/Music/Track.h"

#include <cstdint>
#include <initializer_list>
#include <tuple>
#include <utility>
#include <vector>

namespace corvane::test
{
using StringFret = std::pair<int, int>;

/** A note built field by field: a braced TabNote temporary makes GCC warn
    about its empty bend map under the sanitizers. */
inline TabNote tabNote (int string, int fret, int velocity = 100)
{
    TabNote note;
    note.string = (std::uint8_t) string;
    note.fret = (std::uint8_t) fret;
    note.velocity = (std::uint8_t) velocity;
    return note;
}

inline TrackEvent barMarker (int position)
{
    TrackEvent e;
    e.kind = 1;
    e.position = position;
    return e;
}

inline TrackEvent beat (int position, std::initializer_list<StringFret> notes = {})
{
    TrackEvent e;
    e.kind = 0;
    e.position = position;
    for (auto [string, fret] : notes)
        e.notes.push_back (tabNote (string, fret));
    return e;
}

/** Events as given, in the given order, on the guitar tuning. */
inline Track::Ptr trackOf (std::vector<TrackEvent> events)
{
    Track::Ptr track (new Track());
    track->events = std::move (events);
    return track;
}

/** A track of `count` events: a bar marker, then beats holding `notes`. */
inline Track::Ptr trackOfBeats (int count, std::initializer_list<StringFret> notes = { { 0, 3 } })
{
    std::vector<TrackEvent> events;
    for (int i = 0; i < count; ++i)
        events.push_back (i == 0 ? barMarker (0) : beat (i * 100, notes));
    return trackOf (std::move (events));
}

/** Writes the groups as a grip annotation (or a file) would have left them. */
inline void setGroups (Track& track, const std::vector<int>& groups)
{
    for (std::size_t i = 0; i < groups.size() && i < track.events.size(); ++i)
        track.events[i].group = (std::uint8_t) groups[i];
}

inline std::vector<int> groupsOf (const Track& track)
{
    std::vector<int> groups;
    for (const auto& e : track.events)
        groups.push_back (e.group);
    return groups;
}

/** Everything annotation may write: per event group, chord root and kind,
    key and the notes' fingers; then the merged chords' positions and notes. */
using AnnotationSnapshot = std::vector<std::tuple<int, int, int, int, std::vector<int>>>;

inline AnnotationSnapshot snapshotOf (const Track& track)
{
    AnnotationSnapshot snapshot;
    auto add = [&] (const TrackEvent& e) {
        std::vector<int> notes;
        for (const auto& n : e.notes)
            notes.insert (notes.end(), { n.string, n.fret, n.finger });
        snapshot.emplace_back (e.group, e.chordRoot, e.chordKind, e.position * 1000 + e.key, std::move (notes));
    };
    for (const auto& e : track.events)
        add (e);
    snapshot.emplace_back (-1, (int) track.chords.size(), 0, 0, std::vector<int> {});
    for (const auto& c : track.chords)
        add (c);
    return snapshot;
}

/** A 64-bar walking bass line on the four-string bass: each bar a marker
    and four quarter notes (root, fifth, octave, fifth) from a root that
    moves between positions, with open strings among them. */
inline Track::Ptr bassLine()
{
    static constexpr StringFret roots[] = { { 0, 3 }, { 1, 3 }, { 1, 5 }, { 0, 5 }, { 0, 0 }, { 1, 0 }, { 0, 8 }, { 1, 7 } };
    Track::Ptr track (new Track());
    track->tuning = Tuning (ProductKinds::bass);
    int position = 0;
    for (int bar = 0; bar < 64; ++bar)
    {
        track->events.push_back (barMarker (position));
        const auto [string, fret] = roots[(bar * 3 + bar / 8) % 8];
        const StringFret line[] = { { string, fret }, { string + 1, fret + 2 }, { string + 2, fret + 2 }, { string + 1, fret + 2 } };
        for (const auto& [s, f] : line)
            track->events.push_back (beat (position += 500, { { s, f } }));
        position += 500;
    }
    for (auto& e : track->events)
        e.tuning = track->tuning;
    return track;
}

/** 200 events of guitar chords: 40 bars, each a marker and four strums of
    one chord, mostly barre chords (E and A shapes, major and minor) up and
    down the neck, with an open C chord among them. */
inline Track::Ptr guitarProgression()
{
    auto eShape = [] (int f) { return std::vector<StringFret> { { 0, f }, { 1, f + 2 }, { 2, f + 2 }, { 3, f + 1 }, { 4, f }, { 5, f } }; };
    auto eMinor = [] (int f) { return std::vector<StringFret> { { 0, f }, { 1, f + 2 }, { 2, f + 2 }, { 3, f }, { 4, f }, { 5, f } }; };
    auto aShape = [] (int f) { return std::vector<StringFret> { { 1, f }, { 2, f + 2 }, { 3, f + 2 }, { 4, f + 2 }, { 5, f } }; };
    auto aMinor = [] (int f) { return std::vector<StringFret> { { 1, f }, { 2, f + 2 }, { 3, f + 2 }, { 4, f + 1 }, { 5, f } }; };
    const std::vector<StringFret> openC { { 1, 3 }, { 2, 2 }, { 3, 0 }, { 4, 1 }, { 5, 0 } };

    const std::vector<std::vector<StringFret>> chords { eShape (3), aMinor (5), aShape (3), eMinor (5), eShape (8), aShape (5), openC, eMinor (7), aShape (10), eShape (1) };

    Track::Ptr track (new Track());
    int position = 0;
    for (int bar = 0; bar < 40; ++bar)
    {
        track->events.push_back (barMarker (position));
        for (int strum = 0; strum < 4; ++strum)
        {
            TrackEvent e = beat (position += 400);
            for (const auto& [s, f] : chords[(std::size_t) (bar % (int) chords.size())])
                e.notes.push_back (tabNote (s, f, 90));
            track->events.push_back (std::move (e));
        }
        position += 400;
    }
    return track;
}
} // namespace corvane::test
