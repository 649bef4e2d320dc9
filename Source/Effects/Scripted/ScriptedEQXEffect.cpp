/*
 * Runs the EQX family. Each block, the module is given the block's notes and then fills up to 128
 * frequency and gain pairs, and those pairs steer the harmonic EQ bank on channel 0.
 */
#include "Effects/Scripted/ScriptedEQXEffect.h"

#include "Engine/Player/VorlanFrame.h"

#include <atomic>
#include <cmath>

namespace corvane
{
ScriptedEQXEffect::ScriptedEQXEffect (std::uint8_t kind, const juce::String& n, std::unique_ptr<ScriptedModule> m,
                                      const juce::String& path)
    : ScriptedEffect (kind, n, std::move (m), path)
{
    bank.reset();
    auto& out = getModule().outputs();
    if (! out.initialised)
    {
        // Seeds the module's first output with 10 once, so getSmoothingValue has a value before
        // the module writes one.
        std::atomic_ref<int> (out.first).store (10, std::memory_order_relaxed);
        out.initialised = true;
    }
}

int ScriptedEQXEffect::getSmoothingValue() noexcept
{
    return std::atomic_ref<int> (getModule().outputs().first).load (std::memory_order_relaxed);
}

void ScriptedEQXEffect::prepare (int rate, int blockSize)
{
    ScriptedEffect::prepare (rate, blockSize);
    // The second and third outputs are spares that the EQ family discards.
    getModule().prepare (productKind, rate, harmonicCount);
}

void ScriptedEQXEffect::process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame)
{
    const int n = buffer.getNumSamples();
    if (n > maximumBlock || buffer.getNumChannels() < 1)
        return;

    const double blend = (getSmoothingValue() + 10.0) / 10.0;
    // With the default 10, blend is 2, and at 44.1 kHz smoothing is about 0.9835, so a named band
    // closes about 1.6% of its gap at each 16-sample update.
    bank.smoothing = std::exp (-std::log (4.333333333333334) / (blend * sampleRate / 1000.0));

    callProcessFrame (frame);
    // Clearing the names before the module runs lets last block's bands return to unity unless
    // they are named again; the zero fill makes any entry the module leaves unset fail the 20 Hz
    // test.
    bank.unnameAll();
    eqFrequencies.fill (0.0f);
    eqGains.fill (0.0f);
    getModule().processEq (eqFrequencies.data(), eqGains.data());
    // Only entries 28 to 127 are read.
    for (int i = 28; i < 128; ++i)
        if (eqFrequencies[(size_t) i] > 20.0f)
            bank.setBandNear (eqFrequencies[(size_t) i], eqGains[(size_t) i]);

    bank.process (buffer.getWritePointer (0), n, (int) sampleRate);
    if (buffer.getNumChannels() > 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, n);
}
} // namespace corvane
