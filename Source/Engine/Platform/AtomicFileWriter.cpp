#include "Engine/Platform/AtomicFileWriter.h"

#include <cstdio>
#include <unistd.h>

namespace corvane
{
juce::File AtomicFileWriter::temporaryFileFor (const juce::File& target)
{
    // The process id keeps forked writers apart (they share the random state).
    const auto suffix = juce::String ((int) ::getpid()) + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    return target.getSiblingFile ("." + target.getFileName() + "." + suffix + ".part");
}

bool AtomicFileWriter::write (const juce::File& target, const Filler& fill)
{
    if (target.isDirectory())
        return false;
    const auto temporary = temporaryFileFor (target);
    bool written = false;
    juce::int64 length = 0;
    {
        juce::FileOutputStream out (temporary);
        if (! out.openedOk())
            return false;
        // The framework appends to an existing file: a left-over of the same name is emptied.
        written = out.setPosition (0) && out.truncate().wasOk() && fill (out);
        length = out.getPosition();
        out.flush();
        written = written && out.getStatus().wasOk();
    }
    // A short write (a full disk, a file-size limit) sets no error in the
    // framework's stream, and its flush reports nothing: the file's size tells.
    written = written && temporary.getSize() == length;
    // rename(2) replaces the target in one step; the framework's move deletes it first.
    if (written && std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;
    temporary.deleteFile();
    return false;
}

bool AtomicFileWriter::write (const juce::File& target, const void* data, size_t size)
{
    return write (target, [data, size] (juce::OutputStream& out) { return size == 0 || out.write (data, size); });
}

bool AtomicFileWriter::writeText (const juce::File& target, const juce::String& text)
{
    return write (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace corvane
