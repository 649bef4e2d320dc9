#pragma once

#include "Patches/PatchTree.h"

namespace corvane
{
/** A patch on disk (".vpatch"): the tree as UTF-8 XML, the declaration, an empty
    line, two-space indentation and CR LF on every line; one element per key with
    its "value" attribute, "midilearn" with its children, "<patch/>" for an empty
    tree.

    Values are written in texts of our own rather than the framework's: a double
    as the "%.20g" form without the locale ("0.15000000596046447754", "1", "20"),
    integers in decimal, texts unchanged (escaped by the XML writer).

    Reading goes through the guarded XML reader (at most 64 MiB, nesting at most
    32 levels) and takes every attribute as text; the root's name is not checked.
    Attribute names are taken literally (the framework's "base64:" convention
    would decode a hostile count unchecked).

    Any thread; nothing is shared.
*/
class PatchFile
{
public:
    static constexpr juce::int64 maxBytes = 64 * 1024 * 1024;
    static constexpr int maxDepth = 32;

    /** A tree read from XML text or a file, or an error text. */
    struct ReadResult
    {
        std::unique_ptr<juce::XmlElement> xml;
        juce::String error;

        explicit operator bool() const { return xml != nullptr; }
    };

    /** The file text of a tree. */
    static juce::String toText (const juce::ValueTree& tree);

    /** The tree as an XML element with our value texts. */
    static std::unique_ptr<juce::XmlElement> toXml (const juce::ValueTree& tree);

    /** The tree of an XML element: type = element name, attributes as text, children in order. */
    static juce::ValueTree fromXml (const juce::XmlElement& xml);

    /** Writes the file text atomically (temporary file, then rename). */
    static bool write (const juce::File& file, const juce::ValueTree& tree);

    /** Parses a patch text (a file's or a built-in one). */
    static ReadResult readText (const juce::String& text);
    static ReadResult readFile (const juce::File& file);

    /** The text form of one value. */
    static juce::String valueText (const juce::var& value);
};
} // namespace corvane
