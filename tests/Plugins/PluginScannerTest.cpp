/*
 * Tests the plug-in scanner in its two modes. In the threaded mode, a child program is first
 * checked by a version handshake and then screens each staged entry, one child at a time. In the
 * unsafe mode, a timer screens one entry per tick inside this process, and here the ticks are
 * called directly. Each test stages bundles or folders, starts the scanner, drains its output
 * lines and compares them with an expected list. Most tests then read result files from the
 * plugins folder or check that no child process is left, zombies included.
 */
#include "Plugins/ScreeningFixture.h"
#include "Support/ScopedGuiForTests.h"

namespace corvane
{
namespace
{
using PluginScannerTest = test::ScreeningFixture;

// Five lines, one for each 5 s step up to 25 s. These are the waits shown for an entry before it
// is reported as not responding.
juce::StringArray waitingLines()
{
    juce::StringArray lines;
    for (int seconds = 5; seconds <= 25; seconds += 5)
        lines.add ("... waiting for plugin to respond... (" + juce::String (seconds) + " seconds) ");
    return lines;
}

/** The scan's lines less the waiting lines of entries that answered in the
    end: how often a healthy child is waited for depends on the machine's load,
    not on the scanner. */
juce::StringArray withoutWaitsForAnswers (const juce::StringArray& lines)
{
    // A run of waiting lines is held back until the next other line decides its fate. For
    // [Scanning X, wait 5 s, Scanning Y] the wait is dropped. For [Scanning H, waits 5 to 25 s, H
    // did not respond] all five waits are kept.
    juce::StringArray kept, pendingWaits;
    for (const auto& line : lines)
    {
        if (line.startsWith ("... waiting for plugin to respond..."))
        {
            pendingWaits.add (line);
            continue;
        }
        if (line.contains ("did not respond"))
            kept.addArray (pendingWaits);
        pendingWaits.clear();
        kept.add (line);
    }
    // Waits that no later line settles stay in the list, so a scan that stops mid-wait still shows
    // them.
    kept.addArray (pendingWaits);
    return kept;
}

/** Lines one after another, for comparisons that show the whole list. */
juce::String joined (const juce::StringArray& lines) { return "\n" + lines.joinIntoString ("\n"); }
} // namespace

// The handshake must report this product, this version and 64 bit. Anything else, including no
// answer, a folder or a missing file, is refused before a thread starts.
TEST_F (PluginScannerTest, TheHandshakeAcceptsOnlyThisProgram)
{
    const auto folder = stageFolder ("a folder");
    const std::pair<const char*, juce::File> refused[] = {
        { "missing", scratch.getChildFile ("missing") },
        { "folder", folder },
        { "32 bit", script ("answers-32", "echo 'VERSION Corvane 1.2.1 32'") },
        { "other version", script ("answers-other", "echo 'VERSION Corvane 1.2.0 64'") },
        { "silent", script ("answers-nothing", "exit 0") },
    };
    for (const auto& [name, executable] : refused)
    {
        PluginScanner scanner (stageOnly());
        EXPECT_EQ (scanner.start (executable.getFullPathName()), "Invalid Executable") << name;
        EXPECT_FALSE (scanner.isThreadRunning()) << name;
    }

    // The accepted script prints another line first, so the VERSION line need not come first.
    for (const auto& accepted : { program(), script ("answers-among-others", "echo hello\necho 'VERSION Corvane 1.2.1 64'") })
    {
        PluginScanner scanner (stageOnly());
        EXPECT_EQ (scanner.start (accepted.getFullPathName()), "");
        // The stage is empty, so a good handshake is followed only by the completion line.
        EXPECT_EQ (drainUntilDone (scanner), juce::StringArray ("Scan Complete!"));
    }
}

// The child sleeps far longer than the 200 ms limit. start must give up after at least that limit,
// and the empty child list shows the child was both killed and reaped rather than left as a
// zombie.
TEST_F (PluginScannerTest, AHandshakeChildThatNeverEndsIsKilledAndReaped)
{
    auto options = stageOnly();
    options.handshakeLimitMs = 200;
    PluginScanner scanner (options);
    const auto started = juce::Time::getMillisecondCounter();
    EXPECT_EQ (scanner.start (script ("never-ends", "exec sleep 600").getFullPathName()), "Invalid Executable");
    EXPECT_GE (juce::Time::getMillisecondCounter() - started, 200u);
    EXPECT_EQ (childProcesses(), juce::StringArray());
}

// Crashing, hanging and empty bundles each cost only their child; the fixture's
// result describes the bundle by the path it was found under.
TEST_F (PluginScannerTest, ASafeScanReportsEachKindOfPluginAndGoesOn)
{
    for (const auto* name : { "Abort", "Hang", "NoFactory" })
        stageLink (failingBundle (name));
    const auto fixture = stageLink (gainFixture());
    // An empty folder named like a bundle is an entry too, and it fails to open like the broken
    // bundles.
    stageFolder ("Empty.vst3");

    auto options = stageOnly();
    options.childStartPauseMs = 20;
    // The hanging bundle costs the full default patience: any shorter wait
    // would also be all that the healthy fixture gets on a busy machine.
    PluginScanner scanner (options);
    ASSERT_EQ (scanner.start (program().getFullPathName()), "");

    // The expected lines run in id order, not in the order the entries were staged. GainFixture
    // has no error line because it is screened successfully.
    juce::StringArray expected { "Scanning: VST3_Abort", couldNotOpen ("VST3_Abort"),
                                 "Scanning: VST3_Empty", couldNotOpen ("VST3_Empty"),
                                 "Scanning: VST3_GainFixture",
                                 "Scanning: VST3_Hang" };
    expected.addArray (waitingLines());
    expected.addArray ({ "... Error: VST3_Hang did not respond. Are you sure it's correctly installed?",
                         "Scanning: VST3_NoFactory", couldNotOpen ("VST3_NoFactory"), "Scan Complete!" });
    // Only the Hang entry's waits survive the filter, because they are followed by its "did not
    // respond" line.
    EXPECT_EQ (joined (withoutWaitsForAnswers (drainUntilDone (scanner))), joined (expected));

    juce::PluginDescription description;
    const auto element = juce::XmlDocument::parse (pluginsFolder().getChildFile ("VST3_GainFixture.txt"));
    ASSERT_NE (element, nullptr);
    ASSERT_TRUE (description.loadFromXml (*element));
    EXPECT_EQ (description.name, "GainFixture");
    // The description names the link in the stage, not the fixture's real location.
    EXPECT_EQ (description.fileOrIdentifier, fixture.getFullPathName());
    // Each failing entry is left with a zero-size result.
    for (const auto* id : { "VST3_Abort", "VST3_Empty", "VST3_Hang", "VST3_NoFactory" })
        EXPECT_EQ (pluginsFolder().getChildFile (juce::String (id) + ".txt").getSize(), 0) << id;
    EXPECT_EQ (childProcesses(), juce::StringArray());
}

/** Two entries screened by a stand-in that answers the handshake and writes no result. */
class SilentWorkerScan : public test::ScreeningFixture
{
protected:
    std::unique_ptr<PluginScanner> scanner;

    // Two empty bundles are staged, and the worker script answers the handshake but never writes a
    // result file.
    void SetUp() override
    {
        ScreeningFixture::SetUp();
        stageFolder ("One.vst3");
        stageFolder ("Two.vst3");
        auto options = stageOnly();
        options.childStartPauseMs = 0;
        scanner = std::make_unique<PluginScanner> (options);
        ASSERT_EQ (scanner->start (silentWorker().getFullPathName()), "");
    }
    // The scanner is destroyed before the base TearDown deletes the scratch folder, so it ends
    // while its folders still exist.
    void TearDown() override
    {
        scanner.reset();
        ScreeningFixture::TearDown();
    }
};

// Each entry yields three lines per try, over two tries, plus one skip line: 2 × (3 × 2 + 1) + 1 =
// 15 lines in all.
TEST_F (SilentWorkerScan, AnEntryWithoutAResultIsTriedTwiceThenSkipped)
{

    juce::StringArray expected;
    for (const auto* id : { "VST3_One", "VST3_Two" })
    {
        // The expected text follows the scanner's spelling exactly.
        const auto missing = "Error: Couldnt find " + pluginsFolder().getChildFile (juce::String (id) + ".txt").getFullPathName();
        for (int attempt = 0; attempt < 2; ++attempt)
            expected.addArray ({ "Scanning: " + juce::String (id), couldNotOpen (id), missing });
        expected.add ("... Error: " + juce::String (id) + " gave no result, skipped");
    }
    expected.add ("Scan Complete!");
    EXPECT_EQ (joined (drainUntilDone (*scanner)), joined (expected));
    EXPECT_EQ (pluginsFolder().getChildFile ("VST3_One.txt").getSize(), 0);
}

TEST_F (SilentWorkerScan, LinesLeftUndrainedKeepTheNewestNine)
{
    // Waits up to 30 s for the thread to end before looking at the lines.
    for (int i = 0; i < 3000 && scanner->isThreadRunning(); ++i)
        juce::Thread::sleep (10);
    ASSERT_FALSE (scanner->isThreadRunning());

    // Of 15 lines (see the retry test) the last 9: the end of the first entry, then the second.
    const auto lines = popAll (*scanner);
    ASSERT_EQ (lines.size(), 9) << joined (lines);
    EXPECT_EQ (lines[0], "... Error: VST3_One gave no result, skipped");
    EXPECT_EQ (lines[1], "Scanning: VST3_Two");
    EXPECT_EQ (lines[8], "Scan Complete!");
}

TEST_F (PluginScannerTest, DeletingTheScannerDuringAHangEndsThatChildAtOnce)
{
    stageLink (failingBundle ("Hang"));
    auto scanner = std::make_unique<PluginScanner> (stageOnly());
    ASSERT_EQ (scanner->start (program().getFullPathName()), "");
    // Waits up to 60 s for the Hang entry's result file, then checks that a child is alive, so the
    // reset lands while the hanging child runs.
    const auto result = pluginsFolder().getChildFile ("VST3_Hang.txt");
    for (int i = 0; i < 6000 && ! result.existsAsFile(); ++i)
        juce::Thread::sleep (10);
    ASSERT_TRUE (result.existsAsFile());
    ASSERT_FALSE (childProcesses().isEmpty());

    const auto started = juce::Time::getMillisecondCounter();
    scanner.reset();
    // Finishing well under the 25 s patience shows that destruction ends the child instead of
    // waiting for it.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 12000u) << "the default patience is 25 s";
    EXPECT_EQ (childProcesses(), juce::StringArray());
}

TEST_F (PluginScannerTest, AFolderThatCannotBeMadeEndsTheScanAtOnce)
{
    // The fixture's data home is released first so the scoped one below replaces it.
    scopedHome.reset();
    // A path under /proc cannot be created, so the plugins folder never exists.
    test::ScopedDataHome unwritable (juce::File ("/proc/no-such-process/data"));
    stageFolder ("One.vst3");

    juce::StringPairArray pending;
    buildScreeningList (pending, stage.getFullPathName(), "");
    // Neither the list file nor any pending entry appears, yet the scan still ends with just the
    // completion line.
    EXPECT_FALSE (getPluginsFolder().getChildFile ("screening.txt").exists());
    EXPECT_TRUE (nextUnscreenedEntry (pending).isEmpty());

    PluginScanner scanner (stageOnly());
    ASSERT_EQ (scanner.start (program().getFullPathName()), "");
    EXPECT_EQ (drainUntilDone (scanner), juce::StringArray ("Scan Complete!"));
}

/** The unsafe scan, one tick at a time on this thread (the message thread). */
class UnsafeScanTest : public test::ScreeningFixture
{
protected:
    test::ScopedGuiForTests gui;

    // Clears every pause, so each tick does its work at once.
    PluginScanner::Options noPauses() const
    {
        auto options = stageOnly();
        options.verifyPauseMs = options.createdPauseMs = options.alreadyPauseMs = 0;
        return options;
    }
};

// An empty path makes start use the timer instead of a thread.
TEST_F (UnsafeScanTest, EachTickScreensOneEntryInThisProcess)
{
    const auto fixture = stageLink (gainFixture());
    const auto noFactory = stageLink (failingBundle ("NoFactory"));
    PluginScanner scanner (noPauses());
    ASSERT_EQ (scanner.start (""), "");
    EXPECT_FALSE (scanner.isThreadRunning());
    EXPECT_TRUE (scanner.isTimerRunning());

    // Calling timerCallback directly runs exactly one tick on this thread.
    scanner.timerCallback();
    EXPECT_EQ (popAll (scanner), juce::StringArray ("Scanning: VST3_GainFixture", "Verifying: VST3_GainFixture"));
    juce::PluginDescription description;
    const auto element = juce::XmlDocument::parse (pluginsFolder().getChildFile ("VST3_GainFixture.txt"));
    ASSERT_NE (element, nullptr);
    ASSERT_TRUE (description.loadFromXml (*element));
    EXPECT_EQ (description.fileOrIdentifier, fixture.getFullPathName());

    scanner.timerCallback();
    // In this mode, the failing entry's error names its full path rather than its id, and its
    // result file is still created.
    EXPECT_EQ (popAll (scanner),
               juce::StringArray ("Scanning: VST3_NoFactory", "Verifying: VST3_NoFactory",
                                  "... Error: " + noFactory.getFullPathName()
                                      + " could not be opened. Are you sure it's correctly installed?"));
    EXPECT_TRUE (pluginsFolder().getChildFile ("VST3_NoFactory.txt").existsAsFile());

    // The third tick finds no entry left, reports completion and stops the timer.
    scanner.timerCallback();
    EXPECT_EQ (popAll (scanner), juce::StringArray ("Scan Complete!"));
    EXPECT_FALSE (scanner.isTimerRunning());
}

TEST_F (UnsafeScanTest, NoCandidatesCompleteOnTheFirstTick)
{
    PluginScanner scanner (noPauses());
    ASSERT_EQ (scanner.start (""), "");
    scanner.timerCallback();
    EXPECT_EQ (popAll (scanner), juce::StringArray ("Scan Complete!"));
    EXPECT_FALSE (scanner.isTimerRunning());
}

// Each way of scanning ignores the other's entry point.
TEST_F (UnsafeScanTest, TheThreadNeedsAPathAndTheTickNeedsNone)
{
    stageLink (failingBundle ("NoFactory"));
    PluginScanner withoutPath (noPauses());
    withoutPath.run();
    EXPECT_TRUE (popAll (withoutPath).isEmpty());
    EXPECT_FALSE (pluginsFolder().exists());

    PluginScanner withPath (noPauses());
    ASSERT_EQ (withPath.start (scratch.getChildFile ("missing").getFullPathName()), "Invalid Executable");
    withPath.timerCallback();
    EXPECT_TRUE (popAll (withPath).isEmpty());
    EXPECT_FALSE (withPath.isThreadRunning());
    EXPECT_FALSE (withPath.isTimerRunning());
}
} // namespace corvane
