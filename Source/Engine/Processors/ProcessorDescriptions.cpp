/*
 * Builds rack display names from plug-in descriptions and picks a module's program by name, both
 * working from the module's own description and program list.
 */
#include "Engine/Processors/ProcessorDescriptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane
{
juce::String formatPluginDisplayName (const juce::PluginDescription& d)
{
    const auto& format = d.pluginFormatName;
    if (format == "VST")
        return d.name + " (VST)";
    if (format == "VST3")
        return d.name + " (VST3)";
    if (format == "AudioUnit")
        return d.name + " (AU)";
    if (format == "SFZ")
        return d.name + " (SFZ)";
    // Example: a built-in named "Gain" with identifier "12_3" shows as "Gain (12_3)"; an empty
    // identifier or one with other characters falls through to the bare name.
    if (format == "Built-in" && d.fileOrIdentifier.isNotEmpty()
        && d.fileOrIdentifier.containsOnly ("0123456789_"))
        return d.name + " (" + d.fileOrIdentifier + ")";
    return d.name;
}

juce::String getDisplayName (VSTHostProcessor& processor)
{
    juce::PluginDescription description;
    processor.fillInPluginDescription (description);
    return formatPluginDisplayName (description);
}

void selectProgramByName (VSTHostProcessor* processor, const juce::String& name)
{
    if (processor == nullptr)
        return;

    juce::StringArray names;
    processor->getProgramNames (names);
    if (names.isEmpty())
        return;

    // StringArray::indexOf compares exactly (case-sensitive) unless asked otherwise.
    const int index = names.indexOf (name, false);
    // A name not in the list selects program 0 instead of keeping the current program.
    processor->setCurrentProgram (index >= 0 ? index : 0);
}
} // namespace corvane
