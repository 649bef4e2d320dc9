#pragma once

#include "Engine/Player/VorlanFrame.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane
{
/** Turns a VorlanFrame into note, pressure, pitch and raw-message callbacks.

    The second base of every MIDI-handling module (the fixed MIDI stages, the
    MIDI machines, the player): processFrame walks a frame and calls the
    virtual operations below, whose defaults do nothing, so a subclass
    overrides only what it consumes.

    Threads: audio thread.
*/
class MidiTransformer
{
public:
    virtual ~MidiTransformer() = default;

    /** A note starts (velocity 1..127) or ends (velocity 0). */
    virtual void noteOnOff (int channel, int pitch, int velocity) {}

    /** Pressure of a sounding note, on the MIDI velocity scale. */
    virtual void pressure (int channel, int pitch, int value) {}

    /** Offset in semitones of a sounding note's current pitch from its key. */
    virtual void pitch (int channel, int pitch, double offsetSemitones) {}

    /** One of the frame's own messages (not a note). */
    virtual void rawMidi (juce::MidiMessage message) {}

    /** Note-offs for the released keys in order; then for every note in order
        a note-on when it is new (velocity = amplitude rounded, limited to
        1..127), its pressure (amplitude truncated) and its pitch offset; then
        every message of the frame's midi in buffer order. */
    virtual void processFrame (VorlanFrame& frame, const VorlanFrame::NoteKeyList& released);
};
} // namespace corvane
