#pragma once

#include "Effects/ATKMonoUnit.h"
#include "Engine/Processors/Effect.h"

#include <array>
#include <memory>

namespace corvane
{
/** Base of the chorus, delay and flanger: a state of a version float and the
    listed parameters, per-channel processing units built for a sample rate,
    and a block process that mixes the units' output with the dry signal.

    State: a little-endian float version (getStateVersion), then
    getParameter(i) as floats for i below getNumParameters. A state of another
    size, or whose version rounds to another integer (or is not a finite
    number of int range), is ignored. The values are applied in order through
    applyParameter; a refused one stops the restore there and is logged.

    Subclasses keep their parameters where both threads may read them
    (atomics): setParameter runs on the message thread while blocks run.
    prepare, setupUnits and process run on the audio thread; setupUnits may
    allocate (units are built there, as the effect is being prepared).
*/
class ATKEffect : public Effect
{
public:
    using Effect::Effect;
    ~ATKEffect() override;

    /** One program, "default", which changes nothing: the effects on this base have no others. */
    int getNumPrograms() override { return 1; }
    juce::String getProgramName (int) override { return "default"; }
    void setCurrentProgram (int) override {}

    void prepare (int sampleRate, int blockSize) noexcept override;
    void release() noexcept override { Effect::release(); }
    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) noexcept override;

    void getStateInformation (juce::MemoryBlock& out) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Catches a refusal of applyParameter and logs it. */
    void setParameter (int index, float value) override;

    virtual int getStateVersion() = 0;

    /** (Re)builds or re-rates the units for a sample rate; the default re-rates both. */
    virtual void setupUnits (int sampleRate);

    /** Runs the units on a block and mixes: every channel times dry, then
        channel 0 plus wet times unit 0's output, channel 1 plus wet times
        unit 1's (unit 0's when there is none); channels from 2 on copy
        channel 0. Blocks over 1024 samples pass unchanged. Audio thread. */
    void processWithMix (juce::AudioBuffer<float>& buffer, float dryGain, float wetGain) noexcept;

    int getSampleRate() const noexcept { return sampleRate; }

protected:
    /** Stores a parameter; may throw std::out_of_range to refuse it (nothing changed). */
    virtual void applyParameter (int index, float value) = 0;

    /** Scales every channel by dry, then adds wet times the source to a channel,
        honouring the buffer's clear mark as the framework's gain and add do. */
    static void applyDryGain (juce::AudioBuffer<float>& buffer, int n, float dryGain) noexcept;
    static void addWet (juce::AudioBuffer<float>& buffer, int channel, const float* wet, int n, float wetGain) noexcept;
    static void copyChannelZeroUpwards (juce::AudioBuffer<float>& buffer, int n) noexcept;

    int sampleRate = 0;
    std::unique_ptr<ATKMonoUnit> unit0;
    std::unique_ptr<ATKMonoUnit> unit1;

private:
    std::array<float, ATKMonoUnit::maximumBlock> scratchA {}, scratchB {};
};
} // namespace corvane
