#pragma once

#include "Application/PatchFixture.h"
#include "Application/PatchShareText.h"

#include <vector>

namespace corvane::test
{
/** The share values of a whole share text or of its code alone (every whole group). */
inline std::vector<int> shareValuesOf (const juce::String& text)
{
    const auto code = text.startsWith (PatchShareText::prefix) ? text.fromFirstOccurrenceOf (" ", false, false).dropLastCharacters (1)
                                                               : text;
    juce::MemoryOutputStream bytes;
    EXPECT_TRUE (juce::Base64::convertFromBase64 (bytes, code)) << code;
    return unpackValueGroups (bytes.getData(), bytes.getDataSize());
}

/** The code of hand-made share values, padded with 73 to whole groups. */
inline juce::String shareCodeOf (std::vector<int> values)
{
    while (values.size() % PatchShareText::valuesPerGroup != 0)
        values.push_back (PatchShareText::paddingValue);
    const auto bytes = packValueGroups (values);
    return juce::Base64::toBase64 (bytes.getData(), bytes.getSize());
}

inline std::vector<int> concat (std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());
    return all;
}

/** The bass edition's controls at the table defaults, in share order. */
inline const std::vector<int> defaultShareControls { 100, 100, 50, 100, 1, 50, 66, 50, 0, 9, 0, 0 };

/** A patch fixture that makes share texts and compares the rack before and after. */
class ShareTextFixture : public PatchFixture
{
protected:
    /** A controller of the edition over a patches folder without the factory
        set its start wrote, so the tests count only what a share text writes. */
    void start (int kind = 20)
    {
        PatchFixture::start (kind);
        patches().deleteRecursively();
    }

    juce::String shareText()
    {
        juce::String text;
        EXPECT_TRUE (makePatchShareText (*controller, text));
        return text;
    }

    /** What a refused code must leave alone: the module objects, the tree and the name. */
    struct Snapshot
    {
        std::vector<VSTHostProcessor*> modules;
        juce::String tree;
        juce::String name;
        bool operator== (const Snapshot&) const = default;
    };

    Snapshot snapshot()
    {
        Snapshot s;
        for (int slot = 0; slot <= 13; ++slot)
            s.modules.push_back (controller->getSlotProcessor (slot).get());
        s.tree = treeText();
        s.name = controller->getCurrentPatchName();
        return s;
    }

    /** The patch files anywhere below the user folder. */
    juce::Array<juce::File> patchFilesEverywhere()
    {
        return dataHome.findChildFiles (juce::File::findFiles, true, "*.vpatch");
    }
};
} // namespace corvane::test
