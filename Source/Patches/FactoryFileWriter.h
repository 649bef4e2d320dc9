#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** Writes the program's own content files (factory patches, example scripts)
    into the user's folders.

    A file is replaced through the atomic writer, so an interrupted or failed
    write leaves the old file whole. A file whose mode has no write bit (as
    File::setReadOnly leaves it) is the user's way to keep it and is never
    replaced; the mode bits are read with stat, because the framework's write
    check answers true for root.

    Message thread; blocking file I/O.
*/
class FactoryFileWriter
{
public:
    /** Only missing files are written, or every file replaced. */
    enum class Mode
    {
        replaceExisting,
        onlyMissing
    };

    /** Writes the bytes to target, creating its folder with parents. False when
        nothing was written: the file is kept (read-only, or present in
        onlyMissing mode), its folder cannot be made, or the write failed. */
    static bool write (const juce::File& target, const void* data, size_t size, Mode mode);

    /** Whether the file exists and no write bit of its mode is set. */
    static bool isWriteProtected (const juce::File& file);
};
} // namespace corvane
