#pragma once

#include "Engine/Processors/MidiProcessor.h"

#include <array>

namespace corvane
{
/** The second fixed MIDI stage of the player, present while legato is on.

    A released note keeps sounding for the hold time (at least 2 frames), or
    until the next new note, whichever comes first: a new key releases every
    other key still counting in the next frame. Striking a held key again only
    retriggers it when the new velocity is louder than the note's current
    amplitude; a quieter strike just continues the note. Notes that are held
    after their release keep aging with their own last pitch and amplitude.

    The player creates a new stage whenever the hold time changes (the counters
    start at zero) and drops it when legato goes off.

    Threads: audio thread only (the player swaps stages through its hand-over).
*/
class LegatoMidiProcessor : public MidiProcessor
{
public:
    static constexpr int numKeys = 128;

    /** Hold time in milliseconds. */
    explicit LegatoMidiProcessor (int holdTimeMs);

    juce::String getName() override { return "Legato"; }
    int getHoldTime() const noexcept { return holdTimeMs; }

    /** Frames until key is released; 0 when it is not counting. */
    int getReleaseCounter (int key) const noexcept;

    /** The number of frames a released note is held at this frame duration
        (ms): the hold time in frames, rounded, at least 2; 2 when the
        duration is not positive and finite. */
    int holdFrames (float frameDurationMs) const noexcept;

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) override;
    void noteOnOff (int channel, int pitch, int velocity) override;

private:
    const int holdTimeMs;
    std::array<int, numKeys> releaseCounters {};
    std::array<int, numKeys> heldChannels {};
};
} // namespace corvane
