#pragma once

#include "Engine/Processors/VSTHostProcessor.h"

namespace corvane
{
/** Base of the built-in audio effects: stereo in, stereo out, with the name and
    descriptive name given at construction. Each effect adds its programs,
    parameters, state and process. Threads as VSTHostProcessor.
*/
class Effect : public VSTHostProcessor
{
public:
    Effect (const juce::String& name, const juce::String& descriptiveName, int editorKind);

    juce::String getName() override { return name; }
    juce::String getDescriptiveName() override { return descriptiveName; }
    int getNumInputChannels() override { return 2; }
    int getNumOutputChannels() override { return 2; }

    /** Format "Built-in", category "Effects", unique id 4. */
    void fillInPluginDescription (juce::PluginDescription& description) override;

protected:
    const juce::String name;
    const juce::String descriptiveName;
};
} // namespace corvane
