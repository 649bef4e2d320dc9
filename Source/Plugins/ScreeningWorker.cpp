#include "Plugins/ScreeningWorker.h"

#include "Engine/Platform/LinuxCrashHandler.h"
#include "Plugins/ScreeningFormats.h"
#include "Plugins/ScreeningList.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace corvane
{
juce::String runScreeningWorker()
{
    // A child whose program is gone has no one to read its result: a plug-in
    // that hangs it would otherwise keep it alive for good.
    ::prctl (PR_SET_PDEATHSIG, SIGKILL);
    LinuxCrashHandler::install ([]() noexcept { ::_exit (0); });
    const auto folder = getPluginsFolder();
    folder.createDirectory();
    return screenNextEntry (folder, createScreeningFormats());
}

juce::String screenNextEntry (const juce::File& folder, const juce::OwnedArray<juce::AudioPluginFormat>& formats,
                              int pauseMs)
{
    // Taken once: a result deleted meanwhile still counts as done in this run.
    const auto listing = folder.findChildFiles (juce::File::findFiles, false, "*.txt");
    const auto listFile = folder.getChildFile ("screening.txt");
    if (! listFile.existsAsFile())
        return "No screening information";

    const auto lines = juce::StringArray::fromLines (listFile.loadFileAsString());
    for (int pair = 0; pair < lines.size() / 2; ++pair)
    {
        const auto& id = lines[2 * pair];
        const auto& file = lines[2 * pair + 1];
        if (isScreened (folder, id, listing))
            continue;

        const auto result = folder.getChildFile (id + ".txt");
        result.create();
        juce::Thread::sleep (pauseMs);

        juce::OwnedArray<juce::PluginDescription> found;
        findTypesForEntry (formats, id, file, found);
        if (! found.isEmpty())
            writeScreeningText (result, makeDescriptionDocument (*found.getLast()));
        return {};
    }
    return "Success";
}
} // namespace corvane
