#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane
{
/** The plug-in formats that screening uses, and the steps that screening and
    the in-process scans share: which format may open an entry's file, and the
    text of a description document.

    On Linux the framework hosts VST3 only; the VST format joins the list where
    the framework is built with it. A VST3 plug-in here is a bundle folder
    ("X.vst3/Contents/<arch>-linux/X.so"), so "may hold a VST3" asks only that
    the path ends in ".vst3" and exists, the framework's own rule on Linux.

    Any thread for the texts; loading types (findTypesForEntry) runs plug-in
    code and belongs on a message thread.
*/

/** Fresh format objects: "VST" (when the framework hosts it), then "VST3". */
juce::OwnedArray<juce::AudioPluginFormat> createScreeningFormats();

/** Whether a path may be a VST3 plug-in: extension ".vst3" and it exists. */
bool mayHoldVst3 (const juce::String& path);

/** The types in an entry's file, found by the format whose name and "_" begin
    the id (case-sensitive); the VST3 format only for a path that mayHoldVst3.
    An id that no format begins finds nothing. */
void findTypesForEntry (const juce::OwnedArray<juce::AudioPluginFormat>& formats, const juce::String& id,
                        const juce::String& file, juce::OwnedArray<juce::PluginDescription>& found);

/** The description as a document: the XML header, the element across lines,
    every line ended by CR LF. Empty when the description makes no element. */
juce::String makeDescriptionDocument (const juce::PluginDescription& description);

/** Writes the text as UTF-8 without a byte-order mark to a file that does not
    exist or is empty (appending). False when it could not be written whole. */
bool writeScreeningText (const juce::File& file, const juce::String& text);
} // namespace corvane
