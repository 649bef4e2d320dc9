#include "Engine/Processors/Synth.h"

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
}
} // namespace corvane
