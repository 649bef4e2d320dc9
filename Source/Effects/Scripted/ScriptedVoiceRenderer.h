#pragma once

#include "Engine/Player/VorlanFrame.h"

#include <array>

namespace corvane
{
class ScriptedNHXEffect;

/** One note's voice in a scripted resynthesis effect: eight band-pass
    filters tuned to the note's first eight harmonics pull them out of the
    signal; the module rewrites them per sample ("ProcessVoice") and the voice
    outputs them at its level, which rises over the module's attack time and
    falls 80 dB over its release time once the note is released.

    The effect keeps a pool of these and restarts one for each new note, so
    the audio thread neither creates nor deletes them. Audio thread. */
class ScriptedVoiceRenderer final : public VorlanFrame::VoiceRenderer
{
public:
    static constexpr int numBands = 8;

    ScriptedVoiceRenderer (ScriptedNHXEffect& effect, float pitch);

    /** Back to the state of a new voice for a note. No allocation. */
    void restart (float pitch) noexcept;
    /** A note struck again: counts start over, level and filters carry on. */
    void retrigger() noexcept;

    /** Tunes the bands to the note's current pitch; every block. */
    void updateNote (VorlanFrame::Note& note) override;
    /** One sample: out is the voice's output, next the signal with its harmonics removed. */
    bool renderSample (VorlanFrame::Note& note, int mode, float input, double& out, double& next) override;
    void release() override;
    bool isFinished() override { return finished; }

    double getLevel() const noexcept { return level; }
    bool isReleased() const noexcept { return released; }

private:
    struct Band
    {
        double ic1 = 0.0, ic2 = 0.0;
        double g = 0.0, k = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
        bool active = true; // false at or above half the rate: no stable design
    };

    struct Envelope
    {
        double attackCoefficient = 0.0;
        double releaseCoefficient = 0.0;
        double state = 0.0;
    };

    ScriptedNHXEffect& effect;
    std::array<Band, numBands> bands;
    std::array<Envelope, numBands> envelopes;
    double level = 0.0;
    double releaseCoefficient = 0.0;
    int sampleCount = 0;
    int releasePosition = 0;
    bool released = false;
    bool finished = false;
};
} // namespace corvane
