/*
 * Handles the amplifier module's parameters, programs, state and block process. Accepted values
 * land in atomics from the message thread. At each block start, process calls applyPendingChanges,
 * which re-rates the single AmpSetup when the Oversampling request differs from its factor and
 * pushes the tone knobs only when they changed. process then derives the stage gains from the kind
 * and Drive and runs the shared mono chain. The state is four floats, Drive to High, without
 * Oversampling.
 */
#include "Effects/AmpEffect.h"

#include "Effects/MonoChain.h"
#include "Effects/RefusedValues.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
AmpEffect::AmpEffect (int k)
    : Effect (nameOfKind (k), nameOfKind (k), EditorKind::genericParameterEditor),
      kind (k == 1 || k == 2 ? k : 0),
      setup (std::make_unique<AmpSetup> (kind))
{
    setup->setTone (0.5f, 0.5f, 0.5f);
}

juce::String AmpEffect::nameOfKind (int k)
{
    switch (k)
    {
        case 1: return "Tube Amp";
        case 2: return "Solid State Amp";
        default: return "Venno Amp";
    }
}

AmpEffect::Gains AmpEffect::gainsFor (int k, float d) noexcept
{
    Gains g;

    // Kind 2: drive 1 gives in = 0.0725 and out = 27.2 / tanh(1.16), about 33.1.
    if (k == 2)
    {
        g.in = (float) (0.0625f * d + 0.01);
        g.out = 1.7f * 16.0f / std::tanh (std::max (0.01f, 16.0f * g.in));
    }
    else if (k == 1)
    {
        g.in = (float) (100.0 * ((double) (d * d * d) + 0.01));
        g.out = 1.7f / (400.0f * std::tanh (std::max (0.1f, g.in / 10.0f)));
    }

    return g;
}

juce::String AmpEffect::getProgramName (int index)
{
    switch (index)
    {
        case 0: return "Clean";
        case 1: return "Crunch";
        case 2: return "Overdrive";
        default: return "default";
    }
}

juce::String AmpEffect::getCurrentProgramName()
{
    // The name comes from Drive alone, so the preset drives 0.25, 0.5 and 0.75 map back to Clean,
    // Crunch and Overdrive.
    const double d = drive.load();
    return d > 0.66 ? "Overdrive" : (d > 0.33 ? "Crunch" : "Clean");
}

void AmpEffect::setCurrentProgram (int index)
{
    constexpr float drives[] = { 0.25f, 0.5f, 0.75f };

    // An index out of range keeps Drive but still resets all three tone knobs to 0.5.
    if (index >= 0 && index < 3)
        drive = drives[index];

    low = 0.5f;
    mid = 0.5f;
    high = 0.5f;
}

juce::String AmpEffect::getParameterName (int index)
{
    switch (index)
    {
        case 0: return "Drive";
        case 1: return "Low";
        case 2: return "Mid";
        case 3: return "High";
        case 4: return "Oversampling";
        default: return "error";
    }
}

float AmpEffect::getParameter (int index)
{
    switch (index)
    {
        case 0: return drive.load();
        case 1: return low.load();
        case 2: return mid.load();
        case 3: return high.load();
        case 4: return oversampling.load();
        default: return 0.0f;
    }
}

void AmpEffect::getParameterLayout (int, std::vector<int>& out)
{
    // Drive sits on its own row, with Low, Mid and High on the next; Oversampling is left out.
    out.insert (out.end(), { 0, layoutNewRow, 1, 2, 3, layoutNewRow });
}

void AmpEffect::applyParameter (int index, float x)
{
    switch (index)
    {
        case 0:
            // Each check throws before the store, so a refused value leaves its atomic unchanged.
            requireFinite (x, "Drive must be a finite number");
            drive = x;
            break;
        case 1:
            ToneStackCoefficients::checkLow (x);
            low = x;
            break;
        case 2:
            ToneStackCoefficients::checkMiddle (x);
            mid = x;
            break;
        case 3:
            ToneStackCoefficients::checkHigh (x);
            high = x;
            break;
        case 4:
            requireFinite (x, "Oversampling must be a finite number");
            oversampling = x;
            break;
        // An unknown index is ignored without any refusal.
        default: break;
    }
}

void AmpEffect::setParameter (int index, float value)
{
    applyOrLogRefusal ([&] { applyParameter (index, value); });
}

juce::String AmpEffect::getParameterText (int index)
{
    // Oversampling reads as a choice rather than a percentage.
    if (index == 4)
        return oversampling.load() < 0.5f ? "None" : "x2";

    if (index < 0 || index > 4)
        return "0";

    // Other parameters read as rounded percent; e.g. 0.256 shows as 26.
    return juce::String ((int) std::floor (100.0 * (double) getParameter (index) + 0.5));
}

void AmpEffect::getStateInformation (juce::MemoryBlock& out)
{
    juce::MemoryOutputStream stream (out, true);
    for (int i = 0; i < 4; ++i)
        stream.writeFloat (getParameter (i));
}

void AmpEffect::setStateInformation (const void* data, int sizeInBytes)
{
    // Only exactly 16 bytes (four floats) restore, so Oversampling is never part of the state.
    if (data == nullptr || sizeInBytes != 16)
        return;

    juce::MemoryInputStream stream (data, 16, false);
    applyOrLogRefusal ([&] {
        for (int i = 0; i < 4; ++i)
            applyParameter (i, stream.readFloat());
    });
}

void AmpEffect::prepare (int newSampleRate, int blockSize) noexcept
{
    sampleRate = newSampleRate;
    // The chain is configured with the currently requested factor before the base prepare runs.
    setup->configure (sampleRate, requestedFactor());
    Effect::prepare (newSampleRate, blockSize);
}

void AmpEffect::applyPendingChanges() noexcept
{
    // The comparison is against the setup's own factor, so a change re-rates once rather than
    // every block.
    if (requestedFactor() != setup->getFactor())
        setup->configure (sampleRate, requestedFactor());

    const std::array<float, 3> tone { low.load(), mid.load(), high.load() };
    // Comparing with appliedTone skips setTone on blocks where no knob moved.
    if (tone != appliedTone)
    {
        appliedTone = tone;
        setup->setTone (tone[0], tone[1], tone[2]);
    }
}

void AmpEffect::process (juce::AudioBuffer<float>& buffer, VorlanFrame&) noexcept
{
    const int n = buffer.getNumSamples();
    if (n > AmpSetup::maximumBlock || buffer.getNumChannels() == 0)
        return;

    juce::ScopedNoDenormals noDenormals;
    applyPendingChanges();

    const float d = drive.load();
    const auto gains = gainsFor (kind, d);

    // The tanh stage's drive is set on every block, whatever the kind.
    setup->tanh.drive = d;
    runMonoChain (buffer, n, *setup, scratch.data(), gains.in, gains.out);
}
} // namespace corvane
