#pragma once

#include "Recognition/PitchSetHypothesis.h"

#include <cstdint>

namespace corvane
{
/** A fixed list of at most 25 hypotheses: the beam of the look-ahead filter.

    Slots at and beyond count carry no meaning. Appending to a full list does
    nothing, which is how the filter bounds the children of one frame. Plain data;
    audio thread.
*/
struct HypothesisList
{
    static constexpr int capacity = 25;

    PitchSetHypothesis slots[capacity] {};
    std::int32_t count = 0;

    /** Every slot back to frame 0, empty sets, score 0, ages 0; count 0. */
    void clear() noexcept
    {
        for (auto& slot : slots)
            slot = PitchSetHypothesis {};
        count = 0;
    }

    /** Copies h into the next slot; false (and nothing changes) when full. */
    bool append (const PitchSetHypothesis& h) noexcept
    {
        if (count >= capacity)
            return false;
        slots[count++] = h;
        return true;
    }

    bool isFull() const noexcept { return count >= capacity; }

    /** Index of the first stored hypothesis with exactly this set, or -1. */
    int indexOf (PitchMask set) const noexcept
    {
        for (int i = 0; i < count; ++i)
            if (slots[i].mask == set)
                return i;
        return -1;
    }

    /** The stored hypothesis with the greatest score, the first of equal ones;
        slot 0 when the list is empty. */
    const PitchSetHypothesis& best() const noexcept
    {
        int chosen = 0;
        for (int i = 1; i < count; ++i)
            if (slots[i].score > slots[chosen].score)
                chosen = i;
        return slots[chosen];
    }

    const PitchSetHypothesis* begin() const noexcept { return slots; }
    const PitchSetHypothesis* end() const noexcept { return slots + count; }
};
} // namespace corvane
