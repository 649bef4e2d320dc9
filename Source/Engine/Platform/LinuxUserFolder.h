#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** The folder that holds the settings file, the log and every user subfolder
    (patches, scripts, recordings, sample banks, downloads, native modules).

    It is a data folder under the XDG Base Directory rules: "$XDG_DATA_HOME/Vennor",
    or "$HOME/.local/share/Vennor" when that variable is unset, empty or not an
    absolute path. The environment is read here because the framework never reads
    XDG_DATA_HOME. Tests and child processes point XDG_DATA_HOME at a folder of
    their own; there is no other override.

    Any thread (it reads the environment and the file system only).
*/
class LinuxUserFolder
{
public:
    /** The folder's name inside the data folder. */
    static constexpr const char* folderName = "Vennor";

    /** The user folder of this process, created (with its parents, mode 0700) when
        missing; an existing folder keeps its mode. A folder that cannot be created
        is returned all the same: whatever writes into it reports the failure. */
    static juce::File get();

    /** The folder for given values of XDG_DATA_HOME and HOME (either may be null). */
    static juce::File locate (const char* xdgDataHome, const char* home);

    /** Creates the folder and its missing parents with mode 0700, leaving existing
        ones alone. True when the folder exists afterwards. */
    static bool createPrivately (const juce::File& folder);
};
} // namespace corvane
