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

    /** The most voices that voice stealing considers. */
    static constexpr int maxStealableVoices = 256;

protected:
    /** The framework's stealing rules (the oldest voice of the same note, else
        the oldest released, then the oldest without a key down, then the oldest
        unprotected; the lowest and highest held notes are protected), without
        the framework's candidate list, which frees and regrows its storage on
        every steal. */
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* sound, int midiChannel, int midiNoteNumber) const override;

private:
    Sound* firstSound() const noexcept;

    std::array<int, 128> noteVelocities {};
    mutable std::array<juce::SynthesiserVoice*, maxStealableVoices> stealCandidates {};
};
} // namespace corvane::sfzero
