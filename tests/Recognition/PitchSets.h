#pragma once

#include "Engine/Music/PitchMask.h"

#include <initializer_list>

namespace corvane::test
{
/** The set of the given note numbers: a braced list, or any range of ints. */
template <typename Notes = std::initializer_list<int>>
PitchMask notesOf (const Notes& notes)
{
    PitchMask mask;
    for (const int n : notes)
        mask.add (n);
    return mask;
}
} // namespace corvane::test
