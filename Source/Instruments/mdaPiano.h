#pragma once

#include "Instruments/ProgramTable.h"
#include "Instruments/SynthModel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace corvane
{
/** The sound engine of the built-in piano: up to 32 voices, each a looped
    zone of the shared piano sample table read with a 16.16 fixed-point step
    and linear interpolation, an exponential decay, a one-pole muffling
    low-pass and a key-dependent stereo position; the sum is widened by a
    short comb delay (127 samples, 255 above 64 kHz).

    Twelve normalised parameters per program, eight programs. The derived
    values follow the current program through recalculate; note events read
    them when they happen, the comb depth acts on every sample.

    Threads: construction on the message thread (the first model generates
    the shared table); setRate while no block runs; everything else on the
    audio thread, where nothing allocates. parameterName and parameterDisplay
    are pure and serve any thread.
*/
class mdaPiano final : public SynthModel
{
public:
    static constexpr int numParameters = 12;
    static constexpr int numPrograms = 8;
    static constexpr int maxVoices = 32;
    static constexpr int undampedNote = 94;

    /** The built-in programs. */
    static ProgramTable makePrograms();

    struct Voice
    {
        int step = 0;        // samples per output sample x 65536
        int fraction = 0;    // 0..65535
        int position = 0;    // in the sample table
        int end = 0;         // last position before the loop wraps
        int loopLength = 0;
        float level = 0.0f;
        float decay = 0.99f;
        float filterState = 0.0f;
        float previousInput = 0.0f;
        float filterCoefficient = 0.0f;
        float leftGain = 0.0f;
        float rightGain = 0.0f;
        int note = 0;
    };

    explicit mdaPiano (ProgramTable& programs);

    /** Sample rate in Hz; clears the comb and recalculates. */
    void setRate (float rate) override;
    /** Re-derives every value from the current program. */
    void recalculate() override;
    /** Applies the block's MIDI at its start, then writes n samples to both arrays. */
    void renderBlock (float* left, float* right, int n, const juce::MidiBuffer& midi) override;
    /** Note-on for velocity 1..127, release for 0. */
    void handleNote (int note, int velocity);

    /** Names of parameters 0..10; empty for others. */
    static juce::String parameterName (int index);
    /** Display of value p of parameter index, at most 8 characters. */
    static juce::String parameterDisplay (int index, float p);
    /** Voices for a Polyphony value, 8..32 (values outside 0..1 are limited). */
    static int polyphonyFor (float p) noexcept;

    const Voice& getVoice (int index) const noexcept { return voices[(size_t) index]; }
    int getActiveVoices() const noexcept { return activeVoices; }
    /** The zone a voice started by note at velocity would play. */
    int zoneFor (int note, int velocity) const noexcept;
    /** Delay of the stereo widener in samples. */
    int getCombDelay() const noexcept { return combMask; }

private:
    void applyMessage (const juce::MidiMessage& message);
    void startVoice (int note, int velocity);

    ProgramTable& programs;
    std::array<float, numParameters> p {};

    float sampleRate = 44100.0f, inverseRate = 1.0f / 44100.0f;
    const std::int16_t* samples;
    std::array<Voice, maxVoices> voices;
    int activeVoices = 0;
    std::array<float, 256> comb {};
    int combPosition = 0;
    int combMask = 127;
    float volume = 0.2f;
    float mufflingAmount = 160.0f;

    // Derived by recalculate.
    int hardnessOffset = 0;
    float velocityToHardness = 0, velocityToMuffling = 0, velocityCurve = 1;
    float combDepth = 0, outputTrim = 1, keyWidth = 0;
    int polyphony = 8;
    float fineTune = 0, randomDetune = 0, stretch = 0;
};
} // namespace corvane
