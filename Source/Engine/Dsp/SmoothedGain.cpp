/*
 * Glides a gain or crossfade value towards a target. The message thread publishes the target
 * through two atomics. At the start of each apply or mix, the audio thread picks up a changed
 * target, then advances the one-pole glide once per sample frame with step() until it snaps.
 */
#include "Engine/Dsp/SmoothedGain.h"

#include <cmath>

namespace corvane
{
float SmoothedGain::glideCoefficient() noexcept
{
    // Computed once: exp(-2π·10/44100) ≈ 0.998576, so each step closes about 0.14 % of the gap.
    static const float coefficient = (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 10.0 / 44100.0);
    return coefficient;
}

// With changed and gliding both starting true, the first apply or mix picks up the target and
// glides from current.
SmoothedGain::SmoothedGain (float initialTarget, float initialCurrent) noexcept
    : target (initialTarget), activeTarget (initialTarget), a (glideCoefficient()), b (1.0f - glideCoefficient()),
      current (initialCurrent)
{
}

bool SmoothedGain::setTarget (float value) noexcept
{
    if (! std::isfinite (value))
        return false;
    target.store (value, std::memory_order_relaxed);
    // The release store pairs with the acquire exchange in pickUpTarget, so the target stored
    // before it is visible there. Several calls before a pickup leave only the last value.
    changed.store (true, std::memory_order_release);
    return true;
}

void SmoothedGain::pickUpTarget() noexcept
{
    if (changed.exchange (false, std::memory_order_acquire))
    {
        activeTarget = target.load (std::memory_order_relaxed);
        gliding = true;
    }
}

float SmoothedGain::step() noexcept
{
    if (! gliding)
        return activeTarget;

    // Snapping at 0.001 ends a 0-to-1 glide after about ln(0.001) / ln(0.998576) ≈ 4850 samples,
    // roughly 110 ms at 44100 Hz.
    if (std::abs (activeTarget - current) < 0.001f)
    {
        gliding = false;
        current = activeTarget;
    }
    else
    {
        current = current * a + activeTarget * b;
    }
    return current;
}

void SmoothedGain::apply (juce::AudioBuffer<float>& buffer) noexcept
{
    pickUpTarget();
    const int channels = buffer.getNumChannels();
    const int n = buffer.getNumSamples();

    // When not gliding, the whole block gets one constant gain instead of a per-sample loop.
    if (! gliding)
    {
        // Steady: a constant gain; JUCE leaves a unity gain alone.
        buffer.applyGain (activeTarget);
        current = activeTarget;
        return;
    }

    auto* const* data = buffer.getArrayOfWritePointers();
    for (int s = 0; s < n; ++s)
    {
        const float v = step();
        for (int c = 0; c < channels; ++c)
            data[c][s] *= v;
    }
}

bool SmoothedGain::mix (juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& sourceA,
                        const juce::AudioBuffer<float>& sourceB) noexcept
{
    const int n = out.getNumSamples();
    // On a length mismatch it returns before picking up the target, so out and the glide state
    // stay as they were.
    if (sourceA.getNumSamples() != n || sourceB.getNumSamples() != n)
        return false;

    pickUpTarget();
    const int channels = out.getNumChannels();
    const int channelsA = sourceA.getNumChannels();
    const int channelsB = sourceB.getNumChannels();
    const auto* const* dataA = sourceA.getArrayOfReadPointers();
    const auto* const* dataB = sourceB.getArrayOfReadPointers();
    auto* const* data = out.getArrayOfWritePointers();

    for (int s = 0; s < n; ++s)
    {
        const float v = step();
        for (int c = 0; c < channels; ++c)
        {
            // The modulo lets a mono source feed every output channel: with two output channels
            // and a one-channel source, both read channel 0.
            const float x = channelsA > 0 ? dataA[c % channelsA][s] : 0.0f;
            const float y = channelsB > 0 ? dataB[c % channelsB][s] : 0.0f;
            // v = 1 gives only sourceA, v = 0 only sourceB.
            data[c][s] = v * x + (1.0f - v) * y;
        }
    }
    return true;
}
} // namespace corvane
