/*
 * Keeps the screening list in the plug-in folder. buildScreeningList empties the folder, walks the
 * search path once per format, and records each candidate both in the pending list and in
 * "screening.txt". nextUnscreenedEntry then returns the first id without an "{id}.txt", rereading
 * the folder each call so that results written by a child process are seen. writeDescriptionFile
 * and scanSingleFile store descriptions through replaceWithDocument, named by format and legalised
 * name.
 */
#include "Plugins/ScreeningList.h"

#include "Engine/Platform/FolderWalk.h"
#include "Engine/Platform/LinuxUserFolder.h"
#include "Plugins/ScreeningFormats.h"

namespace corvane
{
namespace
{
constexpr const char* listFileName = "screening.txt";

juce::File descriptionFileFor (const juce::File& folder, const juce::String& formatName, const juce::String& name)
{
    // For format "VST3" and name "My Synth!", this gives "VST3_MySynth.txt".
    return folder.getChildFile (formatName + "_" + legaliseScreeningName (name) + ".txt");
}

/** Replaces the file (which must be deletable) with the description's document. */
bool replaceWithDocument (const juce::File& target, const juce::PluginDescription& description)
{
    const auto document = makeDescriptionDocument (description);
    // Nothing is deleted when there is no document. The delete comes first because
    // writeScreeningText appends, and JUCE's deleteFile counts a missing file as deleted.
    return document.isNotEmpty() && target.deleteFile() && writeScreeningText (target, document);
}
} // namespace

const juce::StringArray ownProductNames { "Tarnwick", "Corvane", "Larkspire", "Bellwyn" };

juce::File getPluginsFolder()
{
    return LinuxUserFolder::get().getChildFile ("Plugins64");
}

juce::String getDefaultPluginFolders()
{
    juce::String folders;
#if JUCE_PLUGINHOST_VST
    // Each format's locations end with ";", so the text can be put in front of the user's folders.
    folders << juce::VSTPluginFormat().getDefaultLocationsToSearch().toString() << ";";
#endif
    folders << juce::VST3PluginFormat().getDefaultLocationsToSearch().toString() << ";";
    return folders;
}

bool isOwnProductPluginName (const juce::String& identifier, const juce::StringArray& productNames)
{
    for (const auto& product : productNames)
    {
        // Each product name is split at spaces; it matches when every word occurs in the
        // identifier, in any order and case-sensitively.
        const auto words = juce::StringArray::fromTokens (product, " ", "");
        // A name with no words never matches, so it cannot match every identifier.
        bool allFound = ! words.isEmpty();
        for (const auto& word : words)
            allFound = allFound && (word.isEmpty() || identifier.contains (word));
        if (allFound)
            return true;
    }
    return false;
}

juce::String legaliseScreeningName (const juce::String& text)
{
    // "Synth v1.2" becomes "Synthv12".
    return text.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-+");
}

juce::String buildScreeningList (juce::StringPairArray& pending, const juce::String& pluginFolders,
                                 const juce::String& defaultFolders, const std::function<bool()>& shouldStop)
{
    pending.clear();
    // Keys ignore case: ids differing only in case share one entry, which takes the later file.
    pending.setIgnoresCase (true);

    // Links inside are removed, not followed (deleteRecursively's default).
    const auto folder = getPluginsFolder();
    // Removes every earlier result, so each scan screens every candidate afresh.
    folder.deleteRecursively();
    if (! folder.exists())
        folder.createDirectory();

    const auto listFile = folder.getChildFile (listFileName);
    // Fails only when an old list exists and cannot be removed.
    if (! listFile.deleteFile())
        return "Could not write to screening file";

    // Default folders come first, so their candidates are listed before the user's.
    const juce::FileSearchPath searchPath (defaultFolders + ";" + pluginFolders);
    juce::String report, listText;
    for (int i = 0; i < searchPath.getNumPaths(); ++i)
        report << "Folder: " << searchPath[i].getFullPathName() << "\n";
    report << "\n";

    // The whole search path is walked once per format, so a file matched by two formats gets two
    // ids.
    for (auto* format : createScreeningFormats())
    {
        report << "Format: " << format->getName() << "\n";
        FolderWalk::ItemRules rules;
        rules.isItem = [format] (const juce::File& entry, bool)
        { return format->fileMightContainThisPluginType (entry.getFullPathName()); };
        rules.shouldStop = shouldStop;

        for (int i = 0; i < searchPath.getNumPaths(); ++i)
        {
            for (const auto& file : FolderWalk::findItems (searchPath[i], rules, true))
            {
                const auto path = file.getFullPathName();
                if (isOwnProductPluginName (format->getNameOfPluginFromIdentifier (path)))
                {
                    report << "  Skipping: " << path << "\n";
                    continue;
                }
                // Legalised names can collide: "A B.vst3" and "AB.vst3" both give "VST3_AB".
                // screening.txt then holds both lines, while the pending list keeps one entry with
                // the later path.
                const auto id = format->getName() + "_" + legaliseScreeningName (file.getFileNameWithoutExtension());
                pending.set (id, path);
                listText << id << "\r\n" << path << "\r\n";
                report << "  Screening: " << path << "\n";
            }
            // Asked after each folder. Returning here skips the list file, while the pending list
            // keeps what was found.
            if (shouldStop != nullptr && shouldStop())
                return report;
        }
        report << "\n";
    }

    // A failed write leaves no list: the worker then finds nothing to screen.
    writeScreeningText (listFile, listText);
    return report;
}

bool isScreened (const juce::File& folder, const juce::String& id, const juce::Array<juce::File>& listing)
{
    const auto result = folder.getChildFile (id + ".txt");
    if (result.existsAsFile())
        return true;
    // The listing, taken once by the caller, also counts a result that existed then, compared
    // ignoring case.
    for (const auto& listed : listing)
        if (listed.getFullPathName().equalsIgnoreCase (result.getFullPathName()))
            return true;
    return false;
}

ScreeningEntry nextUnscreenedEntry (const juce::StringPairArray& pending)
{
    const auto folder = getPluginsFolder();
    // The error text sits in the file field with an empty id, so callers see an empty entry.
    if (! folder.isDirectory())
        return { {}, "Error: plugin directory doesnt exist" };

    const auto listing = folder.findChildFiles (juce::File::findFiles, false, "*.txt");
    const auto& ids = pending.getAllKeys();
    // Keys are kept in insertion order, so entries come in list order.
    for (int i = 0; i < ids.size(); ++i)
        if (! isScreened (folder, ids[i], listing))
            return { ids[i], pending.getAllValues()[i] };
    return {};
}

bool writeDescriptionFile (const juce::File& folder, const juce::PluginDescription& description)
{
    const auto target = descriptionFileFor (folder, description.pluginFormatName, description.name);
    if (! replaceWithDocument (target, description))
        return false;
    // The file named after the path is removed unless it is the file just written, so only the
    // name-based file remains.
    const auto namedByPath = descriptionFileFor (folder, description.pluginFormatName, description.fileOrIdentifier);
    if (namedByPath != target)
        namedByPath.deleteFile();
    return true;
}

bool scanSingleFile (const juce::File& folder, const juce::String& file)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::OwnedArray<juce::PluginDescription> found;
    // Every format is tried here rather than the one an id names; VST3 only when the path
    // mayHoldVst3.
    for (auto* format : createScreeningFormats())
        if (format->getName() != "VST3" || mayHoldVst3 (file))
            format->findAllTypesForFile (found, file);
    if (found.isEmpty())
        return false;
    // Only the first type found is written.
    const auto& first = *found.getFirst();
    return replaceWithDocument (descriptionFileFor (folder, first.pluginFormatName, first.name), first);
}
} // namespace corvane
