#pragma once

#include "Engine/Music/PitchMask.h"

#include <span>

namespace corvane
{
/** Places the notes of a chord on the six strings of a standard-tuned guitar, as a
    player would finger it: one pitch per string, lower pitches on lower strings, frets
    as close to the nut as possible.

    The note builder calls this when the set of sounding notes changes, whatever the
    instrument's own tuning; the result only labels notes, so the fixed guitar strings
    are what the downstream tablature code expects. Any thread; allocates nothing.
*/
class StringAssignment
{
public:
    static constexpr int stringCount = 6;
    static constexpr int openNotes[stringCount] { 40, 45, 50, 55, 59, 64 };
    static constexpr int emptyString = -1;

    /** Cost of one assignment: per string (pitch or -1) the squared fret, where a fret
        below the nut counts 6 further away from it. */
    static float fretCost (int p1, int p2, int p3, int p4, int p5, int p6) noexcept;

    /** Best assignment of the given pitches (any order, repeats ignored) into out
        (string 1 = index 0, lowest); returns its cost. With six or more distinct
        pitches the six lowest go to strings 1..6 in order and the rest stay unplaced. */
    static float assignStrings (std::span<const int> pitches, int out[stringCount]) noexcept;

    /** The same for a set of MIDI notes. */
    static float assignStrings (PitchMask pitchSet, int out[stringCount]) noexcept;
};
} // namespace corvane
