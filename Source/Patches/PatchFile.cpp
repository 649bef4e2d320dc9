/*
 * Converts between value trees and patch XML text. toXml turns each property into an attribute
 * through valueText and recurses into children. toText formats that XML, and write hands the text
 * to AtomicFileWriter. readText and readFile parse through GuardedXmlReader with this class's size
 * and depth limits. fromXml rebuilds a tree from an element, and every attribute becomes a text
 * property.
 */
#include "Patches/PatchFile.h"

#include "Engine/Platform/AtomicFileWriter.h"
#include "Engine/Platform/GuardedXmlReader.h"

#include <charconv>

namespace corvane
{
juce::String PatchFile::valueText (const juce::var& value)
{
    if (value.isDouble())
    {
        char buffer[64];
        // 64 characters hold 20 significant digits plus the sign, the point and an exponent.
        // to_chars writes no terminating zero, so the length comes from result.ptr.
        const auto result = std::to_chars (std::begin (buffer), std::end (buffer), (double) value,
                                           std::chars_format::general, 20);
        return juce::String (buffer, (size_t) (result.ptr - buffer));
    }
    if (value.isInt() || value.isInt64() || value.isBool())
        return juce::String ((juce::int64) value);
    return value.toString();
}

std::unique_ptr<juce::XmlElement> PatchFile::toXml (const juce::ValueTree& tree)
{
    auto xml = std::make_unique<juce::XmlElement> (tree.getType());
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        xml->setAttribute (name, valueText (tree.getProperty (name)));
    }
    for (const auto& child : tree)
        xml->addChildElement (toXml (child).release());
    return xml;
}

juce::ValueTree PatchFile::fromXml (const juce::XmlElement& xml)
{
    juce::ValueTree tree (xml.getTagName());
    for (int i = 0; i < xml.getNumAttributes(); ++i)
        tree.setProperty (xml.getAttributeName (i), xml.getAttributeValue (i), nullptr);
    for (const auto* child : xml.getChildIterator())
        if (! child->isTextElement())
            tree.appendChild (fromXml (*child), nullptr);
    return tree;
}

juce::String PatchFile::toText (const juce::ValueTree& tree)
{
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    return toXml (tree)->toString (format);
}

bool PatchFile::write (const juce::File& file, const juce::ValueTree& tree)
{
    return AtomicFileWriter::writeText (file, toText (tree));
}

PatchFile::ReadResult PatchFile::readText (const juce::String& text)
{
    auto result = GuardedXmlReader::readText (text, { maxBytes, maxDepth });
    return { std::move (result.element), result.error };
}

PatchFile::ReadResult PatchFile::readFile (const juce::File& file)
{
    auto result = GuardedXmlReader::readFile (file, { maxBytes, maxDepth });
    return { std::move (result.element), result.error };
}
} // namespace corvane
