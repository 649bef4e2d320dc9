#pragma once

#include "Gui/OpenUrl.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace corvane::test
{
/** A launcher named "xdg-open" first on PATH that appends each argument as a
    line, then "end", to a file; PATH and the opener's log are restored at
    the end. */
class ScopedRecordingLauncher
{
public:
    ScopedRecordingLauncher() : folder (juce::File::createTempFile ("launcher"))
    {
        folder.createDirectory();
        const auto script = folder.getChildFile ("xdg-open");
        const auto target = record().getFullPathName().quoted();
        script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> " + target
                                    + "; done\nprintf 'end\\n' >> " + target + "\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        savedPath = std::getenv ("PATH");
        ::setenv ("PATH", (folder.getFullPathName() + ":" + savedPath).toRawUTF8(), 1);
        setOpenUrlLog ([this] (const juce::String& line) { logged.add (line); });
    }

    ~ScopedRecordingLauncher()
    {
        setOpenUrlLog ({});
        ::setenv ("PATH", savedPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::File record() const { return folder.getChildFile ("arguments.txt"); }

    /** The argument lines once `count` launchers have written theirs and
        every launcher has been reaped. The minute's bound only tells a
        launcher that never runs: a loaded machine may start a shell late. */
    juce::StringArray waitForLaunchers (int count)
    {
        juce::StringArray lines;
        for (int i = 0; i < 6000; ++i)
        {
            lines.clear();
            lines.addLines (record().loadFileAsString());
            lines.removeEmptyStrings();
            if (reapUrlLaunchers() == 0 && std::count (lines.begin(), lines.end(), juce::String ("end")) == count)
                break;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return lines;
    }

    juce::File folder;
    juce::StringArray logged;

private:
    juce::String savedPath;
};
} // namespace corvane::test
