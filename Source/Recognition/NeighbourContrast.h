#pragma once

#include "Recognition/SalienceAnalysis.h"

namespace corvane
{
/*  The neighbour-contrast family: how much each harmonic of p stands out of the
    magnitude spectrum against the positions where the harmonics of a related
    lower or neighbouring note would lie. Each returns the median of the ratios
    magnitude[harmonic] / magnitude[neighbour] it collected, or 0 when none was.

    A ratio over a zero magnitude counts as +infinity (the harmonic stands out
    infinitely), and 0/0 is left out, so the median never compares a NaN.
    Audio thread; pure functions of the analysis.
*/

/** Neighbours at (3h -/+ 1) f / 3, harmonics 1..11: would p be the twelfth of a lower note? */
float contrastTwelfthBelow (const SalienceAnalysis& analysis, int p) noexcept;

/** Neighbours at (2h -/+ 1) f / 2, harmonics 1..11. */
float contrastOctaveBelow (const SalienceAnalysis& analysis, int p) noexcept;

/** Neighbours at (1.5h -/+ 1) 2f / 3, harmonics 1..11. */
float contrastFifthBelow (const SalienceAnalysis& analysis, int p) noexcept;

/** One neighbour a semitone above each harmonic 3..11 (positions in double precision). */
float contrastSemitoneAbove (const SalienceAnalysis& analysis, int p) noexcept;

/** One neighbour a semitone below each harmonic 3..11 (positions in double precision). */
float contrastSemitoneBelow (const SalienceAnalysis& analysis, int p) noexcept;
} // namespace corvane
