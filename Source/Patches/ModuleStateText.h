#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace corvane
{
/** A module's state in a patch: the framework's memory-block text, the byte
    count in decimal, ".", then the bytes as 6-bit groups of the alphabet
    ".ABC...xyz0123456789+". The empty text is an empty state.

    The framework's reader trusts the count before the "." and allocates it
    first ("-1.AAAA" throws, "1500000000.A" takes 1.5 GB for one character), so
    the text is checked before: the count must be plain decimal digits and no
    larger than the characters after the "." can carry (ceil(6 n / 8)). Text
    that fails is no state; nothing is allocated for it.

    Any thread.
*/
class ModuleStateText
{
public:
    /** The bytes of a state text, or nothing when the text is invalid. */
    static std::optional<juce::MemoryBlock> decode (const juce::String& text);

    /** The text of a state block ("" for an empty one). */
    static juce::String encode (const juce::MemoryBlock& state);

    /** The byte count a text declares when it is valid, else -1. */
    static juce::int64 checkedByteCount (const juce::String& text);
};
} // namespace corvane
