#pragma once

#include "Engine/Music/PitchMask.h"

#include <array>
#include <cstdint>

namespace corvane
{
/** The lowest notes of a PitchMask as a small array, ascending.

    The scoring operations take at most six (note lists, shared-peak tables) or
    twelve (ownership maps) notes of a set, always its lowest ones. Plain value on
    the stack; any thread.
*/
struct NoteList
{
    static constexpr int capacity = 12;

    std::array<int, capacity> notes {};
    int count = 0;

    /** The lowest maxCount notes of mask (maxCount is clamped to the capacity). */
    static NoteList lowestOf (PitchMask mask, int maxCount) noexcept;

    /** The lowest notes of mask with note added (when it lies in 28..91), cut to maxCount. */
    static NoteList lowestOfWith (PitchMask mask, int note, int maxCount) noexcept;

    const int* begin() const noexcept { return notes.data(); }
    const int* end() const noexcept { return notes.data() + count; }
};

/** mask without its notes below note. */
PitchMask notesFrom (PitchMask mask, int note) noexcept;

/** mask without the notes of removed. */
constexpr PitchMask without (PitchMask mask, PitchMask removed) noexcept
{
    return PitchMask (mask.getBits() & ~removed.getBits());
}

/** mask without note. */
constexpr PitchMask without (PitchMask mask, int note) noexcept
{
    mask.remove (note);
    return mask;
}
} // namespace corvane
