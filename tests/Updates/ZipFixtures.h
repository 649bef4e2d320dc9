#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace corvane::test
{
/** ZIP archives built in memory with the framework's builder, as a server
    would send them. */
struct ZipMaker
{
    /** (stored name, content) pairs, deflated. */
    static juce::MemoryBlock make (const std::vector<std::pair<juce::String, juce::String>>& entries)
    {
        juce::ZipFile::Builder builder;
        for (const auto& [name, content] : entries)
            builder.addEntry (new juce::MemoryInputStream (content.toRawUTF8(), content.getNumBytesAsUTF8(), true), 9,
                              name, juce::Time (2026, 0, 1, 12, 0));
        return finish (builder);
    }

    static juce::MemoryBlock finish (juce::ZipFile::Builder& builder)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (builder.writeToStream (out, nullptr));
        return out.getMemoryBlock();
    }

    /** One deflated entry of `size` zero bytes. */
    static juce::MemoryBlock zeros (const juce::String& name, size_t size)
    {
        juce::MemoryBlock block (size, true);
        juce::ZipFile::Builder builder;
        builder.addEntry (new juce::MemoryInputStream (block, true), 9, name, juce::Time (2026, 0, 1, 12, 0));
        return finish (builder);
    }

    /** One entry that is a link to `target` (a real link, stored as the builder stores links). */
    static juce::MemoryBlock link (const juce::File& folder, const juce::String& name, const juce::File& target)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (target.createSymbolicLink (file, true));
        juce::ZipFile::Builder builder;
        builder.addFile (file, 0, name);
        auto zip = finish (builder);
        file.deleteFile();
        return zip;
    }

    /** The sizes of a one-entry archive, in its local header and in its
        central directory, set to 1: the compressed ones when `compressed`,
        the uncompressed ones when `uncompressed`. */
    static juce::MemoryBlock withSizesOfOneByte (juce::MemoryBlock zip, bool compressed, bool uncompressed)
    {
        auto* bytes = static_cast<juce::uint8*> (zip.getData());
        const auto size = zip.getSize();
        int patched = 0;
        for (size_t i = 0; i + 4 <= size; ++i)
        {
            const auto signature = juce::ByteOrder::littleEndianInt (bytes + i);
            const size_t sizesAt = signature == 0x04034b50 ? 18 : signature == 0x02014b50 ? 20 : 0;
            if (sizesAt == 0 || i + sizesAt + 8 > size)
                continue;
            const auto setToOne = [] (juce::uint8* field) { field[0] = 1; field[1] = field[2] = field[3] = 0; };
            if (compressed)
                setToOne (bytes + i + sizesAt);
            if (uncompressed)
                setToOne (bytes + i + sizesAt + 4);
            ++patched;
        }
        EXPECT_EQ (patched, 2);
        return zip;
    }
};

/** Every file and folder below `root`, as paths relative to it, sorted. */
inline juce::StringArray treeOf (const juce::File& root)
{
    juce::StringArray paths;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories,
                                                               juce::File::FollowSymlinks::no))
        paths.add (entry.getFile().getRelativePathFrom (root));
    paths.sort (false);
    return paths;
}
} // namespace corvane::test
