/*
 * Tests ScriptedEditorStream, a byte stream of editor records. parseLayout returns the records it
 * knows, skips unknown bytes and stops at a cut-off record. The add methods append records only
 * while they fit within a fixed capacity and set an overflow flag otherwise. parsePaint reads the
 * same bytes but keeps a different set of records. streamOf builds a stream from plain ints for
 * the case tables.
 */
#include "Engine/Processors/ScriptedEditorStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane::test
{
namespace
{
ScriptedEditorStream streamOf (std::vector<int> bytes)
{
    ScriptedEditorStream s;
    // Each int is narrowed to a byte, so -2 & 0xff, which is 254, is stored as it is.
    std::vector<std::uint8_t> raw (bytes.begin(), bytes.end());
    EXPECT_TRUE (s.appendBytes (raw.data(), (int) raw.size()));
    return s;
}

std::vector<int> opcodesOf (const std::vector<ScriptedEditorStream::Record>& records)
{
    std::vector<int> ops;
    for (const auto& r : records)
        ops.push_back (r.opcode);
    return ops;
}
} // namespace

TEST (ScriptedEditorStream, ParsesLayoutRecordsAndSkipsWhatItDoesNotKnow)
{
    struct Case
    {
        std::vector<int> bytes;
        std::vector<int> opcodes;
    };
    // Only opcodes are compared. A record whose declared length runs past the end yields nothing,
    // and the parse ends there.
    const Case cases[] = {
        { {}, {} },
        { { 1, 2, 3, 99, 200 }, {} },                                          // unknown bytes only
        { { 21, 0, 1, 2, 3, 2 }, { 21 } },                                     // a label of length 0 is six bytes
        { { 24, 5, 100, 1, 2, 2, 11, 22, 3, 7, 3, 7, 7 }, { 24, 22 } },        // a slider is seven bytes
        { { 23, 99, 0, 0, 4, 4, 25, 1, 0, 0, 10, 10 }, { 23, 25 } },           // meter and panel are six
        { { 22, 3, 7, 3, 7, 7, 22, 1, 2 }, { 22 } },                           // a cut-off record ends the parse
        { { 21, 200, 1, 2, 3, 4, 22, 3, 7, 3, 7, 7 }, {} },                    // a label length of 200
        { { 7, 22, 3, 7, 3, 7, 7, 8 }, { 22 } },
    };
    for (const auto& c : cases)
    {
        const auto stream = streamOf (c.bytes);
        EXPECT_EQ (opcodesOf (stream.parseLayout()), c.opcodes) << ::testing::PrintToString (c.bytes);
    }

    // The byte 254, read as a signed byte, gives the record's x of -2.
    const auto records = streamOf ({ 21, 3, 'a', 'b', 'c', -2 & 0xff, 4, 10, 2, 24, 5, 100, 32, 6, 2, 11 }).parseLayout();
    ASSERT_EQ (records.size(), 2u);
    EXPECT_EQ (records[0].text, "abc");
    EXPECT_EQ (records[0].x, -2); // signed bytes: a widget may sit partly outside its panel
    EXPECT_EQ (records[1].index, 5);
    EXPECT_EQ (records[1].displayIndex, 100);
    EXPECT_EQ (records[1].h, 11);
}

TEST (ScriptedEditorStream, AppendsRecordsWithinItsCapacityAndPlacesThemInPixels)
{
    ScriptedEditorStream s;
    EXPECT_TRUE (s.addKnob (7, 7, 3));
    EXPECT_TRUE (s.addSlider (5, 100, 32, 6, 11));
    EXPECT_TRUE (s.addLabel ("root", 32, 17, 10));
    EXPECT_EQ (s.getLength(), 6 + 7 + 10);
    const auto records = s.parseLayout();
    ASSERT_EQ (records.size(), 3u);
    EXPECT_EQ (records[0].boundsForRowHeight (25), (ScriptedEditorStream::Record::Pixels { 84, 36, 84, 84 }));
    EXPECT_EQ (records[2].h, 2);

    // A 128-character label is refused.
    EXPECT_FALSE (s.addLabel (juce::String::repeatedString ("x", 128), 0, 0, 1));
    while (s.addKnob (1, 2, 3)) {}
    EXPECT_TRUE (s.hasOverflowed());
    EXPECT_LE (s.getLength(), ScriptedEditorStream::capacity);
    // Knobs are six bytes each, so a length of 23 + 6k leaves 23 % 6, which is 5. Any partial
    // write of the refused knob would change that remainder.
    EXPECT_EQ (s.getLength() % 6, (6 + 7 + 10) % 6); // the record that did not fit wrote nothing

    // The trailing bytes that parseLayout reads as an opcode-22 record produce nothing in the
    // paint parse.
    const auto paint = streamOf ({ 11, 0, 0, 50, 50, 13, 0, 0, 100, 100, 12, 22, 3, 7, 3, 7, 7 }).parsePaint();
    EXPECT_EQ (opcodesOf (paint), (std::vector<int> { 11, 13 }));
}
} // namespace corvane::test
