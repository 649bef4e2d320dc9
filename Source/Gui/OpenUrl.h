#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace corvane
{
/** Opens a web address with the desktop's launcher ("xdg-open", found on
    PATH), which gets the address as its one argument; no shell sees it.
    Only "http://" and "https://" addresses without blanks or control
    characters are taken; anything else is refused and logged. False when
    refused or when the launcher cannot be started. Message thread. */
bool openUrl (const juce::String& address);

/** Opens an existing file or folder the same way; a missing one is refused
    and logged. */
bool openUrl (const juce::File& fileOrFolder);

/** Where refusals and launcher failures are written; the program points it
    at its log. Without one they go to juce::Logger. */
void setOpenUrlLog (std::function<void (const juce::String&)> log);

/** Reaps launchers that have ended; the number still running. Called
    regularly (every opening does it too). */
int reapUrlLaunchers();

/** The size factor of a screen class: 1 for class 1, 1.75 for class 2, 2
    for any other. */
float platformSizeFactor (int screenClass);
} // namespace corvane
