#pragma once

#include "Engine/Music/PitchMask.h"
#include "Engine/Music/TabNote.h"
#include "Engine/Music/Tuning.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane
{
/** The pitch class 0..11 (C = 0) of the most likely root of the chord that
    the lowest six notes of mask form, or -1 for an empty mask. The bass note
    and classes with their fifth (or that make the bass their third) score
    first; a fourth above a scoring class moves the weight up to it, and full
    triads win ties over their inversions only by order. Any thread. */
int estimateChordRoot (PitchMask mask) noexcept;

/** The MIDI message of a tablature note on channel 1: note number = the raw
    open note of its string + the tuning's transpose + the fret + the tuning's
    extra offset, modulo 128; a note-on with the velocity (at most 127), or a
    note-off of velocity 0 for velocity 0. The tuning is taken by reference
    because a copy loses the extra offset. Any thread. */
juce::MidiMessage makeTabNoteMessage (const TabNote& note, const Tuning& tuning);
} // namespace corvane
