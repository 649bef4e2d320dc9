#pragma once

#include "Effects/AmpSetup.h"
#include "Engine/Processors/Effect.h"

#include <array>
#include <atomic>
#include <memory>

namespace corvane
{
/** The amplifier module: a mono amplifier simulation with Drive and a
    three-band tone stack, in three kinds that differ in the nonlinear stage:
    0 "Venno Amp" (the tanh shaper), 1 "Tube Amp" (triode), 2 "Solid State
    Amp" (class-A transistor); any other kind is a "Venno Amp".

    Parameters 0..3 (Drive, Low, Mid, High) are listed and saved; index 4
    (Oversampling: "None" below 0.5, else "x2") is accepted but neither listed
    nor saved. Drive scales the signal into and out of the stage by the
    kind's gains; Low, Mid and High are the tone stack's knobs.

    Threads: the message thread checks values (refusals are logged as
    "Error: " and the text, and change nothing) and stores accepted ones in
    atomics; the audio thread applies them at its next block start: new tone
    taps, or for an Oversampling change the chain re-rated in place. The one
    chain is built with the effect and never replaced, so nothing allocates
    after construction.
*/
class AmpEffect : public Effect
{
public:
    explicit AmpEffect (int kind);

    static juce::String nameOfKind (int kind);

    int getNumPrograms() override { return 3; }
    juce::String getProgramName (int index) override;
    juce::String getCurrentProgramName() override;
    void setCurrentProgram (int index) override;

    int getNumParameters() override { return 4; }
    juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    void getParameterLayout (int cells, std::vector<int>& out) override;
    void setParameter (int index, float value) override;
    juce::String getParameterText (int index) override;

    void getStateInformation (juce::MemoryBlock& out) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) noexcept override;
    void prepare (int sampleRate, int blockSize) noexcept override;
    void release() noexcept override { Effect::release(); }

    /** The gains into and out of the stage for a kind at a drive, in the
        precision the amplifier uses. */
    struct Gains
    {
        float in = 1.0f, out = 1.0f;
    };
    static Gains gainsFor (int kind, float drive) noexcept;

    /** The chain, for inspection by tests; audio thread's. */
    const AmpSetup& getSetup() const noexcept { return *setup; }

private:
    /** Stores a parameter or throws std::out_of_range, changing nothing. */
    void applyParameter (int index, float value);
    void applyPendingChanges() noexcept;
    int requestedFactor() const noexcept { return oversampling.load() >= 0.5f ? 2 : 1; }

    const int kind;
    std::atomic<float> drive { 0.25f }, low { 0.5f }, mid { 0.5f }, high { 0.5f }, oversampling { 0.0f };

    // Audio thread's.
    std::unique_ptr<AmpSetup> setup;
    int sampleRate = 44100;
    std::array<float, 3> appliedTone { 0.5f, 0.5f, 0.5f };
    std::array<float, AmpSetup::maximumBlock> scratch {};
};
} // namespace corvane
