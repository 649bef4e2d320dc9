/*
 * Do-nothing defaults for the second layer; the -1 returns from both per-block entries and the
 * zero output gain mark a class as neither the engine nor the player.
 */
#include "Engine/Processors/Processor2.h"

#include <juce_graphics/juce_graphics.h>

namespace corvane
{
void Processor2::prepareToPlay (int, int) {}

void Processor2::releaseResources() {}

int Processor2::processTop (const juce::AudioBuffer<float>&, juce::AudioBuffer<float>&,
                            const juce::MidiBuffer&, juce::MidiBuffer*)
{
    return -1;
}

int Processor2::processLane (const juce::AudioBuffer<float>&, juce::AudioBuffer<float>&,
                             const juce::MidiBuffer&, juce::MidiBuffer*, int, int)
{
    return -1;
}

float Processor2::getOutputGain() { return 0.0f; }

juce::Image Processor2::getPreviewImage() { return {}; }
} // namespace corvane
