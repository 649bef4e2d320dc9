/*
 * Gives the effects on this base their shared block mixing and float state format. prepare stores
 * the rate and passes it to setupUnits, which re-rates whichever of the two units exist. process
 * calls processWithMix with dry 0 and wet 1, so the output is the units' signal alone.
 * processWithMix fills two fixed scratch arrays from the units, scales the buffer by dry, adds the
 * wet scratch and copies channel 0 upwards. Parameter changes and state restores both go through
 * applyOrLogRefusal around applyParameter.
 */
#include "Effects/ATKEffect.h"

#include "Effects/RefusedValues.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace corvane
{
ATKEffect::~ATKEffect()
{
    unit1.reset();
    unit0.reset();
}

void ATKEffect::prepare (int newSampleRate, int) noexcept
{
    sampleRate = newSampleRate;
    setupUnits (newSampleRate);
}

void ATKEffect::setupUnits (int newSampleRate)
{
    // The rate is stored here too, so a call to setupUnits that does not come through prepare
    // still records it.
    sampleRate = newSampleRate;

    if (unit0 != nullptr)
        unit0->setSampleRate (newSampleRate);

    if (unit1 != nullptr)
        unit1->setSampleRate (newSampleRate);
}

void ATKEffect::process (juce::AudioBuffer<float>& buffer, VorlanFrame&) noexcept
{
    processWithMix (buffer, 0.0f, 1.0f);
}

void ATKEffect::applyDryGain (juce::AudioBuffer<float>& buffer, int n, float dryGain) noexcept
{
    // The framework's gain leaves a cleared buffer alone and clears for 0.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.applyGain (ch, 0, n, dryGain);
}

void ATKEffect::addWet (juce::AudioBuffer<float>& buffer, int channel, const float* wet, int n, float wetGain) noexcept
{
    // On a cleared buffer the framework copies (with gain) and drops the mark.
    if (wetGain != 0.0f && n > 0)
        buffer.addFrom (channel, 0, wet, n, wetGain);
}

void ATKEffect::copyChannelZeroUpwards (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    for (int ch = 2; ch < buffer.getNumChannels(); ++ch)
        buffer.copyFrom (ch, 0, buffer, 0, 0, n);
}

void ATKEffect::processWithMix (juce::AudioBuffer<float>& buffer, float dryGain, float wetGain) noexcept
{
    const int n = buffer.getNumSamples();
    // The scratch arrays hold only maximumBlock samples, so longer blocks and buffers with no
    // channels are returned untouched.
    if (n > ATKMonoUnit::maximumBlock || buffer.getNumChannels() == 0)
        return;

    juce::ScopedNoDenormals noDenormals;
    // Clearing both arrays means a missing unit adds silence instead of the previous block's
    // samples.
    scratchA.fill (0.0f);
    scratchB.fill (0.0f);

    if (unit0 != nullptr)
        unit0->process (buffer.getReadPointer (0), scratchA.data(), n);

    // With one channel or no second unit, scratchB becomes a copy of unit 0's output.
    if (unit1 != nullptr && buffer.getNumChannels() > 1)
        unit1->process (buffer.getReadPointer (1), scratchB.data(), n);
    else
        std::memcpy (scratchB.data(), scratchA.data(), sizeof (float) * (size_t) n);

    applyDryGain (buffer, n, dryGain);
    addWet (buffer, 0, scratchA.data(), n, wetGain);

    if (buffer.getNumChannels() > 1)
        addWet (buffer, 1, scratchB.data(), n, wetGain);

    // This runs after the mix, so channels 2 and up end with channel 0's mixed result, not its dry
    // input.
    copyChannelZeroUpwards (buffer, n);
}

void ATKEffect::setParameter (int index, float value)
{
    applyOrLogRefusal ([&] { applyParameter (index, value); });
}

void ATKEffect::getStateInformation (juce::MemoryBlock& out)
{
    juce::MemoryOutputStream stream (out, true);
    stream.writeFloat ((float) getStateVersion());

    for (int i = 0; i < getNumParameters(); ++i)
        stream.writeFloat (getParameter (i));
}

void ATKEffect::setStateInformation (const void* data, int sizeInBytes)
{
    // Four bytes or fewer can hold at most the version, so nothing is restored.
    if (data == nullptr || sizeInBytes <= 4)
        return;

    juce::MemoryInputStream stream (data, (size_t) sizeInBytes, false);
    // Rounds half up: a stored 2.4 becomes 2 and 2.5 becomes 3.
    const double version = std::floor ((double) stream.readFloat() + 0.5);

    // A version that is no finite number of int range matches nothing.
    if (! (version >= (double) std::numeric_limits<int>::min() && version <= (double) std::numeric_limits<int>::max())
        || (int) version != getStateVersion())
        return;

    const int count = getNumParameters();
    // Exactly one float per parameter must follow the version; e.g. three parameters need a
    // 16-byte state.
    if (sizeInBytes - 4 != 4 * count)
        return;

    // Values apply in index order, and a refusal ends the loop there, so earlier values stay
    // applied.
    applyOrLogRefusal ([&] {
        for (int i = 0; i < count; ++i)
            applyParameter (i, stream.readFloat());
    });
}
} // namespace corvane
