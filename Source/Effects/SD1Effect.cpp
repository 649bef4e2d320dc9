/*
 * Connects the pedal chain to the host. The message thread checks Drive, Tone, Oversampling and
 * Shelf and stores them in atomics. At each block start the audio thread compares them with the
 * values it last applied: a factor change rebuilds the chain, and only changed values are pushed
 * into it. The saved state is Drive then Tone, as two floats.
 */
#include "Effects/SD1Effect.h"

#include "Effects/MonoChain.h"
#include "Effects/RefusedValues.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
    // The clippers get the knob cubed: a knob of 0.5 gives 0.125.
    double clipperDriveOf (float knob) noexcept
    {
        const double d = knob;
        return d * d * d;
    }
} // namespace

SD1Effect::SD1Effect (int model)
    : Effect (model == 0 ? "VD1 Overdrive" : "VS9 Screamer", "Overdrive Pedal", EditorKind::genericParameterEditor),
      setup (std::make_unique<OverdriveSetup> (model))
{
    // The chain starts from the same values the applied fields hold, so the first block finds
    // nothing changed.
    setup->setDrive (clipperDriveOf (appliedDrive));
    setup->setTone (appliedTone);
}

float SD1Effect::outputGain (float d) noexcept
{
    // Drive above 0.334 no longer changes the gain. At drive 0 the gain is 0.003 / ln 1.01 ≈
    // 0.3015; at drive 0.334 it is 0.003 / ln(1.00557) ≈ 0.194.
    return (float) (0.003 / std::log (1.01 + (double) (std::min (0.334f, d) / 60.0f)));
}

juce::String SD1Effect::getParameterName (int index)
{
    switch (index)
    {
        case 0: return "Drive";
        case 1: return "Tone";
        case 2: return "Oversampling";
        case 3: return "Shelf";
        default: return "error";
    }
}

float SD1Effect::getParameter (int index)
{
    switch (index)
    {
        case 0: return drive.load();
        case 1: return tone.load();
        case 2: return oversampling.load();
        // Maps the stored 0.1..1 gain back to the knob's 0..1: a stored 0.5 reads (0.5 - 0.1) /
        // 0.9 ≈ 0.444.
        case 3: return (float) ((shelfGain.load() - 0.1) / 0.9);
        default: return 0.0f;
    }
}

void SD1Effect::applyParameter (int index, float x)
{
    switch (index)
    {
        case 0:
            // A refused drive throws before the store, so the previous value stays.
            DiodeClipperFilter::checkDrive (x);
            drive = x;
            break;
        case 1:
            PedalToneFilter::checkTone (x);
            tone = x;
            break;
        case 2:
            requireFinite (x, "Oversampling must be a finite number");
            oversampling = x;
            break;
        case 3:
            requireFinite (x, "Shelf must be a finite number");
            // Held to the knob's range: at or below -1/9 the shelves would get no or a negative gain.
            shelfGain = 0.9 * std::clamp ((double) x, 0.0, 1.0) + 0.1;
            break;
        default: break;
    }
}

void SD1Effect::setParameter (int index, float value)
{
    // A refusal is logged and dropped here, because the host's setter returns nothing.
    applyOrLogRefusal ([&] { applyParameter (index, value); });
}

juce::String SD1Effect::getParameterText (int index)
{
    if (index == 2)
        return oversampling.load() < 0.5f ? "None" : "x2";

    if (index < 0 || index > 3)
        return "0";

    // Shown as a percentage rounded half up: Drive 0.125 shows 13.
    return juce::String ((int) std::floor (100.0 * (double) getParameter (index) + 0.5));
}

void SD1Effect::getStateInformation (juce::MemoryBlock& out)
{
    juce::MemoryOutputStream stream (out, true);
    stream.writeFloat (drive.load());
    stream.writeFloat (tone.load());
}

void SD1Effect::setStateInformation (const void* data, int sizeInBytes)
{
    // Only the exact 8-byte layout that getStateInformation writes is read; any other size leaves
    // the parameters unchanged.
    if (data == nullptr || sizeInBytes != 8)
        return;

    juce::MemoryInputStream stream (data, 8, false);
    // If Drive is refused, the exception also skips Tone. If Drive is accepted and Tone is
    // refused, the new Drive stays stored.
    applyOrLogRefusal ([&] {
        applyParameter (0, stream.readFloat());
        applyParameter (1, stream.readFloat());
    });
}

void SD1Effect::reconfigure() noexcept
{
    // configure puts the shelves back at the default gain. The stored and applied Shelf are set to
    // match it, so the next comparison is made against what the chain really holds.
    setup->configure (sampleRate, requestedFactor());
    // The Shelf does not survive a rebuild; a change racing with it may be lost.
    shelfGain = OverdriveSetup::defaultShelfGain;
    appliedShelf = OverdriveSetup::defaultShelfGain;
}

void SD1Effect::prepare (int newSampleRate, int blockSize) noexcept
{
    sampleRate = newSampleRate;
    reconfigure();
    Effect::prepare (newSampleRate, blockSize);
}

void SD1Effect::applyPendingChanges() noexcept
{
    // The factor is handled first because reconfigure clears the chain; Drive and Tone survive
    // configure, so pushing them afterwards is still correct.
    if (requestedFactor() != setup->getFactor())
        reconfigure();

    if (const float d = drive.load(); d != appliedDrive)
    {
        appliedDrive = d;
        setup->setDrive (clipperDriveOf (d));
    }

    if (const float t = tone.load(); t != appliedTone)
    {
        appliedTone = t;
        setup->setTone (t);
    }

    if (const double g = shelfGain.load(); g != appliedShelf)
    {
        appliedShelf = g;
        setup->setShelf (g);
    }
}

void SD1Effect::process (juce::AudioBuffer<float>& buffer, VorlanFrame&) noexcept
{
    const int n = buffer.getNumSamples();
    // A block longer than the chain's buffers, or one with no channels, passes through
    // unprocessed.
    if (n > OverdriveSetup::maximumBlock || buffer.getNumChannels() == 0)
        return;

    juce::ScopedNoDenormals noDenormals;
    applyPendingChanges();

    // An input gain of 1 leaves the buffer untouched. The output gain follows the drive applied at
    // this block's start.
    runMonoChain (buffer, n, *setup, scratch.data(), 1.0f, outputGain (appliedDrive));
}
} // namespace corvane
