#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace corvane
{
/** One plug-in file to screen. id: the format's name, "_" and the file's name
    without its extension, legalised ("VST3_MySynthx64"); file: its full path.
    An empty id means no entry. */
struct ScreeningEntry
{
    juce::String id, file;

    bool isEmpty() const { return id.isEmpty(); }
};

/** The screening list and its files, kept in the plug-in folder "Plugins64" of
    the user folder, the only channel between the scanner, the screening worker
    (a child process) and the module catalogue that reads the results back:

    - "screening.txt": two lines per candidate, id and path, each ended by CR LF;
    - "{id}.txt": an entry's result, created empty before the plug-in is loaded
      and filled with a description document only when loading succeeded, so a
      file that stays empty marks a plug-in that crashed, hung or held nothing;
    - "{format}_{legalised name}.txt": a description written in this process.

    The pending list maps ids to files with keys compared ignoring case; a
    repeated id keeps its place and takes the later file.

    All functions run on their caller's thread and keep nothing between calls.
    Those that load plug-ins (scanSingleFile) belong on a message thread.
*/

/** The plug-in folder; not created here. */
juce::File getPluginsFolder();

/** The framework's default plug-in folders, each followed by ";". */
juce::String getDefaultPluginFolders();

/** The maker's products, which are never screened. */
extern const juce::StringArray ownProductNames;

/** Whether a plug-in identifier (its full path) names one of the products:
    each name case-sensitively, a name of several words when every word occurs
    anywhere in the identifier. */
bool isOwnProductPluginName (const juce::String& identifier, const juce::StringArray& productNames = ownProductNames);

/** Only letters, digits and "_-+" kept. */
juce::String legaliseScreeningName (const juce::String& text);

/** Empties the plug-in folder, finds every candidate in the default folders
    and then the user's (both ";"-separated), fills the pending list and writes
    "screening.txt". Each folder is walked with its sub-folders (a plug-in bundle
    is not entered, links up the tree are not followed), in name order.
    shouldStop, asked at each folder, ends the search early (nothing further is
    written). Returns a report of the folders and files, or "Could not write to
    screening file" when the old list could not be deleted. */
juce::String buildScreeningList (juce::StringPairArray& pending, const juce::String& pluginFolders,
                                 const juce::String& defaultFolders = getDefaultPluginFolders(),
                                 const std::function<bool()>& shouldStop = {});

/** Whether an entry has its result file, or had one in an earlier listing of
    the folder's "*.txt" files. */
bool isScreened (const juce::File& folder, const juce::String& id, const juce::Array<juce::File>& listing);

/** The first pending entry without a result file; an empty entry when all
    are done or there is no plug-in folder. */
ScreeningEntry nextUnscreenedEntry (const juce::StringPairArray& pending);

/** Writes a description file named after the description's format and name,
    replacing one of that name, and removes the file named after its path.
    False when nothing was written: no document, or the old file stays. */
bool writeDescriptionFile (const juce::File& folder, const juce::PluginDescription& description);

/** Loads a plug-in file in this process and writes its first type as a
    description file. False when it holds no type or nothing was written. */
bool scanSingleFile (const juce::File& folder, const juce::String& file);
} // namespace corvane
