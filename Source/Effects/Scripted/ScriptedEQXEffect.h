#pragma once

#include "Effects/Scripted/HarmonicEqBank.h"
#include "Effects/Scripted/ScriptedEffect.h"

namespace corvane
{
/** The scripted effect of family "EQX": once per block the module sees the
    block's notes and names frequencies and gains, which steer the harmonic
    EQ bank over channel 0; the output is that channel on both channels.
    Threads as ScriptedEffect. */
class ScriptedEQXEffect : public ScriptedEffect
{
public:
    ScriptedEQXEffect (std::uint8_t productKind, const juce::String& name, std::unique_ptr<ScriptedModule> module,
                       const juce::String& modulePath);

    void prepare (int sampleRate, int blockSize) override;
    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) override;

    const HarmonicEqBank& getBank() const noexcept { return bank; }
    /** The smoothing time the module chose (its "Prepare" output), read on the audio thread. */
    int getSmoothingValue() noexcept;

private:
    HarmonicEqBank bank;
    std::array<float, 128> eqFrequencies {};
    std::array<float, 128> eqGains {};
};
} // namespace corvane
