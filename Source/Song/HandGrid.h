#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace corvane
{
struct TrackEvent;

/** The fretting hand over six strings and four frets, as the grip and finger
    annotators model it.

    Thirty cells, string after string (cell = string x 5 + column): column 0
    is the open string, column c (1..4) is fret baseFret + c - 1. A cell is
    `empty`, `held` (finger not chosen yet), 0 for a held open string once
    normalised, or the finger 1..4 that holds it. `baseFret` 0 means the hand
    has no position yet. `fresh` stays set while only single-note events put
    notes there, which lets a melody stack several frets on one string.

    A note whose string is outside 0..5, or whose fret is above 127, cannot be
    placed: tab files carry any byte there. All fret arithmetic is in int.

    A plain value, copied whole; used on the annotating thread only.
*/
struct HandGrid
{
    static constexpr int numStrings = 6;
    static constexpr int numColumns = 5;
    static constexpr int highestFret = 127;
    static constexpr std::uint8_t empty = 255;
    static constexpr std::uint8_t held = 254;

    std::array<std::uint8_t, numStrings * numColumns> cells = filledWithEmpty();
    int baseFret = 0;
    std::uint8_t barreColumn = 0; // 1..4; 0 = no barre
    std::uint8_t barreFinger = 0;
    bool fresh = true;

    /** Whether a note with this string and fret can ever be put in a hand. */
    static bool isPlaceable (int string, int fret) noexcept;

    std::uint8_t& cell (int string, int column) noexcept { return cells[(std::size_t) (string * numColumns + column)]; }
    std::uint8_t cell (int string, int column) const noexcept { return cells[(std::size_t) (string * numColumns + column)]; }

    /** The fret a column stands for (0 for the open column). */
    int fretOfColumn (int column) const noexcept { return column == 0 ? 0 : baseFret + column - 1; }

    /** Moves the hand by `frets` without moving the held notes (positive is
        towards the nut); false, and nothing changes, when held cells would
        fall off the four fret columns. */
    bool shift (int frets) noexcept;

    /** Marks the note's cell held. A fret below the hand moves the hand down
        to it while every held fret stays within four frets; a fret above the
        window fails. Does not check other frets on the string. */
    bool place (int string, int fret) noexcept;

    /** For every string, the non-empty cells beyond one, summed. */
    int conflicts() const noexcept;

    /** Every non-empty cell becomes `held`, held open cells 0. */
    void normalise() noexcept;

    /** Places the note and keeps it when some start finger can still finger
        the whole hand. On false the hand may be changed: callers restore it. */
    bool tryAddNote (int string, int fret);

    /** tryAddNote for every note of the event; on failure the hand is as it
        was before. */
    bool addEventNotes (const TrackEvent& event);

    /** Refuses a fret on a string held open, or a second fret on a string. */
    bool addConsistentNote (int string, int fret);

    /** How the grip search grows a run's hand: single notes on a fresh hand
        may stack frets on one string, a chord must agree with the strings
        already held and is refused by a hand with more than one conflict.
        On false the hand is as it was before. */
    bool addEvent (const TrackEvent& event);

    /** Walks the fret columns of a copy of this hand from `startFinger`,
        giving every held cell a finger, and appends the fingered hands to
        `out` in walk order. With `barreAllowed` a column of two or more cells
        with nothing held below it on those strings becomes a barre; with
        `alternatives` the same notes without that barre, and fingerings that
        leave a finger out for an empty fret, are appended too. The list may
        repeat a fingering. False when this walk runs out of fingers (the
        alternatives it appended stay). */
    bool enumerateFingerings (int startFinger, std::vector<HandGrid>& out, bool barreAllowed, bool alternatives) const;

    bool operator== (const HandGrid&) const = default;

private:
    static constexpr std::array<std::uint8_t, numStrings * numColumns> filledWithEmpty() noexcept
    {
        std::array<std::uint8_t, numStrings * numColumns> a {};
        for (auto& c : a)
            c = empty;
        return a;
    }

    bool columnHasCells (int column) const noexcept;
    bool fingerFrom (int startFinger, std::vector<HandGrid>* out, bool barreAllowed, bool alternatives);
};
} // namespace corvane
