#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace corvane
{
/** Writes a file so that it is either wholly the new content or left as it was.

    The content goes to a hidden temporary file beside the target (named
    ".<name>.<pid>-<random>.part", so no scan by the target's extension lists it),
    which is flushed to the disk (the framework's flush syncs the file) and then
    renamed over the target in one step. On any failure the temporary file is
    removed and the target is untouched.

    Any thread; two writers of one target leave one of the two contents.
*/
class AtomicFileWriter
{
public:
    /** Fills the stream; false stops the write as failed. */
    using Filler = std::function<bool (juce::OutputStream&)>;

    static bool write (const juce::File& target, const Filler& fill);
    static bool write (const juce::File& target, const void* data, size_t size);
    /** The text as UTF-8 without a byte-order mark. */
    static bool writeText (const juce::File& target, const juce::String& text);

    /** The temporary file a write of target uses (a fresh name each call). */
    static juce::File temporaryFileFor (const juce::File& target);
};
} // namespace corvane
