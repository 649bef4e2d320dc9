#pragma once

#include "Effects/OverdriveSetup.h"
#include "Engine/Processors/Effect.h"

#include <array>
#include <atomic>
#include <memory>

namespace corvane
{
/** The overdrive pedal module, a diode-clipping overdrive with Drive and
    Tone, in two models: 0 "VD1 Overdrive", 1 "VS9 Screamer" (any other model
    is a "VS9 Screamer" throughout).

    Parameters 0 (Drive) and 1 (Tone) are listed and saved; 2 (Oversampling:
    "None" below 0.5, else "x2"; on by default) and 3 (Shelf, the gain pair of
    the shelves around the clipper, held to 0..1) are accepted but neither
    listed nor saved. Drive reaches both clippers cubed and sets the output gain.

    Threads as the amplifier's: the message thread checks values (refusals
    logged as "Error: " and the text, changing nothing) and stores accepted
    ones in atomics; the audio thread applies them at its next block start.
    The one chain is re-rated in place by prepare and by an Oversampling
    change, which resets every filter state and the Shelf to its default;
    Drive and Tone survive. Nothing allocates after construction.
*/
class SD1Effect : public Effect
{
public:
    explicit SD1Effect (int model);

    int getNumPrograms() override { return 1; }
    juce::String getProgramName (int) override { return "default"; }
    void setCurrentProgram (int) override {}

    int getNumParameters() override { return 2; }
    juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    void setParameter (int index, float value) override;
    juce::String getParameterText (int index) override;

    void getStateInformation (juce::MemoryBlock& out) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) noexcept override;
    void prepare (int sampleRate, int blockSize) noexcept override;
    void release() noexcept override { Effect::release(); }

    /** 0.003 / ln(1.01 + min(0.334, drive) / 60), in the precision the pedal uses. */
    static float outputGain (float drive) noexcept;

    /** The chain, for inspection by tests; audio thread's. */
    const OverdriveSetup& getSetup() const noexcept { return *setup; }

private:
    void applyParameter (int index, float value);
    void applyPendingChanges() noexcept;
    void reconfigure() noexcept;
    int requestedFactor() const noexcept { return oversampling.load() >= 0.5f ? 2 : 1; }

    std::atomic<float> drive { 0.5f }, tone { 0.5f }, oversampling { 1.0f };
    std::atomic<double> shelfGain { OverdriveSetup::defaultShelfGain };

    // Audio thread's.
    std::unique_ptr<OverdriveSetup> setup;
    int sampleRate = 44100;
    float appliedDrive = 0.5f, appliedTone = 0.5f;
    double appliedShelf = OverdriveSetup::defaultShelfGain;
    std::array<float, OverdriveSetup::maximumBlock> scratch {};
};
} // namespace corvane
