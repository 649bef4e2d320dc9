#pragma once

#include "Recognition/HarmonicAccess.h"
#include "Recognition/NoteList.h"

namespace corvane
{
/*  Per-pitch measures over a filled SalienceAnalysis. Each answers one question
    about how the harmonics of pitch p sit in the frame's spectra; the pitch-set
    decisions (PitchSetScoring.h) and the salience stage combine them.
    Pitches without a row (outside 0..91) read as pitches without harmonics.
    Audio thread; pure functions, nothing allocates.
*/

/** The fundamental of p in bins: the bin of its highest harmonic with a bin, over that harmonic's number; 0 without one. */
float harmonicF0Bin (const SalienceAnalysis& analysis, int p) noexcept;

/** Quick test that p is a note of its own rather than a harmonic or sub-harmonic of
    another; limit bounds the three lower-note contrasts (1.0 guitar, 1.1 bass). */
bool isHarmonicCandidate (const SalienceAnalysis& analysis, int p, float limit) noexcept;

/** False when the even harmonics dominate the odd ones the way an octave-below ghost's do. */
bool hasOddHarmonics (const SalienceAnalysis& analysis, int p) noexcept;

/** Magnitude of p's harmonics over those of its octave and twelfth above; 1 when p + 19 > 91.
    A zero denominator keeps its IEEE result (+inf for a positive numerator, NaN for 0/0). */
float upperNoteRatio (const SalienceAnalysis& analysis, int p) noexcept;

/** How many capped harmonics rise above x times the envelope, as 2 * above / (above + below);
    0 unless some harmonic reaches 1.2 times the envelope. */
float harmonicsOverEnvelope (const SalienceAnalysis& analysis, int p, float x) noexcept;

/** How often p's harmonics beat the neighbouring peaks, as 2 * up / (up + down); 1 without comparisons. */
float harmonicProminence (const SalienceAnalysis& analysis, int p) noexcept;

/** Fraction of p's harmonics sitting on the falling side of an unmasked peak; 1 without harmonics.
    A comparison needing a position outside 0..1023 fails. */
float fallingHarmonicFraction (const SalienceAnalysis& analysis, int p) noexcept;

/** Magnitude at p's harmonics k..11 against the half-harmonic grid; 10 below pitch 52 and at most 10. */
float halfGridContrast (const SalienceAnalysis& analysis, int p, int k) noexcept;

/** The same against the third-harmonic grid; 10 below pitch 59 and at most 10. */
float thirdGridContrast (const SalienceAnalysis& analysis, int p, int k) noexcept;

/** Contrast of p's harmonics against the half and third grids, counting only the
    positions that the map gives to p; 10 for each half without a usable position. */
float ownHarmonicContrast (const SalienceAnalysis& analysis, int p, const harmonics::OwnershipMap& map) noexcept;

/** Relative gain in claimed peak share when p joins the note d semitones below; 1 when that note claims nothing. */
float gainOverLowerNote (const SalienceAnalysis& analysis, int p, int d) noexcept;

/** Whether x times harmonic m of p lies below its neighbouring harmonics (sharpened spectrum). */
bool isWeakHarmonic (const SalienceAnalysis& analysis, int p, int m, float x) noexcept;

/** Harmonics of p that are not weak over twice the weak ones no other note of the set explains;
    +infinity when no weak harmonic is lone. */
float weakHarmonicRatio (const SalienceAnalysis& analysis, int p, PitchMask set) noexcept;

/** Sum of p's harmonic peaks over its walked harmonics; with a map, only over bins the map leaves unclaimed. */
float unclaimedHarmonicSum (const SalienceAnalysis& analysis, int p, const harmonics::OwnershipMap* map) noexcept;
} // namespace corvane
