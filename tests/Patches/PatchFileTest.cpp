/*
 * Checks PatchFile's reading and writing of patch text: the exact bytes written for a tree, round
 * trips of the built-in patches with their key order, unknown content kept, inputs refused with an
 * error, and writing to a file. ModuleStateText's count-prefixed encoding is tested on its own. A
 * seeded loop feeds damaged built-in texts to readText and requires either a tree or a non-empty
 * error, with every decoded state bounded by its text length.
 */
#include "Patches/ModuleStateText.h"
#include "Patches/PatchFile.h"

#include "BuiltInPatchTexts.h"
#include "Support/InputMangler.h"

#include <gtest/gtest.h>

#include <random>

namespace corvane
{
namespace
{
juce::ValueTree read (const juce::String& text)
{
    const auto result = PatchFile::readText (text);
    // A failed read is recorded with its error text, and the caller still gets an invalid tree so
    // the test can go on.
    EXPECT_TRUE (result) << result.error;
    return result ? PatchFile::fromXml (*result.xml) : juce::ValueTree();
}

juce::StringArray keysOf (const juce::ValueTree& tree)
{
    juce::StringArray keys;
    // Child type names in tree order, used to compare the key order of two trees.
    for (const auto& child : tree)
        keys.add (child.getType().toString());
    return keys;
}
} // namespace

TEST (PatchFile, WritesTheExactFileText)
{
    // An empty tree from createPatchTree is written as a self-closed patch element after the
    // declaration and a blank line, each line ending in CRLF.
    EXPECT_EQ (PatchFile::toText (createPatchTree().getValueTree()),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<patch/>\r\n");

    PatchTree tree;
    tree.setFloat ("noise-gate", 0.15f);
    tree.setInt ("polyphony", 6);
    tree.setInt64 ("tuning-bass", 33825);
    tree.setString ("instrument-64", "MDA E-Piano");
    tree.setString ("description", "two\nlines \"quoted\"");
    tree.setFloat ("master-gain", 1.0);
    tree.setFloat ("master-sync", 20.0);
    tree.setFloat ("master-mix", 0.5);
    auto valueTree = tree.getValueTree();
    // The nested child is made by two getOrCreateChildTree calls; the writer indents it by four
    // spaces.
    getOrCreateChildTree (getOrCreateChildTree (valueTree, "midilearn"), "instrument-gain-cc").setProperty ("value", 22, nullptr);

    // The float 0.15f is written through its double value with 20 significant digits, while whole
    // doubles such as 1.0 and 20.0 lose their fraction; the newline becomes &#10; and each quote
    // &quot;.
    EXPECT_EQ (PatchFile::toText (tree.getValueTree()),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<patch>\r\n"
               "  <noise-gate value=\"0.15000000596046447754\"/>\r\n"
               "  <polyphony value=\"6\"/>\r\n"
               "  <tuning-bass value=\"33825\"/>\r\n"
               "  <instrument-64 value=\"MDA E-Piano\"/>\r\n"
               "  <description value=\"two&#10;lines &quot;quoted&quot;\"/>\r\n"
               "  <master-gain value=\"1\"/>\r\n"
               "  <master-sync value=\"20\"/>\r\n"
               "  <master-mix value=\"0.5\"/>\r\n"
               "  <midilearn>\r\n"
               "    <instrument-gain-cc value=\"22\"/>\r\n"
               "  </midilearn>\r\n"
               "</patch>\r\n");

    // Read back: 0.15f survives as a single-precision number, the text as it was.
    const PatchTree back (read (PatchFile::toText (tree.getValueTree())));
    // Cast back to float, the long decimal reads as exactly 0.15f.
    EXPECT_EQ ((float) back.getFloat ("noise-gate", 0), 0.15f);
    EXPECT_EQ (back.getString ("description"), "two\nlines \"quoted\"");
    EXPECT_EQ (back.getInt64 ("tuning-bass", 0), 33825);
}

TEST (PatchFile, BuiltInTextsRoundTripWithTheirKeysInOrder)
{
    // Each built-in text is already in the writer's form, so reading and writing it again must
    // give the same string.
    for (const auto& text : { test::testPianoText(), test::rhodesText() })
    {
        const auto tree = read (text);
        const auto written = PatchFile::toText (tree);
        EXPECT_EQ (written, text);
        const auto again = read (written);
        // Keys read from written text keep the order of the first read.
        EXPECT_EQ (keysOf (again), keysOf (tree));
        EXPECT_EQ (PatchFile::toText (again), written);
    }

    // A key set for the first time is appended; a changed key keeps its place.
    PatchTree rhodes (read (test::rhodesText()));
    rhodes.setFloat ("velocity-tone", 0.5);
    rhodes.setInt ("legato", 100);
    const auto keys = keysOf (rhodes.getValueTree());
    // velocity-tone was already at index 3 and stays there after getting a new value.
    EXPECT_EQ (keys.indexOf ("velocity-tone"), 3);
    EXPECT_EQ (keys[keys.size() - 1], "legato");
    // Its written line still comes directly before the key that followed it.
    EXPECT_TRUE (PatchFile::toText (rhodes.getValueTree()).contains ("  <velocity-tone value=\"0.5\"/>\r\n  <tool"));
}

TEST (PatchFile, UnknownContentSurvives)
{
    // A root named preset, an extra attribute, a nested unknown element, and a prefixed element
    // name and attribute.
    const juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<preset version=\"3\">\r\n"
                             "  <noise-gate value=\"0.2\" extra=\"kept\"/>\r\n"
                             "  <future>\r\n    <deep value=\"1\"/>\r\n  </future>\r\n"
                             "  <base64:trap value=\"x\" base64:count=\"-1.AAAA\"/>\r\n"
                             "</preset>\r\n");
    const auto tree = read (text);
    EXPECT_EQ (tree.getType().toString(), "preset");
    // All of it comes back byte for byte.
    EXPECT_EQ (PatchFile::toText (tree), text);
    // PatchTree finds a key under a root that is not named patch.
    EXPECT_EQ (PatchTree (tree).getFloat ("noise-gate", 0), 0.2);
}

TEST (PatchFile, RefusesWhatItCannotReadSafely)
{
    // 100000 nested opening tags are refused on depth alone, with the limit of 32 levels in the
    // message.
    EXPECT_EQ (PatchFile::readText (juce::String::repeatedString ("<a>", 100000)).error, "nested deeper than 32 levels");
    // An element left unclosed fails to parse.
    EXPECT_FALSE (PatchFile::readText ("<patch><a value=\"1\"></patch>"));
    EXPECT_EQ (PatchFile::readText ("").error, "empty");
    EXPECT_EQ (PatchFile::readFile (juce::File ("/nonexistent/x.vpatch")).error, "file not found");
    EXPECT_TRUE (PatchFile::readText ("<patch/>"));
}

TEST (PatchFile, WritesAtomicallyAndReadsTheFileBack)
{
    juce::TemporaryFile temporary ("vpatch");
    PatchTree tree;
    tree.setInt ("polyphony", 3);
    ASSERT_TRUE (PatchFile::write (temporary.getFile(), tree.getValueTree()));
    const auto result = PatchFile::readFile (temporary.getFile());
    ASSERT_TRUE (result);
    EXPECT_EQ (PatchTree (PatchFile::fromXml (*result.xml)).getInt ("polyphony", 0), 3);
}

TEST (ModuleStateText, DecodesOnlyWhatTheCharactersCarry)
{
    // The decimal before the dot is the byte count: this text decodes to 8 bytes and encodes back
    // to the same characters.
    const auto eight = ModuleStateText::decode ("8.Jb8n7....7C");
    ASSERT_TRUE (eight.has_value());
    EXPECT_EQ (eight->getSize(), 8u);
    EXPECT_EQ (ModuleStateText::encode (*eight), "8.Jb8n7....7C");

    const auto empty = ModuleStateText::decode ("");
    ASSERT_TRUE (empty.has_value());
    EXPECT_TRUE (empty->isEmpty());
    EXPECT_EQ (ModuleStateText::encode ({}), "");

    // Refused: a sign, a space or no digits before the dot, no dot at all, counts too large, and
    // counts beyond what the following characters can carry.
    for (auto refused : { "-1.AAAA", "99999999999.A", "12", ".", "5.A", "x.AB", "1500000000.A", " 1.A", "+1.AB" })
        EXPECT_FALSE (ModuleStateText::decode (refused).has_value()) << refused;

    // The length is given explicitly so the embedded zero byte is kept; bytes with the high bit
    // set must round trip too.
    const juce::MemoryBlock bytes ("\x01\x02\xff\x00\x7f", 5);
    EXPECT_EQ (ModuleStateText::decode (ModuleStateText::encode (bytes)), bytes);
}

TEST (PatchFile, MangledBuiltInTextsGiveATreeOrAnError)
{
    // The fixed seed 17 makes the 2000 rounds identical on every run.
    std::mt19937 random (17);
    const std::string sources[] = { test::testPianoText().toStdString(), test::rhodesText().toStdString() };
    for (int round = 0; round < 2000; ++round)
    {
        // Rounds alternate between the two sources, and round % 5 picks how the text is damaged.
        auto data = sources[round % 2];
        switch (round % 5)
        {
            case 3:
            {
                // A hostile state count in place of a real one.
                const auto at = data.find ("state-64 value=\"");
                const char* counts[] = { "-1.AAAA", "99999999999.A", "4294967295.", "2147483648.AB", "7.\xff\xfe" };
                if (at != std::string::npos)
                    data.replace (at + 16, 2, counts[random() % 5]);
                break;
            }
            // A fixed six-byte run is inserted at a random offset before the UTF-8 conversion.
            case 4: data.insert (random() % data.size(), "\xc3\x28\xf0\x28\x8c\x28"); break;
            // Rounds with remainder 0 to 2 go through test::mangle with the round, the generator
            // and a run of 40 '<' followed by "a>".
            default: data = test::mangle (data, round, random, std::string (40, '<') + "a>"); break;
        }
        const auto result = PatchFile::readText (juce::String::fromUTF8 (data.data(), (int) data.size()));
        if (! result)
        {
            EXPECT_TRUE (result.error.isNotEmpty());
            continue;
        }
        const auto tree = PatchFile::fromXml (*result.xml);
        for (const auto& child : tree)
        {
            const auto value = child.getProperty ("value").toString();
            if (const auto state = ModuleStateText::decode (value))
            {
                // The bound allows 6 bits per character of the whole value, rounded up to bytes;
                // for example, a 13-character value may decode to at most (78 + 7) / 8 = 10 bytes.
                EXPECT_LE ((juce::int64) state->getSize(), (6 * (juce::int64) value.length() + 7) / 8);
            }
        }
    }
}
} // namespace corvane
