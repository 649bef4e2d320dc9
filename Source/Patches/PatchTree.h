#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace corvane
{
/** The current patch: a value tree of type "patch" with one child per key, each
    holding one property "value" (text, 32-bit or 64-bit integer, or double), and
    a "midilearn" child whose children are the learned controllers.

    Children keep the order in which their keys were first set (a tree read from
    a file keeps the file's order; a new key is appended). Keys are never removed;
    unknown elements and attributes stay and are written back.

    Reading converts the stored value to the kind asked for: a value read from a
    file is text, and its number is its leading decimal number ("0.75" as an
    integer is 0, " 1.5e1" is 15 as a double); text that is no number, "nan",
    "inf" and an overflowing number read 0. A value set by the program keeps its
    kind until the tree is written and read again.

    Message thread (it is a plain value tree).
*/
class PatchTree
{
public:
    /** An empty tree of type "patch". */
    PatchTree();
    /** A tree read from a file (any root type). */
    explicit PatchTree (juce::ValueTree tree);

    juce::ValueTree& getValueTree() noexcept { return tree; }
    const juce::ValueTree& getValueTree() const noexcept { return tree; }

    void setFloat (const juce::String& key, double value);
    void setInt (const juce::String& key, int value);
    void setInt64 (const juce::String& key, juce::int64 value);
    void setString (const juce::String& key, const juce::String& value);

    double getFloat (const juce::String& key, double defaultValue) const;
    int getInt (const juce::String& key, int defaultValue) const;
    juce::int64 getInt64 (const juce::String& key, juce::int64 defaultValue) const;
    /** The empty text when the key is missing. */
    juce::String getString (const juce::String& key) const;
    /** getString of the key followed by "-64", the variant of this build. */
    juce::String getStringForBuild (const juce::String& key) const;

    /** The leading decimal number of a text as double; 0 when there is none or it is not finite. */
    static double parseDouble (const juce::String& text);
    /** The leading optional sign and decimal digits of a text; 0 when there are none. */
    static juce::int64 parseInteger (const juce::String& text);

private:
    const juce::var* find (const juce::String& key) const;

    juce::ValueTree tree;
};

/** A new empty tree of type "patch". */
PatchTree createPatchTree();

/** The child of that type, or an invalid tree. */
juce::ValueTree getChildTree (const juce::ValueTree& tree, const juce::String& name);

/** The child of that type, appended when missing. */
juce::ValueTree getOrCreateChildTree (juce::ValueTree tree, const juce::String& name);

/** Stores a module value under key + "-64" and, with both builds, first under key + "-32". */
void setPatchModuleValue (PatchTree& tree, const juce::String& key, const juce::String& text, bool bothBuilds);
} // namespace corvane
