/*
 * Unpacks an in-memory ZIP archive in two passes that share `locate`, so they always agree on
 * where each entry lands. findRefusal first walks every entry, checking for links, names that
 * escape the folder, and the sum of declared sizes. unpackTo runs that check, then walks the
 * entries again, creating folders and streaming each file through writeEntry, which counts the
 * bytes actually written into a running total shared across all entries.
 */
#include "Updates/ZipReply.h"

namespace corvane
{
namespace
{
// Copy buffer size; the bound is checked once per chunk, before the chunk is written.
constexpr int chunkBytes = 1 << 16;

bool looksAbsolute (const juce::String& path)
{
    // A drive letter or a leading "~" count too: the framework reads "~" as a home folder.
    return path.startsWithChar ('/') || juce::File::isAbsolutePath (path)
           || (path.length() >= 2 && juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':');
}
} // namespace

// `zip` is built from `stream`, so `stream` must stay declared before `zip` in the class.
ZipReply::ZipReply (const juce::MemoryBlock& reply)
    : stream (reply, false), zip (stream)
{
}

// getChildFile resolves "..", so a name such as "a/../../x" lands beside or above `folder` and is
// caught by isAChildOf.
ZipReply::Place ZipReply::locate (int index, const juce::File& folder, juce::File& target) const
{
    const auto* entry = zip.getEntry (index);
    // Archives made on Windows may separate folders with backslashes.
    const auto path = entry->filename.replaceCharacter ('\\', '/');
    if (path.isEmpty())
        return Place::nothing;
    if (looksAbsolute (path))
        return Place::outside;
    target = folder.getChildFile (path);
    const bool isFolder = path.endsWithChar ('/');
    // A name like "./" or "a/../" resolves to `folder` itself; it is not a child of `folder`, so
    // without this check it would be reported as outside.
    if (isFolder && target == folder)
        return Place::nothing;
    if (! target.isAChildOf (folder))
        return Place::outside;
    return isFolder ? Place::folder : Place::file;
}

juce::String ZipReply::findRefusal (const juce::File& folder, juce::int64 maxUnpackedBytes) const
{
    // Example: with a bound of 100, entries declaring 60 and 50 are refused at the second, with a
    // total of 110.
    juce::int64 declared = 0;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry->isSymbolicLink)
            return "the entry \"" + entry->filename + "\" is a link";
        juce::File target;
        if (locate (i, folder, target) == Place::outside)
            return "the entry \"" + entry->filename + "\" leads out of its folder";
        declared += entry->uncompressedSize;
        if (declared > maxUnpackedBytes)
            return "its entries declare more than " + juce::String (maxUnpackedBytes) + " bytes";
    }
    return {};
}

juce::String ZipReply::unpackTo (const juce::File& folder, juce::int64 maxUnpackedBytes)
{
    // The whole archive is checked first, so a refused archive writes nothing, not even `folder`.
    if (const auto refusal = findRefusal (folder, maxUnpackedBytes); refusal.isNotEmpty())
        return refusal;
    if (! folder.createDirectory())
        return "the folder " + folder.getFullPathName() + " could not be made";

    juce::int64 total = 0;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        juce::File target;
        const auto place = locate (i, folder, target);
        if (place == Place::folder && ! target.createDirectory())
            return "the folder of \"" + zip.getEntry (i)->filename + "\" could not be made";
        if (place != Place::file)
            continue;
        if (const auto error = writeEntry (i, target, maxUnpackedBytes, total); error.isNotEmpty())
            return error;
    }
    return {};
}

juce::String ZipReply::writeEntry (int index, const juce::File& target, juce::int64 maxUnpackedBytes,
                                   juce::int64& total)
{
    const auto* entry = zip.getEntry (index);
    const auto name = "\"" + entry->filename + "\"";
    // An archive may list a file without listing its folders, so the parent is made here.
    if (! target.getParentDirectory().createDirectory())
        return "the folder of " + name + " could not be made";
    // A second entry of the same name replaces the first; the framework's stream would append.
    if (target.exists() && ! target.deleteFile())
        return name + " could not replace what is there";

    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    if (in == nullptr)
        return name + " could not be read";

    juce::int64 written = 0;
    {
        juce::FileOutputStream out (target);
        if (! out.openedOk())
            return name + " could not be written";
        juce::HeapBlock<char> chunk (chunkBytes);
        for (;;)
        {
            // Reading continues until the decompressor's stream ends, not until the declared size
            // is reached.
            const auto got = in->read (chunk.get(), chunkBytes);
            if (got <= 0)
                break;
            written += got;
            total += got;
            // The check comes before the write, so the bound is never passed on disk. Example:
            // bound 100, total 90, a chunk of 20 makes 110, and those 20 bytes are not written.
            if (total > maxUnpackedBytes)
                return "its entries unpack to more than " + juce::String (maxUnpackedBytes) + " bytes";
            if (! out.write (chunk.get(), (size_t) got))
                return name + " could not be written";
        }
        out.flush();
        if (! out.getStatus().wasOk())
            return name + " could not be written";
    }
    // A short write (a full disk) is not reported by the stream: the size tells.
    if (target.getSize() != written)
        return name + " could not be written";
    // Both short and overlong entries fail here; an overlong one is only written up to the bound.
    if (written != entry->uncompressedSize)
        return "the entry " + name + " is damaged";
    return {};
}
} // namespace corvane
