#include "Engine/Platform/LinuxUserFolder.h"

#include <cstdlib>
#include <sys/stat.h>

namespace corvane
{
juce::File LinuxUserFolder::get()
{
    auto folder = locate (std::getenv ("XDG_DATA_HOME"), std::getenv ("HOME"));
    createPrivately (folder);
    return folder;
}

juce::File LinuxUserFolder::locate (const char* xdgDataHome, const char* home)
{
    const juce::String dataHome (juce::CharPointer_UTF8 (xdgDataHome != nullptr ? xdgDataHome : ""));
    // The framework would also take "~/..." as absolute; the XDG rules do not.
    if (dataHome.startsWithChar ('/'))
        return juce::File (dataHome).getChildFile (folderName);

    // Without HOME the framework's idea of the home folder (from the password database) stands in.
    const juce::String homeText (juce::CharPointer_UTF8 (home != nullptr ? home : ""));
    const auto homeFolder = homeText.startsWithChar ('/') ? juce::File (homeText)
                                                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return homeFolder.getChildFile (".local/share").getChildFile (folderName);
}

bool LinuxUserFolder::createPrivately (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;
    const auto parent = folder.getParentDirectory();
    if (parent != folder && ! createPrivately (parent))
        return false;
    return ::mkdir (folder.getFullPathName().toRawUTF8(), S_IRWXU) == 0 || folder.isDirectory();
}
} // namespace corvane
