#pragma once

#include "Recognition/HarmonicAccess.h"
#include "Recognition/NoteList.h"

namespace corvane
{
/*  Peak tables and ownership maps: how the harmonics of candidate notes claim
    the spectrum's peak regions. All of them read a filled SalienceAnalysis and
    write only the table or map handed in. Audio thread; no allocation.
*/

/** For each walked harmonic of p on an unmasked bin: t[region] = max(t[region], its share). */
void accumulateHarmonicShares (const SalienceAnalysis& analysis, int p, harmonics::PeakTable& t) noexcept;

/** accumulateHarmonicShares for each note of a set of 1 to 6 notes; any other set leaves t unchanged. */
void setHarmonicShares (const SalienceAnalysis& analysis, PitchMask set, harmonics::PeakTable& t) noexcept;

/** For each walked harmonic of p: t[region] += its share, masked or not. */
void sumHarmonicShares (const SalienceAnalysis& analysis, int p, harmonics::PeakTable& t) noexcept;

/** Marks, for each listed note in order and each of its harmonics with a bin (harmonics
    without one are skipped, not ended), the run of bins of the harmonic's peak region:
    with the note when the harmonic's bin was unclaimed, with -1 when it was claimed
    already (by another note or by an earlier harmonic of the same note). */
void buildOwnershipMap (const SalienceAnalysis& analysis, const int* notes, int count, harmonics::OwnershipMap& map) noexcept;

/** Ownership map of a note list. */
inline void buildOwnershipMap (const SalienceAnalysis& analysis, const NoteList& list, harmonics::OwnershipMap& map) noexcept
{
    buildOwnershipMap (analysis, list.notes.data(), list.count, map);
}
} // namespace corvane
