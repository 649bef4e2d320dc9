/*
 * Queries and edits a track's list of events, kept sorted by position, in which kind 0 is a beat,
 * kind 1 a bar marker, kind 2 a held beat and kind 3 a merged chord entry. insertEvent keeps the
 * list sorted and keeps barIndex, which maps each marker's position to its index, in step with
 * each insertion. Searches rely on that ordering. layoutPositions recomputes every beat position
 * from its bar's start, length and barFraction. buildChordList and noteLength derive chord entries
 * and tied note lengths from the events, and the settings array is written through a fixed table
 * of change types.
 */
#include "Engine/Music/Track.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
bool TrackEvent::hasPitchClass (int pitchClass) const noexcept
{
    // pitchOf gives an unsigned pitch, so its remainder is always 0..11 and a pitchClass outside
    // that range never matches.
    return std::any_of (notes.begin(), notes.end(), [&] (const TabNote& n) { return pitchOf (n) % 12 == pitchClass; });
}

bool TrackEvent::hasInterval (int root, int semitones, std::uint8_t& found) const noexcept
{
    // The double modulo keeps negative sums in range: root 0 and semitones -5 give (-5 + 12) % 12
    // = 7.
    found = (std::uint8_t) (((root + semitones) % 12 + 12) % 12);
    return hasPitchClass (found);
}

namespace
{
    bool hasIntervalOf (const TrackEvent& event, int root, int semitones) noexcept
    {
        std::uint8_t unused = 0;
        return event.hasInterval (root, semitones, unused);
    }
} // namespace

bool TrackEvent::hasMajorThird (int root) const noexcept { return hasIntervalOf (*this, root, 4); }
bool TrackEvent::hasMinorThird (int root) const noexcept { return hasIntervalOf (*this, root, 3); }
bool TrackEvent::hasMajorSecond (int root) const noexcept { return hasIntervalOf (*this, root, 2); }
bool TrackEvent::hasFourth (int root) const noexcept { return hasIntervalOf (*this, root, 5); }
bool TrackEvent::hasFifth (int root) const noexcept { return hasIntervalOf (*this, root, 7); }
bool TrackEvent::hasMinorSeventh (int root) const noexcept { return hasIntervalOf (*this, root, 10); }

std::uint8_t TrackEvent::lowestPitch() const noexcept
{
    // An event without notes answers 0.
    if (notes.empty())
        return 0;

    std::uint8_t lowest = 255;
    for (const auto& n : notes)
        lowest = std::min (lowest, pitchOf (n));
    return lowest;
}

bool TrackEvent::hasNote (int string, int fret) const noexcept
{
    return std::any_of (notes.begin(), notes.end(), [&] (const TabNote& n) { return n.string == string && n.fret == fret; });
}

bool TrackEvent::addNoteOnFreeString (const TabNote& note)
{
    // Only string bytes 0..6 are taken, and at most one note per string.
    if (note.string > 6)
        return false;

    if (std::any_of (notes.begin(), notes.end(), [&] (const TabNote& n) { return n.string == note.string; }))
        return false;

    notes.push_back (note);
    return true;
}

bool TrackEvent::hasMarkedNote() const noexcept
{
    // An event without notes also answers true.
    return notes.empty() || std::any_of (notes.begin(), notes.end(), [] (const TabNote& n) { return n.state == 1; });
}

Track::Track() : settings { 0, 0, 25, 127, 64, 0, 0, 0, 0 } {}

const TrackEvent* Track::getEvent (int index) const
{
    if (index < 0 || index >= getNumEvents())
        return nullptr;
    return &events[static_cast<std::size_t> (index)];
}

bool Track::scanForEvent (int index, int position, bool bars, bool beats, bool held) const
{
    // index is not checked here; findEventAtOrAfter only passes indices inside its validated
    // range.
    const auto& e = events[static_cast<std::size_t> (index)];
    if (e.position < position)
        return false;
    return (bars && e.kind == 1) || (beats && e.kind == 0) || (held && e.kind == 2);
}

int Track::findEventAtOrAfter (int position, int first, int last, bool bars, bool beats, bool held) const
{
    if (first < 0 || last >= getNumEvents() || first > last)
        return -1;

    // Events are sorted, so a range that ends before the position holds no match.
    if (events[static_cast<std::size_t> (last)].position < position)
        return -1;

    // Ranges of more than 11 events are halved, left half first, so the lowest matching index
    // wins, and the position check above prunes a half that ends too early. For 0..40 the halves
    // are 0..19 and 20..40.
    if (last - first > 10)
    {
        const int mid = first + (last - first) / 2;
        const int left = findEventAtOrAfter (position, first, mid - 1, bars, beats, held);
        if (left >= 0)
            return left;
        return findEventAtOrAfter (position, mid, last, bars, beats, held);
    }

    for (int i = first; i <= last; ++i)
        if (scanForEvent (i, position, bars, beats, held))
            return i;
    return -1;
}

int Track::indexOfEventAtOrAfter (int position, bool bars, bool held) const
{
    // Beats always count; an empty track answers 0 and a track ending before position answers the
    // event count, the index just past the end.
    if (events.empty())
        return 0;
    if (events.back().position < position)
        return getNumEvents();

    const int found = findEventAtOrAfter (position, 0, getNumEvents() - 1, bars, true, held);
    return found < 0 ? getNumEvents() : found;
}

int Track::insertIndexFor (const std::vector<TrackEvent>& list, const TrackEvent& event, int count)
{
    // Binary search that settles on the first equal element it meets, as a
    // sorted insert does; the caller moves past the rest of the equal run.
    count = std::clamp (count, 0, (int) list.size());
    int first = 0, last = count;

    // Positions 0, 10, 20, 30 and an event at 15: halfway 2 holds 20, so last becomes 2; halfway 1
    // holds 10, so first becomes 1; then halfway equals first and 15 >= 10 gives index 2.
    while (first < last)
    {
        // Meeting an equal position returns the slot just after it, which may lie inside a run of
        // equal positions.
        if (list[(size_t) first].position == event.position)
            return first + 1;

        const int halfway = (first + last) / 2;
        if (halfway == first)
            return event.position >= list[(size_t) halfway].position ? first + 1 : first;

        if (event.position >= list[(size_t) halfway].position)
            first = halfway;
        else
            last = halfway;
    }

    return first;
}

TrackEvent& Track::insertEvent (TrackEvent event)
{
    const int count = getNumEvents();
    const bool isBeat = event.kind == 0 || event.kind == 2;

    // Only a beat replaces a beat: a marker at a beat's position must not
    // swallow the beat's notes, and it needs its own index entry.
    if (isBeat && count > 0 && events.back().position >= event.position)
    {
        // Beats and held beats at or after the position are searched; only an exact position match
        // is replaced, any other result falls through to an insert.
        const int found = findEventAtOrAfter (event.position, 0, count - 1, false, true, true);
        if (found >= 0 && events[(size_t) found].position == event.position)
        {
            events[(size_t) found] = std::move (event);
            return events[(size_t) found];
        }
    }

    int index = insertIndexFor (events, event, count);

    if (event.kind == 1)
    {
        // A marker opens its position: after the markers there, before its beats.
        while (index > 0 && events[(size_t) index - 1].position == event.position && events[(size_t) index - 1].kind != 1)
            --index;
    }
    else
    {
        // A beat goes after every event already at its position.
        while (index < count && events[(size_t) index].position == event.position)
            ++index;
    }

    // Markers at or after the position whose index is pushed along by the insertion move up by
    // one; entries for earlier positions lie before the slot. This runs before the new marker's
    // own entry is written.
    for (auto it = barIndex.lower_bound (event.position); it != barIndex.end(); ++it)
        if (it->second >= index)
            ++it->second;

    const bool isMarker = event.kind == 1;
    // Kind and position are read before the move, because event is moved-from afterwards.
    const int position = event.position;
    auto inserted = events.insert (events.begin() + index, std::move (event));

    if (isMarker)
        barIndex[position] = index;

    return *inserted;
}

// The bar runs from the nearest marker at or before index to the next marker after it; before the
// first marker it starts at 0, after the last marker it ends at the last event's position, and a
// track without markers answers 0. Markers at 0 and 480 give 480 for any beat between them.
int Track::barLength (int index) const
{
    const int count = getNumEvents();
    int previous = -1;

    if (index >= 0 && index < count)
        for (int i = index; i >= 0; --i)
            if (events[(size_t) i].kind == 1)
            {
                previous = i;
                break;
            }

    int next = -1;
    for (int i = std::max (index + 1, 0); i < count; ++i)
        if (events[(size_t) i].kind == 1)
        {
            next = i;
            break;
        }

    const int start = previous >= 0 ? events[(size_t) previous].position : 0;

    if (next >= 0)
        return events[(size_t) next].position - start;

    return previous >= 0 ? events.back().position - start : 0;
}

void Track::layoutPositions()
{
    if (events.empty())
        return;

    // Events before the first marker are laid out from the first event's position with the length
    // that barLength gives for index 0.
    float barStart = (float) events.front().position;
    float length = (float) barLength (0);

    for (int i = 0; i < getNumEvents(); ++i)
    {
        auto& e = events[(size_t) i];
        if (e.kind == 1)
        {
            barStart = (float) e.position;
            length = (float) barLength (i);
        }
        else
        {
            // Rounds to the nearest position: length 480, barFraction 0.25 and barStart 960 give
            // floor (120 + 960 + 0.5) = 1080. Markers keep their positions.
            e.position = (int) std::floor (length * e.barFraction + barStart + 0.5f);
        }
    }
}

void Track::buildChordList()
{
    chords.clear();

    for (std::size_t runStart = 0; runStart < events.size();)
    {
        const auto& first = events[runStart];
        std::vector<TabNote> collected = first.notes;

        std::size_t i = runStart + 1;
        // A run is the consecutive events sharing the first one's group; a note repeating a string
        // and fret already collected is dropped, so the earliest copy is kept.
        for (; i < events.size() && events[i].group == first.group; ++i)
            for (const auto& n : events[i].notes)
                if (std::none_of (collected.begin(), collected.end(), [&] (const TabNote& c) { return c.string == n.string && c.fret == n.fret; }))
                    collected.push_back (n);

        if (! collected.empty())
        {
            // The chord keeps every other field of the run's first event; a run without notes
            // yields no chord.
            TrackEvent chord = first;
            chord.kind = 3;
            chord.notes = std::move (collected);
            chords.push_back (std::move (chord));
        }

        runStart = i;
    }
}

int Track::nextNonMarker (int index) const
{
    for (int i = std::max (index + 1, 0); i < getNumEvents(); ++i)
        if (events[(size_t) i].kind != 1)
            return i;
    return -1;
}

// The length runs from the event's position to where the note stops sounding, never below 0. Beats
// at 0, 120 and 240, with a note at 0 tied once into the beat at 120, whose first note has no tie,
// give 240 - 0 = 240.
int Track::noteLength (const TabNote& note, int index) const
{
    if (index < 0 || index >= getNumEvents())
        return 0;

    const int start = events[(size_t) index].position;
    const int lastPosition = events.back().position;
    const auto lengthTo = [start] (int end) { return std::max (0, end - start); };

    // A tie into a beat with notes continues as that beat's first note: a loop,
    // since a file may chain ties over any number of events.
    const TabNote* current = &note;
    int at = index;

    for (;;)
    {
        if (current->tieCount == 0)
        {
            // An untied note lasts until the next beat or held beat, or until the last event when
            // there is none.
            const int next = nextNonMarker (at);
            return lengthTo (next >= 0 ? events[(size_t) next].position : lastPosition);
        }

        int target = at;
        for (int step = 0; step < current->tieCount; ++step)
        {
            // Each tie step skips markers; running past the end extends the note to the last
            // event's position.
            target = nextNonMarker (target);
            if (target < 0)
                return lengthTo (lastPosition);
        }

        const auto& tied = events[(size_t) target];
        if (! tied.notes.empty())
        {
            current = &tied.notes.front();
            at = target;
            continue;
        }

        // A held beat without notes extends the note over itself, up to the next beat after it.
        if (tied.kind == 2)
        {
            const int next = nextNonMarker (target);
            return lengthTo (next >= 0 ? events[(size_t) next].position : tied.position);
        }

        return lengthTo (tied.position);
    }
}

void Track::collectNoteUsage (std::map<std::pair<int, int>, int>& usage) const
{
    for (int i = 0; i < getNumEvents(); ++i)
        for (const auto& n : events[(size_t) i].notes)
        {
            // For each pitch and velocity pair, the longest length found in the track is kept.
            auto& longest = usage[{ (int) events[(size_t) i].pitchOf (n), (int) n.velocity }];
            longest = std::max (longest, noteLength (n, i));
        }
}

int Track::settingIndexForChangeType (int changeType)
{
    // Change types 0..5 map to settings slots 3..8, with types 2 and 3 crossed; any other type is
    // ignored by applySettingChange.
    static constexpr int indices[] = { 3, 4, 6, 5, 7, 8 };
    if (changeType < 0 || changeType > 5)
        return -1;
    return indices[changeType];
}

void Track::applySettingChange (int changeType, int value)
{
    const int index = settingIndexForChangeType (changeType);
    // The value keeps only its low 16 bits, read as signed: 65535 is stored as -1 and 70000 as
    // 4464.
    if (index >= 0)
        settings[static_cast<std::size_t> (index)] = static_cast<std::int16_t> (static_cast<std::uint16_t> (value));
}
} // namespace corvane
