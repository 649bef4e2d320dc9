#pragma once

#include "Engine/Processors/ParameterlessProcessor.h"

#include "Engine/Processors/MidiProcessor.h"

#include <atomic>

namespace corvane
{
class Tuning;

/** The first fixed MIDI stage of the player: maps each note's amplitude to a
    velocity through the velocity tone, gain and curve controls.

    New notes enter output with the mapped velocity as their amplitude, released
    notes leave it, and every note that still sounds follows its input twin's
    pitch and mapped amplitude. Tone above 0.5 lowers low notes (notes three
    octaves above the lowest open string keep full level), tone below 0.5 lowers
    high notes; gain scales; the curve bends the response (negative: softer
    notes lower, positive: softer notes higher). A note whose mapped velocity is
    0 is dropped.

    Threads: process and the callbacks on the audio thread; the three controls
    are set on the message thread (atomic stores) and read per note; the tuning
    is the player's, read on the audio thread and never owned.
*/
class VelocityMidiProcessor : public ParameterlessProcessor<VSTHostProcessor>, public MidiTransformer
{
public:
    /** tuning may be null (then there is no lowest string: every note counts
        as far below it) and must outlive the stage. */
    explicit VelocityMidiProcessor (const Tuning* tuning);

    /** Each refuses (false, value kept) a value that is not finite. */
    bool setTone (float tone) noexcept;   ///< 0..1, 0.5 neutral
    bool setGain (float gain) noexcept;   ///< 0.5 halves the amplitude
    bool setCurve (float curve) noexcept; ///< 0 linear
    float getTone() const noexcept { return tone.load (std::memory_order_relaxed); }
    float getGain() const noexcept { return gain.load (std::memory_order_relaxed); }
    float getCurve() const noexcept { return curve.load (std::memory_order_relaxed); }

    /** The velocity (MIDI scale) given to a note of this key played with this
        amplitude (MIDI scale). Any thread. */
    float mapVelocity (int pitch, float amplitude) const noexcept;

    /** The stage's result of the last process. Audio thread. */
    const VorlanFrame& getOutput() const noexcept { return output; }

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) override;
    void noteOnOff (int channel, int pitch, int velocity) override;

    juce::String getName() override { return "Pitch And Sustain"; }
    int getNumInputChannels() override { return 0; }
    int getNumOutputChannels() override { return 0; }
    void fillInPluginDescription (juce::PluginDescription& description) override;

private:
    const Tuning* const tuning;
    std::atomic<float> tone { 0.5f };
    std::atomic<float> gain { 0.5f };
    std::atomic<float> curve { 0.0f };
    VorlanFrame::NoteKeyList heldNotes;
    VorlanFrame::NoteKeyList released;
    VorlanFrame output;
};
} // namespace corvane
