#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace corvane
{
/** Reads XML that came from outside (settings, patches, screened plug-in files)
    without trusting it.

    The framework's parser recurses once per nesting level, so a small file of
    deeply nested elements overflows the stack; and it would read a compressed or
    binary file as text. Before the parser runs, the input is checked:
    - its size against a limit;
    - gzip data and text that is not UTF-8 are refused;
    - it must begin (after an optional byte-order mark and blanks) with "<";
    - a linear scan counts the element nesting (skipping comments, CDATA,
      processing instructions and quoted attribute values) against a limit.

    Any thread; nothing is shared.
*/
class GuardedXmlReader
{
public:
    struct Limits
    {
        juce::int64 maxBytes;
        int maxDepth;
    };

    /** An element, or (when element is null) the reason as a short text. */
    struct Result
    {
        std::unique_ptr<juce::XmlElement> element;
        juce::String error;

        explicit operator bool() const { return element != nullptr; }
    };

    static Result readFile (const juce::File& file, Limits limits);
    static Result readText (const juce::String& text, Limits limits);
    static Result readBytes (const void* data, size_t size, Limits limits);

    /** The deepest element nesting of the data, counted up to limit + 1 (the scan
        stops there). Unclosed constructs end the scan; the parser reports them. */
    static int measureNesting (const char* data, size_t size, int limit);
};
} // namespace corvane
