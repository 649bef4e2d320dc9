/*
 * Screens module state texts before the framework decodes them, and produces the same text form
 * for a block.
 */
#include "Patches/ModuleStateText.h"

namespace corvane
{
juce::int64 ModuleStateText::checkedByteCount (const juce::String& text)
{
    const auto dot = text.indexOfChar ('.');
    // A text with no dot (-1), with nothing before the dot, or with more than 12 count digits is
    // rejected.
    if (dot <= 0 || dot > 12)
        return -1;
    const auto count = text.substring (0, dot);
    if (! count.containsOnly ("0123456789"))
        return -1;
    const auto characters = (juce::int64) text.length() - dot - 1;
    // Each character carries 6 bits, rounded up to whole bytes. For example, 4 characters carry
    // (24 + 7) / 8 = 3 bytes, so "3.AAAA" passes and "4.AAAA" fails.
    const auto carried = (6 * characters + 7) / 8;
    const auto declared = count.getLargeIntValue();
    return declared <= carried ? declared : -1;
}

std::optional<juce::MemoryBlock> ModuleStateText::decode (const juce::String& text)
{
    if (text.isEmpty())
        return juce::MemoryBlock();
    if (checkedByteCount (text) < 0)
        return std::nullopt;
    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (text))
        return std::nullopt;
    return block;
}

juce::String ModuleStateText::encode (const juce::MemoryBlock& state)
{
    return state.isEmpty() ? juce::String() : state.toBase64Encoding();
}
} // namespace corvane
