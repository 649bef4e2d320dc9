#pragma once

#include "Instruments/ProgramTable.h"
#include "Instruments/SynthModel.h"

#include <array>

namespace corvane
{
/** Eight-voice two-operator FM synthesiser: per voice a recursive sine
    modulator with its own envelope moves the phase of a carrier whose phase
    runs through a waveshaper; an LFO adds vibrato; mono output on both
    channels. The carrier has no sustain: a held note decays with the Decay
    factor (not at all above 0.98), a released one with the Release factor.

    Threads: audio thread only (see SynthModel); parameterName and
    parameterDisplay are pure and serve the message thread.
*/
class DX10 final : public SynthModel
{
public:
    static constexpr int numParameters = 16;
    static constexpr int numPrograms = 22;
    static constexpr int numVoices = 8;
    static constexpr int pedalHeldNote = 128;

    /** The 22 built-in programs. */
    static ProgramTable makePrograms();

    explicit DX10 (ProgramTable& programs);

    void setRate (float rate) override;
    void recalculate() override;
    void renderBlock (float* left, float* right, int n, const juce::MidiBuffer& midi) override;

    /** Note-on for velocity above 0, release for 0. */
    void handleNote (int note, int velocity);

    /** Parameter names; "LFO Rate" for any index above 14, empty below 0. */
    static juce::String parameterName (int index);

    /** Display of value p of parameter index, at most 8 characters. */
    static juce::String parameterDisplay (int index, float p);

    /** The carrier's waveshaper at phase x in -1..1 for a richness value. */
    static float shape (float x, float richness) noexcept { return x + x * x * x * (richness * x * x - 1.0f - richness); }

    struct Voice
    {
        float level = 0.0f;
        float modRotation = 0.0f, modSine = 0.0f, modPreviousSine = 0.0f;
        float modEnvelope = 0.0f, modTarget = 0.0f, modRate = 0.0f;
        float phase = 0.0f, step = 0.0f;
        float envelope = 0.0f, attack = 0.0f, decay = 0.99f;
        int note = 0;
        float velocity = 0.0f;
        float smoothedVelocity = 0.0f;
    };

    const Voice& getVoice (int index) const noexcept { return voices[(size_t) index]; }
    int getActiveVoices() const noexcept { return activeVoices; }

private:
    void applyMessage (const juce::MidiMessage& message);
    void releaseVoice (Voice& voice) noexcept;

    ProgramTable& programs;
    std::array<float, numParameters> p {};
    float sampleRate = 44100.0f;
    std::array<Voice, numVoices> voices;
    int pedal = 0;
    int activeVoices = 0;
    int lfoCounter = 0;
    float lfoSine = 0.0f, lfoCosine = 1.0f;
    float vibratoOffset = 0.0f;
    float modWheel = 0.0f;
    float pitchBend = 1.0f;
    float volume = 0.0035f;

    // Derived by recalculate.
    float tune = 0, ratio = 0, modulationDepth = 0, sustainedModulation = 0, velocitySensitivity = 0;
    float vibrato = 0, attackRate = 0, decayFactor = 1, releaseFactor = 0;
    float modDecayRate = 0, modReleaseRate = 0, richness = 0, modMix = 0, lfoStep = 0;
};
} // namespace corvane
