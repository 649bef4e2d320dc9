/*
 * Cuts PitchMask sets into short note lists or trimmed masks, visiting notes with forEachNote;
 * masks arrive by value, so callers' masks stay unchanged.
 */
#include "Recognition/NoteList.h"

#include <algorithm>

namespace corvane
{
NoteList NoteList::lowestOf (PitchMask mask, int maxCount) noexcept
{
    NoteList list;
    // Negative maxCount gives an empty list; above 12 it is cut to 12.
    const int limit = std::clamp (maxCount, 0, capacity);
    mask.forEachNote ([&] (int note) {
        if (list.count < limit)
            list.notes[static_cast<size_t> (list.count++)] = note;
    });
    return list;
}

NoteList NoteList::lowestOfWith (PitchMask mask, int note, int maxCount) noexcept
{
    mask.add (note);
    return lowestOf (mask, maxCount);
}

PitchMask notesFrom (PitchMask mask, int note) noexcept
{
    PitchMask kept;
    mask.forEachNote ([&] (int n) {
        if (n >= note)
            kept.add (n);
    });
    return kept;
}
} // namespace corvane
