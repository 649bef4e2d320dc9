/*
 * Builds and queries the hypothesis records of the tracking filters: init derives each note's age
 * from the parent's ages, rowOf maps a note to its harmonic-profile row by counting lower notes in
 * the mask, and the combine, level and age queries all read through that mask.
 */
#include "Recognition/PitchSetHypothesis.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace corvane
{
namespace
{
bool isSingleNote (PitchMask set) noexcept { return set.size() == 1; }

// Saturating at 255 keeps the cast to uint8_t from wrapping; a note absent from the parent has age
// 0 there, so it starts at 1.
int agedOnce (std::uint8_t age) noexcept { return std::min (age + 1, PitchSetHypothesis::maxAge); }

template <typename Combine>
bool combineWith (const PitchSetHypothesis& h, int note, float profile[12], Combine combine) noexcept
{
    const int row = h.rowOf (note);
    if (row < 0)
        return false;

    for (int m = 1; m <= PitchSetHypothesis::harmonicCount; ++m)
        profile[m] = combine (profile[m], h.harmonics[row][m - 1]);
    return true;
}
} // namespace

PitchSetHypothesis PitchSetHypothesis::starting() noexcept
{
    PitchSetHypothesis h;
    h.score = 1.0;
    return h;
}

void PitchSetHypothesis::init (int frameNumber, PitchMask parent, PitchMask newMask, double newScore,
                               const std::uint8_t* parentAges) noexcept
{
    frame = frameNumber;
    parentMask = parent;
    mask = newMask;
    score = newScore;
    std::fill (std::begin (ages), std::end (ages), std::uint8_t { 0 });

    if (parentAges == nullptr)
        return;

    // A single note sliding one semitone keeps its age. The shift tests alone would
    // also match sets that lose their top bit in the shift (a parent {91} against an
    // empty set, or {q} against {q - 1, 91}), so both sets must hold one note.
    if (isSingleNote (parent) && isSingleNote (newMask))
    {
        const int q = parent.lowest() - lowestNote;
        // Example: parent {40} is bit 12 and new {39} is bit 11; shifting the new bits left gives
        // bit 12, so ages[11] takes the parent's ages[12] plus one.
        if (newMask.getBits() << 1 == parent.getBits())
        {
            ages[q - 1] = (std::uint8_t) agedOnce (parentAges[q]);
            return;
        }
        if (newMask.getBits() == parent.getBits() << 1)
        {
            ages[q + 1] = (std::uint8_t) agedOnce (parentAges[q]);
            return;
        }
    }

    newMask.forEachNote ([this, parentAges] (int note)
                         { ages[note - lowestNote] = (std::uint8_t) agedOnce (parentAges[note - lowestNote]); });
}

int PitchSetHypothesis::rowOf (int note) const noexcept
{
    if (! mask.contains (note))
        return -1;

    const int bit = note - lowestNote;
    // Counting the set bits below the note gives its position among the set's notes in ascending
    // order: in {30, 35, 40}, note 40 (bit 12) has bits 2 and 7 below it, so row 2.
    const int row = std::popcount (mask.getBits() & ((std::uint64_t { 1 } << bit) - 1));
    // Notes beyond the sixth lowest have no stored profile.
    return row < maxProfiledNotes ? row : -1;
}

bool PitchSetHypothesis::combineMin (int note, float profile[12]) const noexcept
{
    return combineWith (*this, note, profile, [] (float a, float b) { return std::min (a, b); });
}

bool PitchSetHypothesis::combineMax (int note, float profile[12]) const noexcept
{
    return combineWith (*this, note, profile, [] (float a, float b) { return std::max (a, b); });
}

float PitchSetHypothesis::peakLevel (int row) const noexcept
{
    float level = 0.0f;
    if (row < 0 || row >= maxProfiledNotes)
        return level;

    for (const float v : harmonics[row])
        level = std::max (level, v);
    return level;
}

int PitchSetHypothesis::minAge() const noexcept
{
    int smallest = noNotesMinAge;
    mask.forEachNote ([this, &smallest] (int note) { smallest = std::min (smallest, (int) ages[note - lowestNote]); });
    return smallest;
}

int PitchSetHypothesis::youngestNote() const noexcept
{
    int note = -1;
    int smallest = maxAge + 1;
    for (int i = 0; i < pitchCount; ++i)
        if (ages[i] != 0 && ages[i] < smallest)
        {
            smallest = ages[i];
            note = lowestNote + i;
        }
    return note;
}
} // namespace corvane
