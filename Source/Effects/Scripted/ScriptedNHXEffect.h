#pragma once

#include "Effects/Scripted/ScriptedEffect.h"
#include "Effects/Scripted/ScriptedVoiceRenderer.h"

#include <vector>

namespace corvane
{
/** The scripted effect of family "NHX": per-note resynthesis. Every note of
    the block's frame keeps a voice that takes its first eight harmonics out
    of the input and hands them to the module's "ProcessVoice"; what the
    voices leave passes through "ProcessTransient". The output is the sum, on
    both channels.

    Threads as ScriptedEffect; the voices and their frame belong to the audio
    thread, and the pool is made and freed with the effect. */
class ScriptedNHXEffect : public ScriptedEffect
{
public:
    static constexpr int maximumVoices = 32;

    ScriptedNHXEffect (std::uint8_t productKind, const juce::String& name, std::unique_ptr<ScriptedModule> module,
                       const juce::String& modulePath);
    ~ScriptedNHXEffect() override;

    void prepare (int sampleRate, int blockSize) override;
    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) override;

    /** The "Prepare" outputs, read by the voices on the audio thread. */
    int getAttackMs() noexcept;
    int getReleaseMs() noexcept;
    double getBandQ() noexcept;

    const VorlanFrame& getVoiceFrame() const noexcept { return voiceFrame; }
    /** Whether the module exports "ProcessVoice"; without it the bands pass unchanged. */
    bool hasVoiceHook() const noexcept { return voiceHook; }
    void callProcessVoice (int pitch, int mode, double* bands, double* envelopes);

private:
    ScriptedVoiceRenderer* takeFreeVoice (float pitch) noexcept;

    VorlanFrame voiceFrame;
    std::vector<juce::ReferenceCountedObjectPtr<ScriptedVoiceRenderer>> pool;
    juce::AudioBuffer<float> inputCopy;
    double residualAttack = 0.0, residualRelease = 0.0, residualState = 0.0;
    bool voiceHook = false;
    bool transientHook = false;
};
} // namespace corvane
