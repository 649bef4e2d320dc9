/*
 * Installs a downloaded bank archive in a fixed order: it checks the names, checks the archive in
 * memory, writes it atomically into the temporary folder, unpacks it into a uniquely named folder
 * beside it, and then has the Exchange callback move that folder into the bank's place. Each
 * failure logs one line and returns a Result whose outcome names the step that failed. The archive
 * and destination paths are filled in from the start. The bank folder is only touched at the last
 * step.
 */
#include "Updates/SampleBankInstaller.h"

#include "Engine/Platform/AtomicFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace corvane
{
SampleBankInstaller::SampleBankInstaller (const juce::File& temp, const juce::File& banks, juce::int64 maxBytes, Log l,
                                          Exchange e)
    : temporaryFolder (temp), bankFolder (banks), maxUnpackedBytes (maxBytes), log (std::move (l)), exchange (std::move (e))
{
}

// Any two full stops in a row are refused, so "a..b.zip" fails as well as "../x". A forward slash
// is not checked here; directChild rejects it.
bool SampleBankInstaller::isPlainFileName (const juce::String& name)
{
    return name.isNotEmpty() && ! name.containsChar ('\\') && ! name.contains ("..");
}

juce::File SampleBankInstaller::directChild (const juce::File& folder, const juce::String& name)
{
    // A slash would let the name reach into a subfolder, so it is refused before the framework
    // sees it.
    if (name.isEmpty() || name.containsChar ('/'))
        return {};
    const auto child = folder.getChildFile (name);
    // getChildFile can read some names as paths of their own (such as "~x"), so the result is kept
    // only when its parent really is `folder`.
    return child.getParentDirectory() == folder ? child : juce::File();
}

bool SampleBankInstaller::moveIntoPlace (const juce::File& fresh, const juce::File& destination)
{
    // A dangling symbolic link fails exists() but still takes the name, and RENAME_NOREPLACE would
    // refuse it, so it counts as occupied and is swapped away instead.
    const bool occupied = destination.exists() || destination.isSymbolicLink();
    // RENAME_EXCHANGE leaves the old bank at `fresh`'s path, where install deletes it. renameat2
    // works only within one file system and sets errno on failure, which install puts into its log
    // line.
    return ::renameat2 (AT_FDCWD, fresh.getFullPathName().toRawUTF8(), AT_FDCWD,
                        destination.getFullPathName().toRawUTF8(), occupied ? RENAME_EXCHANGE : RENAME_NOREPLACE)
           == 0;
}

SampleBankInstaller::Result SampleBankInstaller::install (const juce::String& fileName, const juce::MemoryBlock& reply)
{
    // The name is cut at the last "." only: "Piano.v2.zip" gives "Piano.v2", a name without "."
    // stays whole, and ".zip" gives "", which directChild turns into no file.
    const auto bankName = fileName.upToLastOccurrenceOf (".", false, false);
    // The result starts as refusedName, so each later failure only has to change the outcome.
    Result result { Outcome::refusedName, directChild (temporaryFolder, fileName), directChild (bankFolder, bankName) };
    // An empty bank name would make "SampleBanks" itself the bank, deleted with every bank in it.
    if (! isPlainFileName (fileName) || result.archive == juce::File() || result.destination == juce::File())
    {
        log ("Sample bank download: \"" + fileName + "\" names no bank");
        return result;
    }

    // The Uuid keeps this folder apart from leftovers of earlier runs. It lies in the temporary
    // folder, which must share a file system with the bank folder for the rename to work.
    const auto fresh = temporaryFolder.getChildFile (".unpack-" + juce::Uuid().toString());
    ZipReply zip (reply);
    // An archive with no entries is refused as not a ZIP before findRefusal runs.
    auto refusal = zip.getNumEntries() == 0 ? juce::String ("it is not a ZIP archive")
                                            : zip.findRefusal (fresh, maxUnpackedBytes);
    if (refusal.isNotEmpty())
    {
        log ("Sample bank " + fileName + " refused: " + refusal);
        result.outcome = Outcome::brokenArchive;
        return result;
    }

    // The archive is written before unpacking and stays in the temporary folder after a successful
    // install.
    if (! AtomicFileWriter::write (result.archive, reply.getData(), reply.getSize()))
    {
        log ("Sample bank " + fileName + ": the archive could not be written to " + result.archive.getFullPathName());
        result.outcome = Outcome::cannotWriteArchive;
        return result;
    }

    // Unpacking can still fail after the check passed, so the half-filled folder is removed.
    if (const auto error = zip.unpackTo (fresh, maxUnpackedBytes); error.isNotEmpty())
    {
        log ("Sample bank " + fileName + " refused: " + error);
        fresh.deleteRecursively();
        result.outcome = Outcome::brokenArchive;
        return result;
    }

    if (! exchange (fresh, result.destination))
    {
        // errno is read straight after the exchange. The default exchange sets it, but a custom
        // Exchange may not.
        log ("Sample bank " + fileName + ": " + result.destination.getFullPathName() + " could not be replaced ("
             + juce::String (std::strerror (errno)) + ")");
        fresh.deleteRecursively();
        // The archive is removed only on this path. The installed bank is unchanged because the
        // rename failed as a whole.
        result.archive.deleteFile();
        result.outcome = Outcome::cannotReplace;
        return result;
    }

    // The old bank now stands where the fresh folder was.
    if ((fresh.exists() || fresh.isSymbolicLink()) && ! fresh.deleteRecursively())
        log ("Sample bank " + fileName + ": the replaced bank could not be deleted from " + fresh.getFullPathName());
    // This is reached even when the old bank could not be deleted; that copy then stays under its
    // ".unpack-" name.
    result.outcome = Outcome::installed;
    return result;
}
} // namespace corvane
