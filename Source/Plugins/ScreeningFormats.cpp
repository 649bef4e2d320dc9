/*
 * Creates the plug-in formats that screening uses and holds the steps shared by the scanner and
 * the list code. Those steps pick formats for an entry by its id prefix, turn a description into
 * XML text, and write screening text to a file.
 */
#include "Plugins/ScreeningFormats.h"

namespace corvane
{
juce::OwnedArray<juce::AudioPluginFormat> createScreeningFormats()
{
    juce::OwnedArray<juce::AudioPluginFormat> formats;
#if JUCE_PLUGINHOST_VST
    formats.add (new juce::VSTPluginFormat());
#endif
    formats.add (new juce::VST3PluginFormat());
    return formats;
}

bool mayHoldVst3 (const juce::String& path)
{
    const juce::File file (path);
    return file.hasFileExtension (".vst3") && file.exists();
}

void findTypesForEntry (const juce::OwnedArray<juce::AudioPluginFormat>& formats, const juce::String& id,
                        const juce::String& file, juce::OwnedArray<juce::PluginDescription>& found)
{
    for (auto* format : formats)
    {
        const auto name = format->getName();
        // The prefix includes "_", so "VST3_X" matches only the format "VST3": "VST_" does not
        // begin it.
        if (! id.startsWith (name + "_"))
            continue;
        if (name == "VST3" && ! mayHoldVst3 (file))
            continue;
        format->findAllTypesForFile (found, file);
    }
}

juce::String makeDescriptionDocument (const juce::PluginDescription& description)
{
    const auto element = description.createXml();
    // createXml may give null; the empty text then stands for no document.
    return element != nullptr ? element->toString() : juce::String();
}

bool writeScreeningText (const juce::File& file, const juce::String& text)
{
    // The stream appends to an existing file. The flush and status check make a failed or partial
    // write return false.
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    out.writeText (text, false, false, nullptr);
    out.flush();
    return out.getStatus().wasOk();
}
} // namespace corvane
