#pragma once

#include "Instruments/ProgramTable.h"
#include "Instruments/SynthModel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace corvane
{
/** The sound engine of the built-in electric piano: up to 32 voices, each a
    looped record of the shared electric-piano sample table chosen by key
    zone and one of three velocity layers, read with a 16.16 fixed-point step
    and linear interpolation, with an exponential decay and a soft overdrive
    of the positive half-waves; the sums get a treble boost and a free-running
    sine LFO that moves both channels together (tremolo) or in opposition
    (auto-pan).

    Twelve normalised parameters per program, five programs. A program or
    parameter change (recalculate) acts at once on the treble boost,
    overdrive, LFO and modulation depths; tuning, polyphony, velocity and
    stereo values act from the next note.

    Threads: construction on the message thread (the first model generates
    and prepares the shared table); setRate while no block runs; everything
    else on the audio thread, where nothing allocates. parameterName and
    parameterDisplay are pure and serve any thread.
*/
class mdaEPiano final : public SynthModel
{
public:
    static constexpr int numParameters = 12;
    static constexpr int numPrograms = 5;
    static constexpr int maxVoices = 32;

    /** The built-in programs. */
    static ProgramTable makePrograms();

    struct Voice
    {
        int step = 0;        // samples per output sample x 65536
        int fraction = 0;    // 0..65535
        int position = 0;    // in the sample table
        int end = 0;         // the wrap happens when the position passes it
        int loopLength = 0;
        float level = 0.0f;
        float decay = 0.99f;
        float leftGain = 0.0f;
        float rightGain = 0.0f;
        int note = 0;
    };

    explicit mdaEPiano (ProgramTable& programs);

    /** Sample rate in Hz, then recalculate. */
    void setRate (float rate) override;
    /** Re-derives every value from the current program; resets the modulation depths to it. */
    void recalculate() override;
    /** Applies the block's MIDI at its start, then writes n samples to both arrays. */
    void renderBlock (float* left, float* right, int n, const juce::MidiBuffer& midi) override;
    /** Note-on for velocity 1..127, release for 0. */
    void handleNote (int note, int velocity);

    /** Parameter names; "Overdrive" for any index above 10. */
    static juce::String parameterName (int index);
    /** Display of value p of parameter index, at most 8 characters. */
    static juce::String parameterDisplay (int index, float p);
    /** Voices for a Polyphony value, 1..32 (values outside 0..1 are limited). */
    static int polyphonyFor (float p) noexcept;
    /** LFO rate in Hz for an LFO Rate value. */
    static float lfoRateFor (float p) noexcept { return std::exp (6.22f * p - 2.61f); }
    /** The record (3 x key zone + layer) a note at velocity plays. */
    int recordFor (int note, int velocity) const noexcept;

    const Voice& getVoice (int index) const noexcept { return voices[(size_t) index]; }
    int getActiveVoices() const noexcept { return activeVoices; }

private:
    void applyMessage (const juce::MidiMessage& message);
    void startVoice (int note, int velocity);

    ProgramTable& programs;
    std::array<float, numParameters> p {};

    float sampleRate = 44100.0f, inverseRate = 1.0f / 44100.0f;
    const std::int16_t* samples;
    std::array<Voice, maxVoices> voices;
    int activeVoices = 0;
    float volume = 0.2f;
    float leftModulation = 0.0f, rightModulation = 0.0f;
    float lfoSine = 0.0f, lfoCosine = 1.0f;
    float trebleLeft = 0.0f, trebleRight = 0.0f;

    // Derived by recalculate.
    int hardnessOffset = 0;
    float trebleGain = 0, trebleCoefficient = 0, lfoStep = 0, velocityCurve = 1, keyWidth = 0;
    int polyphony = 1;
    float fineTune = 0, randomDetune = 0, overdrive = 0;
};
} // namespace corvane
