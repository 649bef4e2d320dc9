/*
 * Covers scans started from the plug-in browser page, with the test driving every timer by hand.
 * stagePlugin links a bundle into a folder named in the settings, a click starts a safe or unsafe
 * scan, and tickUntilDone steps the scanner and the page until the scan ends. The checks cover the
 * console overlay and its log, lists rebuilt even when a scan ends unseen, a failed handshake, and
 * deleting the page while a child hangs.
 */
#include "BrowserFixture.h"

#include <unistd.h>

namespace corvane
{
using namespace corvane::test;

namespace
{
// The console's help text for a safe scan, compared in full.
const juce::String safeHelp =
    "The safe scanner can handle plugins that crash, hang or cause other problems during the scan. The fast scanner "
    "cannot deal with plugin problems and may crash Corvane. Dodgy plugins may cause error messages to pop up and "
    "block the scanner, so please close any dialogs that pops up.\n\nIn case you miss some plugins: make sure you "
    "added your plugin folder and that you run the matching 32/64 bit version of Corvane. (32-bit plugins are only "
    "visible to 32-bit hosts and 64-bit plugins are only visible to 64-bit hosts).";
// The console's help text for an unsafe scan, compared in full.
const juce::String unsafeHelp =
    "The unsafe scanner cannot handle dodgy plugins and if a plugin crash it will take down Corvane with it. Dodgy "
    "plugins may cause error messages to pop up and block the scanner, so please close any dialogs that pops up.\n\n"
    "In case you miss some plugins: make sure you added your plugin folder and that you run the matching 32/64 bit "
    "version of Corvane. (32-bit plugins are only visible to 32-bit hosts and 64-bit plugins are only visible to "
    "64-bit hosts).";

class PluginBrowserScanTest : public BrowserFixture
{
protected:
    /** A folder of the user's plug-in folders holding a link to `bundle`. */
    void stagePlugin (const juce::File& bundle)
    {
        const auto stage = dataHome.getChildFile ("stage");
        ASSERT_TRUE (stage.createDirectory());
        const auto link = stage.getChildFile (bundle.getFileName());
        // A symbolic link goes into the staged folder, so the bundle is scanned under its own file
        // name without being copied.
        ASSERT_EQ (::symlink (bundle.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
        // The scan reads its list of plug-in folders from this setting.
        controller->getSettingsFile().setValue ("pluginFolders64", stage.getFullPathName());
    }

    /** Ticks the page (and an unsafe scan) until the scan has ended, at most
        limitMs: past a hanging child's whole patience, so only a scan that
        never ends fails here. */
    void tickUntilDone (PluginBrowser& p, int limitMs = 120000)
    {
        // The deadline is on JUCE's millisecond counter, so the loop ends once limitMs has passed
        // even if the scan runs on.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
        do
        {
            // A running scanner timer is stepped directly; otherwise a short sleep gives a safe
            // scan's thread time to work.
            if (auto* scanner = p.getScanner(); scanner != nullptr && scanner->isTimerRunning())
                scanner->timerCallback();
            else
                juce::Thread::sleep (10);
            // The page's own tick is what notices the end of the scan and updates the console.
            p.timerCallback();
        } while (p.isScanRunning() && juce::Time::getMillisecondCounter() < deadline);
        EXPECT_FALSE (p.isScanRunning()) << "the scan did not end";
    }

    juce::Button* overlayClose() const
    {
        return window->getOverlay() != nullptr ? window->getOverlay()->getFirstButton() : nullptr;
    }
};
} // namespace

TEST_F (PluginBrowserScanTest, SafeScanShowsEveryLineInTheConsoleThenTheNewLists)
{
    stagePlugin (gainFixture());
    auto& p = open();
    ASSERT_EQ (p.getCategoryLists()[vstEffectCategory].size() + p.getCategoryLists()[vstInstrumentCategory].size(), 0);
    p.buttonClicked (&p.getButton (PluginBrowser::safeScanButton));
    ASSERT_NE (p.getScanner(), nullptr);
    EXPECT_TRUE (window->boxes.empty());
    EXPECT_EQ (window->getOverlay(), nullptr) << "the console waits for the next tick";

    // The first tick shows the console inside the main component's overlay.
    p.timerCallback();
    auto* console = p.getConsole();
    ASSERT_NE (console, nullptr);
    ASSERT_NE (window->getOverlay(), nullptr);
    EXPECT_EQ (window->getOverlay()->getTitle(), "Scanning for your Plugins");
    EXPECT_EQ (window->getOverlay()->getEmbeddedComponent(), console);
    ASSERT_NE (overlayClose(), nullptr);
    // The overlay's close button stays hidden while the scan runs.
    EXPECT_FALSE (overlayClose()->isVisible());
    EXPECT_EQ (console->helpEditor.getText(), safeHelp);

    // A SafePointer turns null if the console is deleted, so it shows whether the console outlived
    // the scan.
    juce::Component::SafePointer<PluginBrowser::ScannerConsole> kept (console);
    tickUntilDone (p);
    ASSERT_NE (kept, nullptr) << "the console stays until the user closes it";
    // The page lets go of the console once the scan ends, while the overlay keeps it.
    EXPECT_EQ (p.getConsole(), nullptr);
    EXPECT_TRUE (overlayClose()->isVisible());
    EXPECT_TRUE (kept->log.endsWith ("Scan Complete!\n")) << kept->log;
    EXPECT_EQ (kept->logEditor.getText(), kept->log);
    // The caret sits after the last character of the log.
    EXPECT_EQ (kept->logEditor.getCaretPosition(), kept->log.length());
    juce::String left;
    // pop returning 0 means no line was left in the scanner's queue; any leftover line is printed.
    EXPECT_EQ (p.getScanner()->getLines().pop (left), 0) << "undrained: " << left;

    const auto& effects = p.getCategoryLists()[vstEffectCategory];
    const auto& instruments = p.getCategoryLists()[vstInstrumentCategory];
    EXPECT_EQ (effects.size() + instruments.size(), 1);
}

// A scan over no plug-ins can begin and end between two ticks of the page, so
// the page never sees it running; the scan emptied the screening folder all
// the same. Each scan here has ended before the page's first tick.
TEST_F (PluginBrowserScanTest, AScanThatEndsBeforeTheFirstTickStillRebuildsTheLists)
{
    // Both kinds run in turn; each round writes a stale entry and opens a fresh page.
    for (const bool safe : { true, false })
    {
        SCOPED_TRACE (safe ? "safe" : "unsafe");
        writeScanned (description ("Stale", "VST3", false, "/plugins/Stale.vst3"));
        // The controller must know the stale plug-in before the scan, so that its removal can be
        // seen afterwards.
        controller->rebuildKnownPlugins();
        ASSERT_NE (controller->getModuleCatalogue().effectList.findByName ("Stale"), nullptr);
        auto& p = open();
        ASSERT_EQ (p.getCategoryLists()[vstEffectCategory].size(), 1);
        ASSERT_TRUE (tableNames (p).contains ("Stale"));

        p.buttonClicked (&p.getButton (safe ? PluginBrowser::safeScanButton : PluginBrowser::unsafeScanButton));
        auto* scanner = p.getScanner();
        ASSERT_NE (scanner, nullptr);
        ASSERT_TRUE (window->boxes.empty()) << window->boxes.front().second;
        if (safe)
        {
            // A safe scan works on its own thread; waiting without a time limit lets it finish
            // before the page ticks.
            ASSERT_TRUE (scanner->waitForThreadToExit (-1));
        }
        // Runs the scanner's own timer until it stops, still before any tick of the page.
        while (scanner->isTimerRunning())
            scanner->timerCallback();

        // The page's first tick comes after the scan has already ended.
        p.timerCallback();
        EXPECT_EQ (p.getConsole(), nullptr) << "a scan never seen running shows no console";
        EXPECT_EQ (window->getOverlay(), nullptr);
        EXPECT_FALSE (p.isScanRunning());
        EXPECT_EQ (p.getCategoryLists()[vstEffectCategory].size(), 0);
        EXPECT_FALSE (tableNames (p).contains ("Stale"));
        EXPECT_EQ (controller->getModuleCatalogue().effectList.findByName ("Stale"), nullptr);
    }
}

TEST_F (PluginBrowserScanTest, UnsafeScanRunsOnThePagesThread)
{
    auto& p = open();
    p.buttonClicked (&p.getButton (PluginBrowser::unsafeScanButton));
    ASSERT_NE (p.getScanner(), nullptr);
    p.timerCallback();
    ASSERT_NE (p.getConsole(), nullptr);
    EXPECT_EQ (p.getConsole()->helpEditor.getText(), unsafeHelp);
    juce::Component::SafePointer<PluginBrowser::ScannerConsole> kept (p.getConsole());
    tickUntilDone (p);
    ASSERT_NE (kept, nullptr);
    EXPECT_TRUE (kept->log.contains ("Scan Complete!")) << kept->log;
    EXPECT_TRUE (overlayClose()->isVisible());
}

TEST_F (PluginBrowserScanTest, FailedHandshakeShowsAnErrorAndNoConsole)
{
    // /bin/false exits at once, so the handshake with the child fails.
    factory.setup.ownExecutable = "/bin/false";
    auto& p = open();
    p.buttonClicked (&p.getButton (PluginBrowser::safeScanButton));
    ASSERT_EQ (window->boxes.size(), 1u);
    EXPECT_EQ (window->boxes[0], std::make_pair (juce::String ("Error"), juce::String ("Invalid Executable")));
    auto* scanner = p.getScanner();
    ASSERT_NE (scanner, nullptr);
    // Several ticks after the failure start neither a console nor a scan.
    for (int i = 0; i < 3; ++i)
        p.timerCallback();
    EXPECT_EQ (p.getConsole(), nullptr);
    EXPECT_FALSE (p.isScanRunning());
    // The failed scanner stays on the page rather than being replaced.
    EXPECT_EQ (p.getScanner(), scanner);
}

TEST_F (PluginBrowserScanTest, PageDeletedDuringAHangingScanReturnsPromptly)
{
    // Back to the default scanner options so the child's waits keep their full length; the default
    // folders are emptied again.
    factory.setup.scannerOptions = {};
    factory.setup.scannerOptions.defaultFolders = "";
    stagePlugin (hangBundle());
    auto& p = open();
    p.buttonClicked (&p.getButton (PluginBrowser::safeScanButton));
    p.timerCallback();
    ASSERT_TRUE (p.isScanRunning());
    // This wait lets the child get inside the load of the bundle.
    juce::Thread::sleep (300); // the child is loading the bundle that never returns

    // Far below the child's 25 s of patience, which is what this tells apart.
    const auto before = juce::Time::getMillisecondCounter();
    // Deleting the page while the child still hangs must return in under 12 seconds.
    window->deleteMainContent();
    EXPECT_LT (juce::Time::getMillisecondCounter() - before, 12000u);
    EXPECT_TRUE (logLines().contains ("<<"));
}
} // namespace corvane
