/*
 * Renders a plucked bass note through a fresh engine with one effect in one player slot. It checks
 * that each amplifier kind, pedal model and master effect gives a finite peak above 1e-3 and below
 * 10. pluckedNote builds the mono note, and renderInSlot installs the module and sets amp and
 * master gain to 1. peakOf scans every channel for the largest magnitude.
 */
#include "Effects/AmpEffect.h"
#include "Effects/ChorusEffect.h"
#include "Effects/DelayEffect.h"
#include "Effects/DirectEffect.h"
#include "Effects/FlangerEffect.h"
#include "Effects/SD1Effect.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Engine/Processors/ModuleSlot.h"
#include "Engine/RenderHarness.h"
#include "Support/PluckedString.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane
{
using namespace corvane::test;

namespace
{
juce::AudioBuffer<float> pluckedNote (int sampleRate)
{
    PluckedString string;
    string.sampleRate = sampleRate;
    std::vector<float> note;
    string.addNote (note, 33.0, 0.5, 0, sampleRate / 2, sampleRate / 10);
    juce::AudioBuffer<float> b (1, (int) note.size());
    b.copyFrom (0, 0, note.data(), (int) note.size());
    return b;
}

/** Renders a plucked note through one slot of a fresh engine; returns the output. */
juce::AudioBuffer<float> renderInSlot (int slot, VSTHostProcessor::Ptr module)
{
    // Each call builds its own engine, so no module or player state carries over between renders.
    VorlanEngine::Ptr engine = new VorlanEngine (juce::File(), {});
    auto* player = engine->getPlayer (0);
    player->getSlot (slot).setProcessor (module, 0);
    // The master path hears the bass only through an amplifier slot.
    if (slot == masterEffectSlot)
        player->getSlot (ampSlot).setProcessor (new DirectEffect(), 0);
    player->setAmpGain (1.0f);
    player->setMasterGain (1.0f);
    // The note is rendered at 48 kHz in fixed 256-sample blocks.
    return render (*engine, pluckedNote (48000), {}, 48000, BlockPolicy::fixed (256)).audio;
}

double peakOf (const juce::AudioBuffer<float>& b)
{
    double peak = 0.0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const float v = b.getSample (ch, i);
            if (! std::isfinite (v))
                return INFINITY;
            peak = std::max (peak, (double) std::abs (v));
        }
    return peak;
}
} // namespace

TEST (EffectsInPlayer, AmplifiersRenderAPluckedNote)
{
    for (int kind : { 0, 1, 2 })
    {
        const double peak = peakOf (renderInSlot (ampSlot, new AmpEffect (kind)));
        EXPECT_GT (peak, 1e-3) << kind;
        EXPECT_LT (peak, 10.0) << kind;
    }
}

TEST (EffectsInPlayer, PedalsRenderAPluckedNote)
{
    for (int model : { 0, 1 })
    {
        const double peak = peakOf (renderInSlot (stompEffectSlot, new SD1Effect (model)));
        EXPECT_GT (peak, 1e-3) << model;
        EXPECT_LT (peak, 10.0) << model;
    }
}

TEST (EffectsInPlayer, ModulationEffectsRenderAPluckedNote)
{
    // Each is placed in the master effect slot, where renderInSlot also installs a DirectEffect
    // amplifier so the note reaches it.
    const VSTHostProcessor::Ptr modules[] = { new DirectEffect(), new ChorusEffect(), new DelayEffect(), new FlangerEffect() };
    for (const auto& module : modules)
    {
        const double peak = peakOf (renderInSlot (masterEffectSlot, module));
        EXPECT_GT (peak, 1e-3) << module->getName();
        EXPECT_LT (peak, 10.0) << module->getName();
    }
}
} // namespace corvane
