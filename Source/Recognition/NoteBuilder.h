#pragma once

#include "Engine/Dsp/FloatRing.h"
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Music/PitchMask.h"

#include <cstdint>

namespace corvane
{
class GuitarSpectrumProcessor;
class STFT;
struct SalienceAnalysis;

/*  The last step of every recogniser: turning the notes decided for a frame
    into the persistent note records of the player's frame.

    A note that goes on keeps its record (and its age), gets a new fine pitch
    and score and its harmonic frequencies; a note that stops is removed; a new
    note is added at age 1; a note the recogniser reports as struck again (a
    note byte of 1 or more below the note's frames, capped at 10) is removed
    and added anew, so that it leaves as a fresh note-on; a byte of 0 carries
    no age and never restarts a note. With pitch
    bends on, a single note follows its fine pitch, refined by a time-domain
    period search on the front end's sample history, until it jumps so far
    that it counts as a new note. Harmonic amplitudes rise freely for five
    frames and then fall by at most 10 % per frame; their sum, times 10, is
    the note's amplitude (its velocity scale).

    Audio thread, inside the recogniser's frame; keeps nothing between calls
    and allocates nothing.
*/

/** Sum over the newest 512 samples of (s[j] - s[j - lag])^2, reading samples[count - 1]
    backwards; 0 when count or lag leave too few samples to compare. */
float squaredDifference (const float* samples, int count, int lag) noexcept;

/** The period, in samples, near estimate that best repeats over half of the
    STFT's sample history: the number a of whole periods in half the window
    (2 % margin) is fixed and the lag a * period is searched within +-2 %.
    Returns the estimate unchanged when no whole period fits (or it is not a
    positive number). */
float periodSearch (STFT& stft, float estimate) noexcept;

/** Smallest of the entries 1 to n - 1 writes ago; 3.4028235e38 when n < 2. */
float minOfPrevious (const FloatRing<VorlanFrame::historySize>& ring, int n) noexcept;

/** Rewrites frame's notes for the decided mask (output note numbers).
    noteBytes[note]: the recogniser's age of each output note, 0 for unknown; binWidthHz: of
    the analysed spectrum; noteRecords[analysis pitch][1..11]: harmonic
    amplitudes this frame; pitchOffset: analysis pitch minus output note (12
    for the bass); frontEnd: its sample history serves the period search. */
void buildFrameNotes (VorlanFrame& frame, PitchMask mask, const std::uint8_t noteBytes[92], double binWidthHz,
                      int pitchBendMode, int pitchBendRange, const SalienceAnalysis& analysis,
                      const float noteRecords[92][12], int pitchOffset, int sampleRate,
                      GuitarSpectrumProcessor& frontEnd) noexcept;
} // namespace corvane
