/*
 * Writes factory content files. It declines to replace an existing file in onlyMissing mode or
 * when stat shows no write bit, and it creates the parent folder before the atomic write.
 */
#include "Patches/FactoryFileWriter.h"

#include "Engine/Platform/AtomicFileWriter.h"

#include <sys/stat.h>

namespace corvane
{
bool FactoryFileWriter::isWriteProtected (const juce::File& file)
{
    struct stat status {};
    // A file that stat cannot read, such as a missing one, counts as writable.
    if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0)
        return false;
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool FactoryFileWriter::write (const juce::File& target, const void* data, size_t size, Mode mode)
{
    if (target.exists() && (mode == Mode::onlyMissing || isWriteProtected (target)))
        return false;
    if (! target.getParentDirectory().createDirectory())
        return false;
    return AtomicFileWriter::write (target, data, size);
}
} // namespace corvane
