#pragma once

#include "Engine/Processors/VSTHostProcessor.h"

namespace corvane
{
/** The name under which a module is shown in the rack, the browser and patch
    texts: the description's name with its format in parentheses (" (VST)",
    " (VST3)", " (AU)", " (SFZ)"), or, for a built-in module whose identifier is
    made only of digits and underscores, that identifier; other modules show
    their name alone. */
juce::String formatPluginDisplayName (const juce::PluginDescription& description);

/** formatPluginDisplayName of the module's own description (a hosted plug-in
    describes the plug-in it hosts). Message thread. */
juce::String getDisplayName (VSTHostProcessor& processor);

/** Selects the first program whose name equals name exactly (case-sensitive),
    or program 0 when none does. Nothing for a null processor or one without
    program names. Message thread. */
void selectProgramByName (VSTHostProcessor* processor, const juce::String& name);
} // namespace corvane
