/*
 * Screens bytes from outside against a size limit, their encoding, a leading "<" and a nesting
 * depth before the framework's XmlDocument parses them. readFile and readText both end in
 * readBytes, which runs the cheap checks first and the nesting scan last, then parses.
 * measureNesting is one forward pass: it jumps over comments, CDATA, processing instructions and
 * document types, and counts opening and closing tags.
 */
#include "Engine/Platform/GuardedXmlReader.h"

#include <cstring>
#include <string_view>

namespace corvane
{
namespace
{
size_t findFrom (std::string_view text, size_t from, std::string_view what)
{
    const auto at = text.find (what, from);
    // Past the match, or at the text's end when there is none, so an unclosed construct ends the
    // scan loop.
    return at == std::string_view::npos ? text.size() : at + what.size();
}

/** The end of a tag that starts at from: after its ">", quoted values skipped. */
size_t endOfTag (std::string_view text, size_t from, bool& selfClosing)
{
    // Holds the quote that opened an attribute value. A ">" or the other quote inside that value
    // is ignored until the same quote closes it.
    char quote = 0;
    for (size_t i = from; i < text.size(); ++i)
    {
        const char c = text[i];
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
        {
            // For "<br/>" the character before ">" is "/". The i > from test keeps the check from
            // reading before the tag's name.
            selfClosing = i > from && text[i - 1] == '/';
            return i + 1;
        }
    }
    // With no ">" the tag counts as open, and the caller's loop then ends at the text's end.
    selfClosing = false;
    return text.size();
}
} // namespace

int GuardedXmlReader::measureNesting (const char* data, size_t size, int limit)
{
    const std::string_view text (data, size);
    int depth = 0, deepest = 0;
    size_t i = 0;
    while (i < text.size())
    {
        // Text between tags is skipped in one step.
        i = text.find ('<', i);
        if (i == std::string_view::npos)
            break;
        const auto rest = text.substr (i);
        if (rest.starts_with ("<!--"))
            i = findFrom (text, i + 4, "-->");
        else if (rest.starts_with ("<![CDATA["))
            i = findFrom (text, i + 9, "]]>");
        else if (rest.starts_with ("<?"))
            i = findFrom (text, i + 2, "?>");
        else if (rest.starts_with ("<!"))
        {
            // A document type, possibly with an internal subset in brackets.
            const auto bracket = text.find ('[', i);
            const auto close = text.find ('>', i);
            // In "<!DOCTYPE a [<!ENTITY x 'y'>]>" the "[" comes before the first ">", so the scan
            // jumps past "]" and then ">". Without this, the entity's ">" would end the
            // declaration early.
            i = (bracket != std::string_view::npos && bracket < close) ? findFrom (text, findFrom (text, bracket, "]"), ">")
                                                                          : findFrom (text, i, ">");
        }
        else if (rest.starts_with ("</"))
        {
            // Stray closing tags never push depth below 0, so they cannot cancel out later
            // openings.
            depth = std::max (0, depth - 1);
            i = findFrom (text, i, ">");
        }
        else
        {
            bool selfClosing = false;
            i = endOfTag (text, i + 1, selfClosing);
            if (! selfClosing)
            {
                // The scan returns as soon as the limit is exceeded, so a hostile file costs at
                // most limit + 1 levels of scanning.
                deepest = std::max (deepest, ++depth);
                if (deepest > limit)
                    return deepest;
            }
        }
    }
    return deepest;
}

GuardedXmlReader::Result GuardedXmlReader::readFile (const juce::File& file, Limits limits)
{
    if (file.isDirectory())
        return { nullptr, "is a folder, not a file" };
    if (! file.existsAsFile())
        return { nullptr, "file not found" };
    // Checked before loading, so an oversized file is never read into memory; readBytes checks the
    // size again.
    if (file.getSize() > limits.maxBytes)
        return { nullptr, "larger than " + juce::String (limits.maxBytes) + " bytes" };

    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return { nullptr, "cannot be read" };
    return readBytes (data.getData(), data.getSize(), limits);
}

GuardedXmlReader::Result GuardedXmlReader::readText (const juce::String& text, Limits limits)
{
    const auto utf8 = text.toRawUTF8();
    return readBytes (utf8, std::strlen (utf8), limits);
}

GuardedXmlReader::Result GuardedXmlReader::readBytes (const void* data, size_t size, Limits limits)
{
    // The size is checked before the empty and null tests.
    if ((juce::int64) size > limits.maxBytes)
        return { nullptr, "larger than " + juce::String (limits.maxBytes) + " bytes" };

    if (size == 0 || data == nullptr)
        return { nullptr, "empty" };
    auto bytes = static_cast<const char*> (data);
    // These are the gzip magic bytes.
    if (size >= 2 && (unsigned char) bytes[0] == 0x1f && (unsigned char) bytes[1] == 0x8b)
        return { nullptr, "compressed data, not XML" };
    // The byte-order mark is dropped, so every later check and the parser see only the text after
    // it.
    if (size >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
    {
        bytes += 3;
        size -= 3;
    }
    // Any zero byte is refused, even inside otherwise valid UTF-8.
    if (std::memchr (bytes, 0, size) != nullptr || ! juce::CharPointer_UTF8::isValidString (bytes, (int) size))
        return { nullptr, "not UTF-8 text" };

    // Leading blanks are skipped only for the "<" test; the parser still receives them.
    size_t first = 0;
    while (first < size && juce::CharacterFunctions::isWhitespace (bytes[first]))
        ++first;
    if (first == size)
        return { nullptr, "empty" };
    if (bytes[first] != '<')
        return { nullptr, "not XML" };
    if (measureNesting (bytes, size, limits.maxDepth) > limits.maxDepth)
        return { nullptr, "nested deeper than " + juce::String (limits.maxDepth) + " levels" };

    juce::XmlDocument document (juce::String::fromUTF8 (bytes, (int) size));
    auto element = document.getDocumentElement();
    if (element == nullptr)
        return { nullptr, "XML error: " + document.getLastParseError() };
    return { std::move (element), {} };
}
} // namespace corvane
