#pragma once

#include "Recognition/HarmonicAccess.h"
#include "Recognition/NoteList.h"

namespace corvane
{
/*  Judging a candidate pitch against the other notes of a set, and a whole set
    against the spectrum of one frame's SalienceAnalysis.

    isPitchSupported decides whether p is a note of its own or only an artefact of
    the others (a harmonic, a sub-harmonic ghost, a semitone leak, a masked side
    peak). Its costliest step, passesHarmonicProfile, is remembered per frame in
    the analysis' testCache (rows: 1 p above the others, 2 p inside a chord span,
    0 otherwise), which computeSalience clears.

    Audio thread only, inside the owning recogniser's frame; nothing allocates.
    Pitches outside 28..91 are never supported.
*/

/** The central test: is p a note of its own beside others (p itself normally not in others)?
    relaxed skips the quick accept, the evidence floor and the chord-span exemptions. */
bool isPitchSupported (SalienceAnalysis& analysis, int p, PitchMask others, bool relaxed) noexcept;

/** The harmonic-profile test of p, memoised in testCache; above and inner choose the bounds. */
bool passesHarmonicProfile (SalienceAnalysis& analysis, int p, bool above, bool inner) noexcept;

/** Whether p, an accepted candidate, holds more unclaimed harmonic energy than its accepted semitone neighbours. */
bool beatsSemitoneNeighbours (const SalienceAnalysis& analysis, int p, PitchMask set) noexcept;

/** True when the set holds a note L in p-8..p-4 (L >= 28) and a note U in p+4..L+12. */
bool isInsideChordSpan (int p, PitchMask set) noexcept;

/** How far p's harmonic shares exceed what the set's notes already claim, relative to the
    set's largest claim; 1 for an empty set, +infinity when the set claims nothing. */
float excessOverSet (const SalienceAnalysis& analysis, PitchMask set, int p) noexcept;

/** Mean explained peak energy over itself plus the mean energy of the unexplained peaks
    within six positions; in 0..1 (0 when nothing is explained, 1 without such neighbours). */
float explainedEnergyRatio (const SalienceAnalysis& analysis, PitchMask set) noexcept;

/** The set's claimed shares over the sharpened peaks they touch (unmasked peaks only). */
float shareOfTouchedPeaks (const SalienceAnalysis& analysis, PitchMask set) noexcept;
} // namespace corvane
