#pragma once

#include "Recognition/SalienceAnalysis.h"

namespace corvane
{
/** Fills analysis from one spectrum frame: how strongly each pitch from MIDI note 28
    to 91 is present, ranked into candidates, with the accepted ones tested.

    The spectrum is sharpened around its peaks, each pitch slot gets its best
    quarter-bin fundamental from the harmonic-sum kernel of its rate family, its
    first eleven harmonics are read from the sharpened spectrum and limited so
    that one loud partial cannot carry a pitch, and each peak is shared among the
    harmonics that fall into it. Pitch indices are slots of the kernel grid: for
    the bass recogniser, whose transform is twice as long, a slot is one octave
    above the note played.

    kind       20 for the bass behaviour, anything else (10) for the guitar's.
    spectrum   1024 non-negative bins; bin 0 is expected to be 0.
    baseRate   44100 or 48000; strictly within 200 Hz of 48000 selects the 48 kHz grid.
    exponent   sharpening exponent: 8 polyphonic guitar, 18 single-note guitar, 10 bass.
    threshold  minimum weighted salience of an accepted candidate (ten times the sensitivity).

    Returns analysis.sharpened. Any earlier content of the analysis (lists, memo)
    is replaced. Audio thread; allocates only if the record's lists lack room.
*/
const float* computeSalience (SalienceAnalysis& analysis, int kind, const float* spectrum, int baseRate, int exponent, float threshold) noexcept;

/** The weight acceptance gives a candidate's salience: 0.7 at pitch 40, 1.0 at pitch 87. */
float candidateWeight (int pitch, float salience) noexcept;

/** The sharpening exponent of a bin: the full exponent, except below bin 50 for the bass,
    where it rises as floor(sqrt(bin / 50) * exponent + 0.5) from 0 at bin 0. */
int sharpeningExponent (int kind, int bin, int exponent) noexcept;

/** Whether baseRate selects the 48 kHz kernel grid. */
bool uses48kGrid (int baseRate) noexcept;
} // namespace corvane
