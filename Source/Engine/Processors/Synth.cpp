/*
 * Built-in instrument base: it takes no audio input and describes itself as a stereo instrument
 * with no inputs.
 */
#include "Engine/Processors/Synth.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane
{
Synth::Synth (const juce::String& n, const juce::String& descriptive, int kind)
    : VSTHostProcessor (kind), name (n), descriptiveName (descriptive)
{
}

int Synth::getAudioInputMode() { return noAudioInput; }

void Synth::fillInPluginDescription (juce::PluginDescription& d)
{
    fillInBuiltInDescription (d, getName(), descriptiveName, "Built-in", "Synths", 0, true, 0, 2);
    // Overrides the file time that fillInBuiltInDescription just set, so instruments carry their
    // own.
    d.lastFileModTime = juce::Time (2016, 1, 1, 1, 1, 0, 0, true); // 1 February 2016, 01:01:00 local
}
} // namespace corvane
