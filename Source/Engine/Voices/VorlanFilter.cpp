/*
 * Runs one node of a voice's filter graph over a block. process picks the handler by the block's
 * concrete kind; processWave first lets the upstream node render into the same block, then applies
 * this node's transform in place to at most two channels. setup only stores parameters: the filter
 * sections are redesigned from cutoff, q and the target gain at the start of every block. The
 * per-channel filter states live in the node, are cleared by construction and reset, and carry
 * over from block to block in between.
 */
#include "Engine/Voices/VorlanFilter.h"

#include "Engine/Voices/VorlanSpectrum.h"
#include "Engine/Voices/VorlanWave.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
VorlanFilter::VorlanFilter (VorlanFilterContext* owner)
    : context (owner)
{
    clearFilterStates();
}

VorlanFilter::~VorlanFilter() = default;

void VorlanFilter::clearFilterStates() noexcept
{
    for (auto& section : sections)
    {
        section = {};
        // Each section starts from default state and a low-pass design at 1000 Hz, q 0.1 and gain
        // 0, so it holds valid coefficients before the first block designs it.
        section.design (designRate, 1000.0, 0.1, 0.0, StateVariableFilter::lowPass);
    }

    for (auto& ladder : ladders)
    {
        ladder.clear();
        ladder.sampleRate = designRate;
    }

    for (auto& stage : saturators)
        stage.reset (designRate);
}

void VorlanFilter::reset() noexcept
{
    type = none;
    cutoff = 0.0f;
    q = 0.0f;
    targetGain = 0.0f;
    currentGain = 0.0f;
    upstream = nullptr;
    renderedSamples = 0;
    clearFilterStates();
}

void VorlanFilter::setup (int newType, VorlanFilter* newUpstream, float newCutoff, float newQ, float gain)
{
    upstream = newUpstream;
    type = newType;
    // A NaN stays NaN (and names no note in a sampler).
    cutoff = newCutoff > maximumCutoff ? maximumCutoff : newCutoff;
    q = newQ;

    // A dB gain becomes 10^(dB/20): -6 dB gives about 0.501 and 0 dB gives 1. At -100 dB and below
    // the factor is exactly 0.
    if (newType == gainDecibels)
        targetGain = gain > -100.0f ? std::pow (10.0f, gain * 0.05f) : 0.0f;
    else
        targetGain = gain;
}

bool VorlanFilter::processSpectrum (int position, int releasePosition, float pitch, float amplitude, VorlanSpectrum& spectrum)
{
    juce::ignoreUnused (position, releasePosition, pitch, amplitude, spectrum);
    // The base leaves the spectrum untouched, does not pull the upstream node and reports success.
    return true;
}

bool VorlanFilter::process (int position, int releasePosition, float pitch, float amplitude, VorlanAudio* audio)
{
    // The spectrum test runs first. A null block or one of any other kind matches neither cast and
    // yields false.
    if (auto* spectrum = dynamic_cast<VorlanSpectrum*> (audio))
        return processSpectrum (position, releasePosition, pitch, amplitude, *spectrum);

    if (auto* wave = dynamic_cast<VorlanWave*> (audio))
        return processWave (position, releasePosition, pitch, amplitude, wave->getBuffer());

    return false;
}

bool VorlanFilter::processWave (int position, int releasePosition, float pitch, float amplitude, juce::AudioBuffer<float>& block)
{
    // The upstream node renders into this same block, so this node transforms its output. On an
    // upstream failure this node neither processes nor counts samples.
    if (upstream != nullptr && ! upstream->processWave (position, releasePosition, pitch, amplitude, block))
        return false;

    if (type == none)
        return false;

    block.setNotClear();

    const int n = block.getNumSamples();
    // Channels beyond the second are left as they are. A block with no channels makes
    // forEachSample do nothing.
    const int channels = std::min (2, block.getNumChannels());
    const float g = targetGain;

    // Both channels in one pass: the filters are latency bound, and two
    // independent chains per sample let the processor overlap them.
    auto forEachSample = [&] (auto&& transform)
    {
        if (channels == 2)
        {
            auto* left = block.getWritePointer (0);
            auto* right = block.getWritePointer (1);

            for (int i = 0; i < n; ++i)
            {
                left[i] = transform (0, left[i]);
                right[i] = transform (1, right[i]);
            }
        }
        else if (channels == 1)
        {
            auto* samples = block.getWritePointer (0);

            for (int i = 0; i < n; ++i)
                samples[i] = transform (0, samples[i]);
        }
    };

    switch (type)
    {
        case lowPass: case bandPass: case highPass: case notch: case peak: case bell: case lowShelf: case highShelf:
            // Codes 1 to 8 are cast straight to the section kind. Both channels get the same
            // design but keep separate states, and the gain enters through the design.
            for (auto& section : sections)
                section.design (designRate, cutoff, q, g, (StateVariableFilter::Kind) type);

            forEachSample ([this] (int c, float x) { return (float) sections[(size_t) c].processSample (x); });
            // Filter types apply the gain inside the design, so the current gain jumps to the
            // target with no ramp.
            currentGain = g;
            break;

        case gainDecibels: case gainLinear:
            if (n > 0)
            {
                // A linear ramp per block. With current gain 0, target 1 and n = 4, the factors
                // are 0, 0.25, 0.5 and 0.75, so the target itself is first used at the next block.
                // Each channel restarts from currentGain.
                const float step = (g - currentGain) / (float) n;

                for (int c = 0; c < channels; ++c)
                {
                    auto* samples = block.getWritePointer (c);
                    float k = currentGain;

                    for (int i = 0; i < n; ++i, k += step)
                        samples[i] *= k;
                }
            }

            // With an empty block the gain jumps to the target without a ramp.
            currentGain = g;
            break;

        case ladder:
        {
            const double c = std::max (20.0f, std::min (16000.0f, cutoff));
            // Resonance is q / 11.5 kept within 0 to 0.9: q 5.75 gives 0.5, and q 20 is held at
            // 0.9. The cutoff is kept within 20 to 16000 Hz.
            const double r = std::max (0.0f, std::min (q / 11.5f, 0.9f));
            forEachSample ([this, c, r] (int channel, float x) { return (float) ladders[(size_t) channel].processSample (x, c, r); });
            break;
        }

        case hardClip:
            // Scales by the gain, then clamps to -1..1: with gain 2, a sample of 0.7 becomes 1.
            forEachSample ([g] (int, float x) { return std::max (-1.0f, std::min (x * g, 1.0f)); });
            break;

        case softClip:
            forEachSample ([g] (int, float x) { return std::tanh (x * g); });
            break;

        case saturator:
            forEachSample ([this, g] (int c, float x) { return (float) (saturators[(size_t) c].processSample (x * g * 30.0f) / 15.0); });
            break;

        default:
            // mixer, sampler, guitarSource and unknown codes fail here, leaving the block as the
            // upstream node rendered it.
            return false;
    }

    // Only blocks that finish successfully are counted.
    renderedSamples += n;
    return true;
}
} // namespace corvane
