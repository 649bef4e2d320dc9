#pragma once

#include "Engine/Realtime/LockFreeQueue.h"
#include "Engine/Realtime/QueueCapacities.h"
#include "Plugins/ScreeningList.h"

#include <map>

namespace corvane
{
/** The scanner's folders, pauses and limits (milliseconds). */
struct PluginScannerOptions
{
    /** The user's plug-in folders, ";"-separated (the setting "pluginFolders64"). */
    juce::String pluginFolders;
    juce::String defaultFolders = getDefaultPluginFolders();
    /** Safe scan: after a child starts, then each of the five waits for its end. */
    int childStartPauseMs = 100;
    int childWaitMs = 5000;
    /** Unsafe scan: around making an entry's empty result file, and after the
        "Already" lines; one entry per tick. */
    int verifyPauseMs = 100;
    int createdPauseMs = 300;
    int alreadyPauseMs = 100;
    int tickMs = 400;
    /** How long the "version" child may take before it is killed. */
    int handshakeLimitMs = 10000;
    /** Attempts at an entry that leave no result file before it is given up. */
    int attemptsPerEntry = 2;
};

/** Screens every candidate plug-in of the screening list and reports its
    progress as lines of text, which the browser drains every 100 ms (a queue
    of 9 lines; when full the oldest line is dropped).

    The safe scan runs on the scanner's thread and screens each entry in a fresh
    child process, this very program started with "scan" (the screening
    worker), found by a handshake first: "version" must answer with this
    product, version and word size. A plug-in that crashes or hangs takes only
    the child down; the entry's result file tells. This thread only lists,
    starts children and reads files: it never loads a plug-in.

    The unsafe scan screens one entry per timer tick in this process, on the
    message thread; a plug-in that crashes ends the program.

    An entry whose attempts leave no result file (a child that cannot start, a
    folder that refuses the file) is tried attemptsPerEntry times, then given up
    with an empty result where one can be made. Deleting the scanner stops a
    safe scan within about 100 ms: it kills and reaps the running child.

    One scanner serves one scan. start and the timer: message thread; the lines
    are popped by one reader.
*/
class PluginScanner : public juce::Thread, public juce::Timer
{
public:
    using Options = PluginScannerOptions;
    using LineQueue = LockFreeQueue<juce::String, QueueCapacities::scannerLog>;

    explicit PluginScanner (Options options = {});
    ~PluginScanner() override;

    /** A safe scan with this executable, or an unsafe scan for "". Returns ""
        when started, "Invalid Executable" when the handshake failed. Once. */
    juce::String start (const juce::String& executablePath);

    /** The progress lines. */
    LineQueue& getLines() noexcept { return lines; }

    /** The safe scan (scanner thread). */
    void run() override;
    /** One step of the unsafe scan (message thread). */
    void timerCallback() override;

    /** Whether the stored executable answers "version" as this program does. */
    bool checkExecutableVersion();

private:
    /** False when the scan was asked to stop (the child is gone by then). */
    bool runChildScan (const ScreeningEntry& entry);
    void scanEntryInProcess (const juce::String& id, const juce::String& file);
    /** After an entry: counts an attempt without a result file and gives the
        entry up (out of the pending list) after the last attempt. */
    void checkResult (const juce::String& id, juce::StringPairArray& pendingList, std::map<juce::String, int>& attempts);
    /** Sleeps in slices, false as soon as a stop is requested. */
    bool pause (int ms);
    void push (const juce::String& line);

    const Options options;
    juce::String executablePath;
    LineQueue lines;
    juce::StringPairArray pending { true };
    ScreeningEntry current;
    std::map<juce::String, int> inProcessAttempts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginScanner)
};
} // namespace corvane
