#pragma once

#include "Updates/ZipReply.h"

#include <functional>

namespace corvane
{
/** Installs a downloaded sample-bank archive: the archive is checked in
    memory, kept in the temporary folder under its own name, unpacked into a
    fresh folder beside it, and only when every entry is written does that
    folder take the bank's place in "SampleBanks" (swapped in one step with an
    installed bank of the same name, which is deleted afterwards). A bank that
    fails at any step leaves the installed one whole.

    The bank's name is the archive's file name up to its last "."; both the
    archive and the bank must land directly in their folders.

    Message thread (it blocks for as long as the unpacking takes).
*/
class SampleBankInstaller
{
public:
    enum class Outcome
    {
        installed,
        /** The name is not a plain file name, or makes no bank name: nothing happened. */
        refusedName,
        /** The archive could not be written into the temporary folder. */
        cannotWriteArchive,
        /** Not an archive, a refused one, or one that failed to unpack. */
        brokenArchive,
        /** The installed bank could not be replaced; the archive was removed. */
        cannotReplace
    };

    struct Result
    {
        Outcome outcome;
        juce::File archive, destination;
    };

    /** Moves `fresh` into `destination`'s place in one step, swapping the two
        when something is there; false when that is not possible. */
    using Exchange = std::function<bool (const juce::File& fresh, const juce::File& destination)>;
    using Log = std::function<void (const juce::String& line)>;

    SampleBankInstaller (const juce::File& temporaryFolder, const juce::File& bankFolder, juce::int64 maxUnpackedBytes,
                         Log log, Exchange exchange = moveIntoPlace);

    Result install (const juce::String& fileName, const juce::MemoryBlock& reply);

    /** Not empty, and neither a backslash nor two full stops in a row. */
    static bool isPlainFileName (const juce::String& name);

    /** The file of that name directly in `folder`, or none (a name the
        framework would read as a path of its own, such as "~x"). */
    static juce::File directChild (const juce::File& folder, const juce::String& name);

    /** renameat2: RENAME_EXCHANGE when `destination` exists, else RENAME_NOREPLACE. */
    static bool moveIntoPlace (const juce::File& fresh, const juce::File& destination);

private:
    const juce::File temporaryFolder, bankFolder;
    const juce::int64 maxUnpackedBytes;
    const Log log;
    const Exchange exchange;
};
} // namespace corvane
