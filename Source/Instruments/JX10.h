#pragma once

#include "Instruments/ProgramTable.h"
#include "Instruments/SynthModel.h"

#include <array>
#include <cstdint>

namespace corvane
{
/** Eight-voice subtractive synthesiser: per voice two band-limited
    oscillators (sine-windowed impulse trains integrated into a sawtooth-like
    wave, the second detuned or locked half a cycle away for pulse-width
    modulation), white noise, a resonant state-variable low-pass with its own
    envelope and an amplitude envelope; one sine LFO for vibrato, pulse width
    and filter; polyphonic or monophonic play with legato and glide.

    Envelopes, the LFO and glide advance every 33rd sample (the update
    samples). Note events of a block are queued (at most 40) and start before
    its first sample; other messages act at once, in order.

    Threads: audio thread only (see SynthModel); parameterName and
    parameterDisplay are pure and serve the message thread.
*/
class JX10 final : public SynthModel
{
public:
    static constexpr int numParameters = 24;
    static constexpr int numPrograms = 45;
    static constexpr int numVoices = 8;
    static constexpr int maxQueuedNotes = 40;

    /** The 45 built-in programs. */
    static ProgramTable makePrograms();

    explicit JX10 (ProgramTable& programs);

    void setRate (float rate) override;
    void recalculate() override;
    void renderBlock (float* left, float* right, int n, const juce::MidiBuffer& midi) override;

    /** Note-on for velocity above 0, release for 0; note -1 with velocity 0
        releases the notes the pedal held. */
    void handleNote (int note, int velocity);

    /** Names of parameters 0..22 (trailing blanks kept); empty otherwise. */
    static juce::String parameterName (int index);

    /** Display of value p of parameter index, at most 8 characters. */
    static juce::String parameterDisplay (int index, float p);

    /** The play mode of a Glide value: 0..7, 4 and up monophonic. */
    static int modeOf (float glide) noexcept { return (int) (7.9f * glide); }

    /** A band-limited impulse-train oscillator: a windowed sine swept between
        reflection points, one impulse per half-cycle, with its DC correction. */
    struct Oscillator
    {
        float position = 0.0f, limit = 0.0f, step = 0.0f;
        float sine = 0.0f, previousSine = 0.0f, rotation = 0.0f;
        float offset = 0.0f;

        /** The next output for a half-cycle length (samples) and level. */
        float next (float halfCycle, float level) noexcept;
    };

    struct Voice
    {
        float period = 0.0f;
        Oscillator osc1 { 0.0f, 0.0f, 1.0f };
        float detune = 0.0f;
        Oscillator osc2;
        float cutoffRoot = 0.0f, cutoff = 0.0f;
        float low = 0.0f, band = 0.0f, previousInput = 0.0f;
        float integrator = 0.0f;
        float level = 0.0f, levelRate = 0.99f, levelTarget = 0.0f;
        float filterEnvelope = 0.0f, filterRate = 0.0f, filterTarget = 0.0f;
        float osc1Level = 0.0f, osc2Level = 0.0f;
        float targetPeriod = 0.0f;
        int note = 0; // 0 idle, -1 held by the pedal after its note-off
        float velocity = 0.0f;
        float smoothedVelocity = 0.0f;
    };

    const Voice& getVoice (int index) const noexcept { return voices[(size_t) index]; }
    int getActiveVoices() const noexcept { return activeVoices; }
    float getSampleRate() const noexcept { return sampleRate; }

private:
    struct NoteEvent
    {
        int note, velocity;
    };

    void applyMessage (const juce::MidiMessage& message);
    void queueNote (int note, int velocity) noexcept;
    void modulationFromLfo (float s) noexcept;
    float halfCyclePeriod (float note) const noexcept;
    void releaseVoice (Voice& voice) noexcept;
    void resetVoices() noexcept;

    ProgramTable& programs;
    std::array<float, numParameters> p {};
    float sampleRate = 44100.0f;
    std::array<NoteEvent, maxQueuedNotes> queue {};
    int queued = 0;
    int pedal = 0;
    int activeVoices = 0;
    std::array<Voice, numVoices> voices;

    // Derived by recalculate.
    int mode = 0;
    float noiseLevel = 0, volumeTrim = 0, oscMix = 0, detune = 1, tune = 0;
    float pulseDepth = 0, vibratoDepth = 0, lfoStep = 0;
    float filterFrequency = 0, filterDamping = 0, filterLfoDepth = 0, filterEnvelopeAmount = 0;
    float velocityToFilter = 0;
    bool velocityIgnored = false;
    float attackRate = 0, decayRate = 0, sustainLevel = 0, releaseRate = 0;
    float filterAttackRate = 0, filterDecayRate = 0, filterSustain = 0, filterReleaseRate = 0;
    float glideRate = 1, glideBend = 0;

    // Running state.
    float smoothedFilterOffset = 0.0f;
    float lfoPhase = 0.0f;
    int lfoCounter = 0;
    float vibratoFactor = 1, pulseFactor = 1, filterModulation = 0;
    float modWheel = 0.0f, pressure = 0.0f;
    float bend = 1.0f, inverseBend = 1.0f;
    float resonanceWheel = 1.0f, filterWheel = 0.0f;
    float volume = 0.0005f;
    int lastNote = 0;
    std::uint32_t noiseSeed = 22222;
};
} // namespace corvane
