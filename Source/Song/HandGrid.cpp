/*
 * Tracks which cells of a six-string, four-fret hand are held and checks that four fingers can
 * cover them. place adds a note, sliding the hand with shift when needed. tryAddNote keeps a note
 * only when fingerFrom, walked on a copy, can still finger every held cell. addEvent and
 * addEventNotes apply this per event and restore the saved hand on refusal.
 */
#include "Song/HandGrid.h"

#include "Engine/Music/Track.h"

#include <algorithm>
#include <cstdlib>

namespace corvane
{
bool HandGrid::isPlaceable (int string, int fret) noexcept
{
    return string >= 0 && string < numStrings && fret >= 0 && fret <= highestFret;
}

bool HandGrid::columnHasCells (int column) const noexcept
{
    for (int s = 0; s < numStrings; ++s)
        if (cell (s, column) != empty)
            return true;
    return false;
}

bool HandGrid::shift (int frets) noexcept
{
    if (frets == 0)
        return true;

    // Columns the move pushes out must be empty: for frets −2 that is columns 1..2, and for frets
    // 1 only column 4. Column 0, the open strings, never moves.
    const int distance = std::abs (frets);
    const int firstLost = frets < 0 ? 1 : std::max (1, numColumns - distance);
    const int lastLost = frets < 0 ? std::min (distance, numColumns - 1) : numColumns - 1;

    for (int c = firstLost; c <= lastLost; ++c)
        if (columnHasCells (c))
            return false;

    // Reads come from this copy so that no cell is overwritten before it has been moved.
    const auto before = cells;
    for (int s = 0; s < numStrings; ++s)
    {
        for (int c = 1; c < numColumns; ++c)
        {
            const int from = frets < 0 ? c + distance : c - distance;
            cell (s, c) = from >= 1 && from < numColumns ? before[(std::size_t) (s * numColumns + from)] : empty;
        }
    }

    // For example, shift (1) from base 5 gives base 4, and each held cell sits one column higher
    // at the same fret.
    baseFret -= frets;
    return true;
}

bool HandGrid::place (int string, int fret) noexcept
{
    if (! isPlaceable (string, fret))
        return false;

    // Open notes neither need nor move a hand position.
    if (fret == 0)
    {
        cell (string, 0) = held;
        return true;
    }

    // Two passes at most: a successful shift makes the fret the hand's base.
    for (;;)
    {
        if (baseFret == 0)
        {
            baseFret = fret;
            cell (string, 1) = held;
            return true;
        }

        if (fret >= baseFret && fret < baseFret + 4)
        {
            cell (string, fret - baseFret + 1) = held;
            return true;
        }

        // Span of the held frets. With none held, both bounds start at baseFret − 2, which lets
        // the hand move down by at most three frets and refuses any fret above.
        int lowest = baseFret - 2, highest = baseFret - 2;
        bool found = false;
        for (int c = 1; c < numColumns; ++c)
        {
            if (! columnHasCells (c))
                continue;
            if (! found)
                lowest = fretOfColumn (c);
            highest = fretOfColumn (c);
            found = true;
        }

        if (highest - std::min (lowest, fret) > 3 || std::max (highest, fret) - lowest > 3)
            return false;

        // Example: base 5 with fret 6 held, and a new fret 4. The span is 2, so it passes; move 1
        // shifts the hand to base 4, and the next pass puts fret 4 in column 1. Moves beyond three
        // frets fail.
        const int move = baseFret - fret;
        if (move < -3 || move > 3 || ! shift (move))
            return false;
    }
}

// Zero when each string has at most one non-empty cell; an open string plus a fret on it counts as
// one.
int HandGrid::conflicts() const noexcept
{
    int total = 0;
    for (int s = 0; s < numStrings; ++s)
    {
        int used = 0;
        for (int c = 0; c < numColumns; ++c)
            used += cell (s, c) != empty ? 1 : 0;
        total += std::max (0, used - 1);
    }
    return total;
}

void HandGrid::normalise() noexcept
{
    for (int s = 0; s < numStrings; ++s)
    {
        for (int c = 0; c < numColumns; ++c)
        {
            auto& v = cell (s, c);
            if (v != empty)
                v = c == 0 ? 0 : held;
        }
    }
}

bool HandGrid::tryAddNote (int string, int fret)
{
    if (! place (string, fret))
        return false;

    normalise();
    // Each start finger is tried on a copy, so this hand keeps only held cells. A later start
    // leaves fewer fingers for the same notes.
    for (int finger = 1; finger <= 4; ++finger)
    {
        // Without alternatives the walk never branches: it fingers the hand or runs out.
        HandGrid walk = *this;
        if (walk.fingerFrom (finger, nullptr, true, false))
            return true;
    }
    return false;
}

bool HandGrid::addEventNotes (const TrackEvent& event)
{
    // A whole copy, base fret and barre included, so a failure undoes the event's earlier notes.
    const HandGrid before = *this;
    for (const auto& note : event.notes)
    {
        if (! tryAddNote (note.string, note.fret))
        {
            *this = before;
            return false;
        }
    }
    return true;
}

bool HandGrid::addConsistentNote (int string, int fret)
{
    if (! isPlaceable (string, fret))
        return false;

    if (fret != 0 && cell (string, 0) != empty)
        return false;

    for (int c = 1; c < numColumns; ++c)
        if (cell (string, c) != empty && fretOfColumn (c) != fret)
            return false;

    return tryAddNote (string, fret);
}

bool HandGrid::addEvent (const TrackEvent& event)
{
    if (event.notes.empty())
        return true;

    const HandGrid before = *this;

    // Only here may frets stack on one string, because tryAddNote skips the consistency checks.
    if (event.notes.size() == 1 && fresh)
    {
        if (tryAddNote (event.notes.front().string, event.notes.front().fret))
            return true;
        *this = before;
        return false;
    }

    if (conflicts() > 1)
        return false;

    for (const auto& note : event.notes)
    {
        if (! addConsistentNote (note.string, note.fret))
        {
            *this = before;
            return false;
        }
    }

    // After the first event of two or more notes, single notes take the checked path too.
    fresh = false;
    return true;
}

bool HandGrid::enumerateFingerings (int startFinger, std::vector<HandGrid>& out, bool barreAllowed, bool alternatives) const
{
    HandGrid walk = *this;
    return walk.fingerFrom (startFinger, &out, barreAllowed, alternatives);
}

bool HandGrid::fingerFrom (int finger, std::vector<HandGrid>* out, bool barreAllowed, bool alternatives)
{
    // Every branch restarts at column 1 on a copy: columns fingered already
    // keep their fingers, but an earlier empty column may branch again.
    bool seenCell = false;

    for (int c = 1; c < numColumns; ++c)
    {
        int count = 0, lowString = -1, highString = -1;
        for (int s = 0; s < numStrings; ++s)
        {
            if (cell (s, c) == empty)
                continue;
            ++count;
            if (lowString < 0)
                lowString = s;
            highString = s;
        }

        // Example: cells on strings 0 and 1 at column 1 and on string 2 at column 3, start finger
        // 1, no alternatives. Column 1 has nothing behind it, so both of its cells take barre
        // finger 1, and string 2 takes finger 2.
        if (barreAllowed && barreColumn == 0 && count >= 2)
        {
            // A barre lies across every string from its lowest note up, so
            // nothing may be held on those strings behind it or open.
            bool clear = true;
            // Column 0 is included, so an open string from lowString up (0 after normalise) blocks
            // the barre.
            for (int s = lowString; s < numStrings && clear; ++s)
                for (int k = 0; k < c && clear; ++k)
                    clear = cell (s, k) == empty;

            if (clear)
            {
                // Only a two-note column also tries separate fingers; those fingerings are
                // appended before this barre's.
                if (alternatives && count == 2)
                {
                    HandGrid withoutBarre = *this;
                    withoutBarre.fingerFrom (finger, out, false, true);
                }

                if (finger > 4)
                    return false;

                barreColumn = (std::uint8_t) c;
                barreFinger = (std::uint8_t) finger;
                // Only held cells between the lowest and highest note take the barre finger; cells
                // already fingered keep theirs.
                for (int s = lowString; s <= highString; ++s)
                    if (cell (s, c) == held)
                        cell (s, c) = (std::uint8_t) finger;
                ++finger;
                seenCell = true;
                continue;
            }
        }

        for (int s = 0; s < numStrings; ++s)
        {
            auto& v = cell (s, c);
            if (v == empty)
                continue;
            seenCell = true;
            if (v == held)
            {
                if (finger > 4)
                    return false;
                v = (std::uint8_t) finger++;
            }
        }

        // An empty column after a fingered one may leave a finger unused: a copy restarts with the
        // next finger and appends its own result, while this walk goes on.
        if (seenCell && count == 0 && alternatives && finger < 4)
        {
            HandGrid skipping = *this;
            skipping.fingerFrom (finger + 1, out, barreAllowed, true);
        }
    }

    // Only a walk that fingered every held cell gets here and is appended.
    if (out != nullptr)
        out->push_back (*this);
    return true;
}
} // namespace corvane
