#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace corvane::sfzero
{
class Sound;

/** The framework's polyphonic synthesiser with the SFZ rules for starting
    notes: group stops, re-struck notes faded out, first/legato triggers, every
    matching region played, and release-trigger regions at note-off. Rendering,
    voice search and stealing, wheel and pedals are the framework's. Audio
    thread, under the framework's lock. */
class Synth : public juce::Synthesiser
{
public:
    Synth();
    ~Synth() override;

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;

    /** MIDI velocity (0..127) of the last note-on of each note number. */
    int getNoteVelocity (int note) const noexcept { return noteVelocities[(size_t) (note & 127)]; }

private:
    Sound* firstSound() const noexcept;

    std::array<int, 128> noteVelocities {};
};
} // namespace corvane::sfzero
