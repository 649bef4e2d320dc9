/*
 * Runs one plug-in screening scan in one of two modes, chosen by start. With an executable path, a
 * handshake checks the program, and run walks the pending list on the scanner thread, starting one
 * "scan" child per entry. With an empty path, the message-thread timer screens one entry per tick
 * in this process. executablePath decides which of run and timerCallback does any work. Both modes
 * share checkResult, which counts failed attempts per id and gives an entry up. Both report
 * through push.
 */
#include "Plugins/PluginScanner.h"

#include "Engine/Platform/ProductIdentity.h"
#include "Plugins/ScreeningFormats.h"

namespace corvane
{
namespace
{
/** How often a safe scan's waits look at the stop request. */
constexpr int stopCheckMs = 100;
/** A killed child is gone at once; this only bounds a wait on a stuck kernel. */
constexpr int reapLimitMs = 5000;
/** The destructor's wait for the thread, which leaves within stopCheckMs
    unless the file system itself hangs. */
constexpr int threadStopLimitMs = 10000;

void killAndReap (juce::ChildProcess& child)
{
    // The wait after kill is bounded by reapLimitMs, so a stuck process cannot hold the caller
    // longer than that.
    child.kill();
    child.waitForProcessToFinish (reapLimitMs);
}

juce::File resultFileFor (const juce::String& id)
{
    return getPluginsFolder().getChildFile (id + ".txt");
}
} // namespace

PluginScanner::PluginScanner (Options o) : juce::Thread ("Plugin scanner thread"), options (std::move (o)) {}

// The timer stops first so no tick runs during teardown. stopThread then waits up to
// threadStopLimitMs while run's pauses and waits notice the request.
PluginScanner::~PluginScanner()
{
    stopTimer();
    signalThreadShouldExit();
    stopThread (threadStopLimitMs);
}

juce::String PluginScanner::start (const juce::String& path)
{
    // Stored before the check, since checkExecutableVersion reads it and run and timerCallback
    // branch on it.
    executablePath = path;
    if (path.isNotEmpty())
    {
        if (! checkExecutableVersion())
            return "Invalid Executable";
        startThread();
        return {};
    }
    // The list is built and the first entry picked here, so the first tick, after tickMs, already
    // has an entry.
    buildScreeningList (pending, options.pluginFolders, options.defaultFolders);
    current = nextUnscreenedEntry (pending);
    startTimer (options.tickMs);
    return {};
}

bool PluginScanner::checkExecutableVersion()
{
    // Only an absolute path to an existing file is started.
    if (! juce::File::isAbsolutePath (executablePath) || ! juce::File (executablePath).existsAsFile())
        return false;
    juce::ChildProcess child;
    if (! child.start (juce::StringArray { executablePath, "version" }, juce::ChildProcess::wantStdOut))
        return false;
    // Bounded: a child that never ends would otherwise hold the message thread for good.
    if (! child.waitForProcessToFinish (options.handshakeLimitMs))
    {
        killAndReap (child);
        return false;
    }
    // The output need only contain the line "VERSION <product> <version> 64"; other text around it
    // is allowed.
    return child.readAllProcessOutput().contains ("VERSION " + getProductName() + " " + getVersionText() + " 64");
}

void PluginScanner::run()
{
    if (executablePath.isEmpty())
        return;
    juce::StringPairArray pendingList (true);
    buildScreeningList (pendingList, options.pluginFolders, options.defaultFolders,
                        [this] { return threadShouldExit(); });
    std::map<juce::String, int> attempts;
    // nextUnscreenedEntry rereads the folder each time, so an entry drops out once its result file
    // exists or checkResult removes it.
    for (auto entry = nextUnscreenedEntry (pendingList); ! entry.isEmpty(); entry = nextUnscreenedEntry (pendingList))
    {
        if (threadShouldExit())
            return;
        push ("Scanning: " + entry.id);
        // False only on a stop; a child that hung or failed still returns true so that its result
        // is checked.
        if (! runChildScan (entry))
            return;
        checkResult (entry.id, pendingList, attempts);
    }
    if (! threadShouldExit())
        push ("Scan Complete!");
}

bool PluginScanner::runChildScan (const ScreeningEntry& entry)
{
    juce::ChildProcess child;
    // No pipes: nothing reads the child's output, and a full pipe would stop a
    // chatty plug-in until it looked hung. The entry's path reaches the child
    // through the list file, never through its command line.
    const bool started = child.start (juce::StringArray { executablePath, "scan" }, 0);
    // Kills only a child that started, and returns false for runChildScan to pass up.
    const auto stop = [&child, started]
    {
        if (started)
            killAndReap (child);
        return false;
    };
    if (! pause (options.childStartPauseMs))
        return stop();

    if (started)
    {
        bool ended = false;
        // Five waits of childWaitMs each, labelled 5 to 25 seconds. Each wait is cut into slices
        // of at most stopCheckMs, about 50 slices at the default 5000 ms.
        for (int seconds = 5; seconds <= 25 && ! ended; seconds += 5)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) options.childWaitMs;
            for (;;)
            {
                // Unsigned subtraction stays correct across the counter's wrap-around; the cast
                // makes an overrun negative, and jlimit then waits zero.
                const auto left = (int) (deadline - juce::Time::getMillisecondCounter());
                ended = child.waitForProcessToFinish (juce::jlimit (0, stopCheckMs, left));
                // left <= stopCheckMs means the slice just taken used the last of this wait.
                if (ended || threadShouldExit() || left <= stopCheckMs)
                    break;
            }
            if (threadShouldExit())
                return stop();
            if (! ended)
                push ("... waiting for plugin to respond... (" + juce::String (seconds) + " seconds) ");
        }
        // A child still running after the fifth wait is killed. true lets checkResult count the
        // attempt.
        if (! ended)
        {
            push ("... Error: " + entry.id + " did not respond. Are you sure it's correctly installed?");
            killAndReap (child);
            return true;
        }
    }
    // A missing or empty result file means the child wrote no description.
    if (resultFileFor (entry.id).loadFileAsString().isEmpty())
        push ("... Error: " + entry.id + " could not be opened. Are you sure it's a 64bit plugin? and it's correctly installed?");
    return true;
}

void PluginScanner::timerCallback()
{
    if (executablePath.isNotEmpty())
        return;
    if (current.isEmpty())
    {
        push ("Scan Complete!");
        stopTimer();
        return;
    }
    push ("Scanning: " + current.id);
    scanEntryInProcess (current.id, current.file);
    // Run after the load, so an entry whose result file could not be made is retried on later
    // ticks until attemptsPerEntry is reached.
    checkResult (current.id, pending, inProcessAttempts);
    current = nextUnscreenedEntry (pending);
}

void PluginScanner::scanEntryInProcess (const juce::String& id, const juce::String& file)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto result = resultFileFor (id);
    // Files naming one of the own products skip the result-file step but are still loaded below.
    if (! isOwnProductPluginName (file))
    {
        if (! result.existsAsFile())
        {
            push ("Verifying: " + id);
            juce::Thread::sleep (options.verifyPauseMs);
            // Made empty before the load, so a crash during loading leaves an empty file, which
            // counts the entry as screened.
            writeScreeningText (result, {});
            juce::Thread::sleep (options.createdPauseMs);
        }
        else
        {
            // More than four characters counts as a written description; anything shorter counts
            // as a failure.
            push ((result.loadFileAsString().length() > 4 ? "Already verified: " : "Already failed: ") + id);
            juce::Thread::sleep (options.alreadyPauseMs);
        }
    }

    juce::OwnedArray<juce::PluginDescription> found;
    findTypesForEntry (createScreeningFormats(), id, file, found);
    if (found.isEmpty())
        push ("... Error: " + file + " could not be opened. Are you sure it's correctly installed?");
    for (const auto* type : found)
        writeDescriptionFile (result.getParentDirectory(), *type);
}

void PluginScanner::checkResult (const juce::String& id, juce::StringPairArray& pendingList,
                                 std::map<juce::String, int>& attempts)
{
    const auto result = resultFileFor (id);
    // Any result file, empty or not, ends the entry.
    if (result.existsAsFile())
        return;
    push ("Error: Couldnt find " + result.getFullPathName());
    // Counts start at zero per id. With attemptsPerEntry 2, the first missing result returns here
    // and the second gives up.
    if (++attempts[id] < options.attemptsPerEntry)
        return;
    // Given up: the empty result (where the folder takes one) also moves the
    // next child past this entry, and the pending list no longer offers it.
    push ("... Error: " + id + " gave no result, skipped");
    writeScreeningText (result, {});
    // Removing the id is what ends the retries when the folder refuses the file.
    pendingList.remove (juce::StringRef (id));
}

bool PluginScanner::pause (int ms)
{
    // Sleeps in slices: 250 ms becomes 100, 100, then 50.
    for (int left = ms; left > 0 && ! threadShouldExit(); left -= stopCheckMs)
        juce::Thread::sleep (juce::jmin (left, stopCheckMs));
    return ! threadShouldExit();
}

void PluginScanner::push (const juce::String& line) { lines.pushDroppingOldest (line); }
} // namespace corvane
