/*
 * Checks GuardedXmlReader, which refuses input before full parsing when it is empty, compressed,
 * binary, not UTF-8, larger than a byte limit or nested deeper than a depth limit; otherwise it
 * hands the input to the XML parser. Each result converts to bool and carries a readable error,
 * and parser failures start with "XML error: ". Nesting is counted on tags only: comments, CDATA,
 * attribute values and self-closing tags add no depth.
 */
#include "Engine/Platform/GuardedXmlReader.h"

#include "Support/InputMangler.h"

#include <gtest/gtest.h>

#include <random>

namespace corvane
{
namespace
{
// At most 4096 bytes and 4 levels of nesting, as the error texts in the cases show.
constexpr GuardedXmlReader::Limits limits { 4096, 4 };

juce::String nested (int depth)
{
    // Gives depth levels of <a>, each one closed.
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}
} // namespace

TEST (GuardedXmlReader, AcceptsOrRefusesWithAReason)
{
    struct Case
    {
        const char* name;
        std::string data;
        const char* error; // nullptr: accepted
    };
    // Blanks count towards the byte limit: 5000 spaces plus <a/> exceed 4096 bytes, though the
    // element itself is tiny.
    const Case cases[] = {
        { "plain", "<PROPERTIES><VALUE name=\"a\" val=\"1\"/></PROPERTIES>", nullptr },
        { "declaration, BOM and blanks", "\xef\xbb\xbf  <?xml version=\"1.0\"?>\n<a/>", nullptr },
        { "at the depth limit", nested (4).toStdString(), nullptr },
        { "one level deeper", nested (5).toStdString(), "nested deeper than 4 levels" },
        { "tags inside comments, CDATA and values do not nest",
          "<a><!-- <b><c><d><e> --><![CDATA[<b><c><d><e>]]><b x=\"<c><d><e>\" y='>'/></a>", nullptr },
        { "self-closing siblings", "<a><b/><b/><b/><b/><b/><b/></a>", nullptr },
        { "empty", "", "empty" },
        { "blanks only", " \n\t ", "empty" },
        { "gzip", std::string ("\x1f\x8b\x08\x00rest", 8), "compressed data, not XML" },
        { "binary properties", std::string ("PROP\x02\x00\x00\x00", 8), "not UTF-8 text" },
        { "not XML", "name=value", "not XML" },
        { "bad UTF-8", "<a>\xff\xfe</a>", "not UTF-8 text" },
        { "too large", std::string (5000, ' ') + "<a/>", "larger than 4096 bytes" },
    };
    for (const auto& c : cases)
    {
        const auto result = GuardedXmlReader::readBytes (c.data.data(), c.data.size(), limits);
        if (c.error == nullptr)
            EXPECT_TRUE (result) << c.name << ": " << result.error;
        else
            EXPECT_EQ (result.error, c.error) << c.name;
    }

    // Passes every check but has mismatched tags, so the parser's own error comes back.
    const auto malformed = GuardedXmlReader::readText ("<a><b></a>", limits);
    EXPECT_FALSE (malformed);
    EXPECT_TRUE (malformed.error.startsWith ("XML error: ")) << malformed.error;
}

TEST (GuardedXmlReader, ANestingBombIsRefusedBeforeTheParserRecurses)
{
    const auto bomb = juce::String::repeatedString ("<a>", 100000);
    // 100000 unclosed tags against a 32-level limit yield the depth error, not a parser error.
    const auto result = GuardedXmlReader::readText (bomb, { 1 << 20, 32 });
    EXPECT_EQ (result.error, "nested deeper than 32 levels");
}

TEST (GuardedXmlReader, ReadsFilesAndRefusesFolders)
{
    juce::TemporaryFile file;
    ASSERT_TRUE (file.getFile().replaceWithText ("<patch><a value=\"1\"/></patch>"));
    const auto result = GuardedXmlReader::readFile (file.getFile(), limits);
    ASSERT_TRUE (result);
    EXPECT_TRUE (result.element->hasTagName ("patch"));

    // A folder and a missing path each get their own reason.
    EXPECT_EQ (GuardedXmlReader::readFile (file.getFile().getParentDirectory(), limits).error, "is a folder, not a file");
    EXPECT_EQ (GuardedXmlReader::readFile (file.getFile().getSiblingFile ("no such file"), limits).error, "file not found");
}

TEST (GuardedXmlReader, MangledInputNeverCrashes)
{
    const std::string original = "<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"audiosystem\">\n"
                                 "    <DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"x\"/>\n  </VALUE>\n"
                                 "  <VALUE name=\"patch\" val=\"Rhodes\"/>\n  <!-- c --><![CDATA[d]]>\n</PROPERTIES>\n";
    std::mt19937 random (11);
    for (int round = 0; round < 3000; ++round)
    {
        // Each round takes a seeded mangling of the sample, with "<x><y>" passed to the mangler.
        // The only requirement is an accepted result or a non-empty reason.
        const auto data = test::mangle (original, round, random, "<x><y>");
        const auto result = GuardedXmlReader::readBytes (data.data(), data.size(), { 1 << 16, 32 });
        EXPECT_TRUE (result || result.error.isNotEmpty());
    }
}
} // namespace corvane
