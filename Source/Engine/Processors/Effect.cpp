/*
 * Gives built-in stereo effects their fixed name and descriptive name, and describes them as
 * format "Built-in", category "Effects", with two channels each way.
 */
#include "Engine/Processors/Effect.h"

namespace corvane
{
Effect::Effect (const juce::String& n, const juce::String& descriptive, int kind)
    : VSTHostProcessor (kind), name (n), descriptiveName (descriptive)
{
}

void Effect::fillInPluginDescription (juce::PluginDescription& d)
{
    fillInBuiltInDescription (d, getName(), descriptiveName, "Built-in", "Effects", 4, false, 2, 2);
}
} // namespace corvane
