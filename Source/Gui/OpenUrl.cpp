/*
 * Keeps every desktop launcher it starts in a function-local list, so that each
 * `juce::ChildProcess` lives until `reapUrlLaunchers` finds it ended. Both `openUrl` overloads
 * check their input first, log a refusal, and only then pass a single argument to `launch`. Each
 * launch reaps first. All logging goes through `writeLog`, which uses the sink set by
 * `setOpenUrlLog` or falls back to `juce::Logger`.
 */
#include "Gui/OpenUrl.h"

#include <memory>
#include <vector>

namespace corvane
{
namespace
{
const char* const launcher = "xdg-open";

std::vector<std::unique_ptr<juce::ChildProcess>>& launchers()
{
    static std::vector<std::unique_ptr<juce::ChildProcess>> children;
    return children;
}

std::function<void (const juce::String&)>& logSink()
{
    static std::function<void (const juce::String&)> sink;
    return sink;
}

void writeLog (const juce::String& line)
{
    // An empty `std::function` tests false, so clearing the sink with `setOpenUrlLog ({})`
    // restores the `juce::Logger` fallback.
    if (auto& sink = logSink())
        sink (line);
    else
        juce::Logger::writeToLog (line);
}

bool isSafeWebAddress (const juce::String& address)
{
    const bool webScheme = address.startsWithIgnoreCase ("https://") || address.startsWithIgnoreCase ("http://");
    if (! webScheme || address.fromFirstOccurrenceOf ("//", false, false).isEmpty())
        return false;
    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p <= 0x20 || *p == 0x7f)
            return false;
    return true;
}

bool launch (const juce::String& argument)
{
    // Reaping before each start keeps the list from growing with launchers that already ended.
    reapUrlLaunchers();
    auto child = std::make_unique<juce::ChildProcess>();
    // The launcher and the address go as separate array items, so no shell splits or interprets
    // them. Stream flags 0 capture no output.
    if (! child->start (juce::StringArray { launcher, argument }, 0))
    {
        writeLog ("Could not start " + juce::String (launcher) + " for " + argument);
        return false;
    }
    launchers().push_back (std::move (child));
    return true;
}
} // namespace

bool openUrl (const juce::String& address)
{
    if (! isSafeWebAddress (address))
    {
        writeLog ("Refused to open the address " + address.quoted());
        return false;
    }
    return launch (address);
}

bool openUrl (const juce::File& fileOrFolder)
{
    // A default-constructed `juce::File` has an empty path, so it is refused before `exists` is
    // asked.
    if (fileOrFolder == juce::File() || ! fileOrFolder.exists())
    {
        writeLog ("Refused to open the missing file " + fileOrFolder.getFullPathName().quoted());
        return false;
    }
    return launch (fileOrFolder.getFullPathName());
}

void setOpenUrlLog (std::function<void (const juce::String&)> log) { logSink() = std::move (log); }

int reapUrlLaunchers()
{
    auto& children = launchers();
    // Erase–remove: only launchers still running are kept, and their count is returned.
    children.erase (std::remove_if (children.begin(), children.end(), [] (const auto& c) { return ! c->isRunning(); }),
                    children.end());
    return (int) children.size();
}

float platformSizeFactor (int screenClass)
{
    switch (screenClass)
    {
        case 1: return 1.0f;
        case 2: return 1.75f;
        // Any class other than 1 or 2, including 0 and negative ones, gets 2.
        default: return 2.0f;
    }
}
} // namespace corvane
