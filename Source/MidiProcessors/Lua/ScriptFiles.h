#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace corvane
{
/** The file handling that script machines share: which names reach a file,
    how a script's text is read, and Lua's text form of numbers.

    Only regular files are read: a device or a FIFO named by a patch or a
    script would block the reading thread for ever or never end. A script's
    text ends at its first zero byte (the factory scripts carry one).

    Threads: any.
*/
namespace ScriptFiles
{
/** A name that is used as it stands rather than inside a folder. */
bool isAbsolutePath (const juce::String& path);

/** The file a script names relative to folder ("\" and "/" separate folders);
    an absolute path stands for itself. */
juce::File resolve (const juce::File& folder, const juce::String& path);

/** Whether file exists as a regular file (a link to one counts). */
bool isRegularFile (const juce::File& file);

/** The text of a regular file up to its first zero byte, into text; false
    (text emptied) when the file is missing, not a regular file or unreadable. */
bool readText (const juce::File& file, std::string& text);

/** The lines of a regular file's text (a final line break ends the last line
    and starts none); false when it cannot be read as readText says. */
bool readLines (const juce::File& file, juce::StringArray& lines);

/** A number as Lua writes it ("%.14g"): 45 reads "45", 0.5 reads "0.5". */
std::string formatNumber (double value);
} // namespace ScriptFiles
} // namespace corvane
