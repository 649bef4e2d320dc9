#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** A ZIP archive that arrived as a download and is still in memory: it is
    checked before anything is written, then unpacked entry by entry.

    The archive comes from outside, so nothing in it is trusted: a link entry,
    a name that is absolute or leads out of the target folder, or declared
    sizes above the bound refuse the whole archive; while unpacking, the bytes
    actually written count against the same bound (the decompressor runs until
    its stream ends, whatever the entry declares) and an entry that does not
    come out at its declared size fails the unpack. Files are written without
    execute permission and no link is ever made.

    The reply must outlive the object. Any thread, one at a time.
*/
class ZipReply
{
public:
    /** The bound on disk of a whole archive's content. */
    static constexpr juce::int64 defaultMaxUnpackedBytes = juce::int64 (8) << 30;

    explicit ZipReply (const juce::MemoryBlock& reply);

    int getNumEntries() const noexcept { return zip.getNumEntries(); }

    /** Why the archive may not be unpacked into `folder`, or empty when it may. */
    juce::String findRefusal (const juce::File& folder, juce::int64 maxUnpackedBytes) const;

    /** Creates `folder` and writes every entry below it; empty on success,
        else why it stopped (what was written stays for the caller to remove).
        Checks every entry as findRefusal does before it writes it. */
    juce::String unpackTo (const juce::File& folder, juce::int64 maxUnpackedBytes);

private:
    enum class Place
    {
        file,
        folder,
        nothing,
        outside
    };
    /** Where entry `index` lands below `folder`, and as what. */
    Place locate (int index, const juce::File& folder, juce::File& target) const;
    juce::String writeEntry (int index, const juce::File& target, juce::int64 maxUnpackedBytes, juce::int64& total);

    juce::MemoryInputStream stream;
    juce::ZipFile zip;

    JUCE_DECLARE_NON_COPYABLE (ZipReply)
};
} // namespace corvane
