#pragma once

#include "Patches/BuiltInPatches.h"
#include "Patches/PatchFile.h"

namespace corvane::test
{
/** A built-in patch as the patch writer writes it. */
inline juce::String writtenBuiltInPatch (const juce::String& name)
{
    const auto parsed = PatchFile::readText (BuiltInPatches::findText (name).value_or (juce::String()));
    return parsed ? PatchFile::toText (PatchFile::fromXml (*parsed.xml)) : juce::String();
}

inline juce::String testPianoText() { return writtenBuiltInPatch ("Test Piano"); }
inline juce::String rhodesText() { return writtenBuiltInPatch ("Rhodes"); }
} // namespace corvane::test
