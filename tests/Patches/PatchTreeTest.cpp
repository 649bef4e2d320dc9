/*
 * Checks PatchTree's typed getters and setters on a tree of key children that each hold their
 * value in a "value" property. It covers how stored text is read as a number, defaults for missing
 * keys, the place of a key when it is written again, and per-build module keys together with the
 * child-tree helpers.
 */
#include "Patches/PatchTree.h"

#include <gtest/gtest.h>

namespace corvane
{
TEST (PatchTree, ReadsStoredTextsAsTheirLeadingNumber)
{
    struct Case
    {
        const char* text;
        double asDouble;
        juce::int64 asInteger;
    };
    // By these cases, leading spaces and a plus sign are accepted, integer reading stops at the
    // first non-digit, and non-finite or overflowing results read as 0; for example, " 1.5e1"
    // gives 15.0 as a double but 1 as an integer.
    const Case cases[] = {
        { "0.75", 0.75, 0 },         { "2", 2.0, 2 },           { "abc", 0.0, 0 },
        { " 1.5e1", 15.0, 1 },       { "nan", 0.0, 0 },         { "inf", 0.0, 0 },
        { "-inf", 0.0, 0 },          { "1e999", 0.0, 1 },       { "-3.5x", -3.5, -3 },
        { "0x10", 0.0, 0 },          { "", 0.0, 0 },            { "+7", 7.0, 7 },
        { "99999999999999999999", 1e20, 0 }, { ".5", 0.5, 0 },  { "33825", 33825.0, 33825 },
    };
    for (const auto& c : cases)
    {
        PatchTree tree;
        // The value is stored as a string, so the numeric getters have to parse it.
        tree.getValueTree().appendChild (juce::ValueTree ("key").setProperty ("value", juce::String (c.text), nullptr), nullptr);
        EXPECT_DOUBLE_EQ (tree.getFloat ("key", -1.0), c.asDouble) << c.text;
        EXPECT_EQ (tree.getInt64 ("key", -1), c.asInteger) << c.text;
        EXPECT_EQ (tree.getInt ("key", -1), (int) c.asInteger) << c.text;
    }
}

TEST (PatchTree, KeepsKindsUntilWrittenAndGivesDefaultsForMissingKeys)
{
    auto tree = createPatchTree();
    EXPECT_EQ (tree.getValueTree().getType().toString(), "patch");
    // Missing keys return the caller's default, and a missing string reads as empty.
    EXPECT_EQ (tree.getFloat ("noise-gate", 0.4), 0.4);
    EXPECT_EQ (tree.getInt ("polyphony", 6), 6);
    EXPECT_EQ (tree.getString ("description"), "");

    tree.setFloat ("noise-gate", 0.15f);
    tree.setInt ("polyphony", 6);
    tree.setInt64 ("tuning-bass", 33825);
    tree.setFloat ("velocity-curve", -1.5);
    EXPECT_EQ ((float) tree.getFloat ("noise-gate", 0), 0.15f);
    EXPECT_EQ (tree.getInt ("velocity-curve", 0), -1); // a double asked as an integer is truncated
    // An integer asked for as a string gives its decimal text.
    EXPECT_EQ (tree.getString ("polyphony"), "6");
    EXPECT_EQ (tree.getInt64 ("tuning-bass", 0), 33825);

    // A key child without "value" reads as missing.
    tree.getValueTree().appendChild (juce::ValueTree ("empty"), nullptr);
    EXPECT_EQ (tree.getInt ("empty", 9), 9);

    // A key set again keeps its place; a new key goes to the end.
    tree.setFloat ("noise-gate", 0.3);
    tree.setString ("description", "x");
    EXPECT_EQ (tree.getValueTree().getChild (0).getType().toString(), "noise-gate");
    EXPECT_EQ (tree.getValueTree().getChild (tree.getValueTree().getNumChildren() - 1).getType().toString(), "description");
}

TEST (PatchTree, ModuleValuesPerBuild)
{
    PatchTree tree;
    tree.setString ("instrument-32", "MDA Piano");
    tree.setString ("instrument", "Old");
    // Neither the plain key nor the 32 key is what getStringForBuild reads, so it finds nothing.
    EXPECT_EQ (tree.getStringForBuild ("instrument"), "");

    // With false, only the key that getStringForBuild reads is set, and the 32 key keeps its old
    // value.
    setPatchModuleValue (tree, "instrument", "Keys (VST3)", false);
    EXPECT_EQ (tree.getStringForBuild ("instrument"), "Keys (VST3)");
    EXPECT_EQ (tree.getString ("instrument-32"), "MDA Piano");

    // With true, the 32 and 64 keys both get the value.
    setPatchModuleValue (tree, "instrument", "MDA E-Piano", true);
    EXPECT_EQ (tree.getString ("instrument-32"), "MDA E-Piano");
    EXPECT_EQ (tree.getString ("instrument-64"), "MDA E-Piano");

    auto valueTree = tree.getValueTree();
    // getChildTree gives an invalid tree for a missing child; getOrCreateChildTree makes it once
    // and returns that same child on later calls.
    EXPECT_FALSE (getChildTree (valueTree, "midilearn").isValid());
    auto learn = getOrCreateChildTree (valueTree, "midilearn");
    EXPECT_EQ (getChildTree (valueTree, "midilearn"), learn);
    EXPECT_EQ (getOrCreateChildTree (valueTree, "midilearn"), learn);
}
} // namespace corvane
