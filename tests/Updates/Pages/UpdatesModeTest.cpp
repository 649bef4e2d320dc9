/*
 * Exercises the page that offers a new program version. A fixture gives the main window a home
 * folder of its own, opens the page through a factory the way the program does, and drives it by
 * calling its button handler and ticking by hand. Each test serves the page's requests from a
 * loopback HTTP server with canned replies and waits for the client's background work. It then
 * checks the page's controls, the message box waiting on the main component, the login overlay,
 * and the files written under the home and user folders. Tests that loop over cases reset the
 * window at the end of each case, so the next open builds a fresh one.
 */
#include "Engine/Platform/ProductIdentity.h"
#include "Gui/KRProgressBar.h"
#include "Gui/MainWindowFixture.h"
#include "Gui/Panels/LogoComponent.h"
#include "Updates/Pages/TWLoginComponent.h"
#include "Updates/Pages/UpdatesMode.h"
#include "Updates/UpdateMessage.h"
#include "Updates/ZipFixtures.h"

#include <sys/stat.h>

namespace corvane
{
using namespace corvane::test;

namespace
{
// A twelve-character ticket. The case table below expects this form to pass the page's ticket
// rules, while "abc" and "Not-A-Ticket" are refused before any request.
const juce::String ticket = "abcdefghijkl";
// The package name the page is expected to derive for version 1.3.0. It is both the last part of
// the download path and the name of the saved file.
const juce::String package = "Corvane-1.3.0-Linux.zip";

// Builds a small valid ZIP archive and returns its raw bytes as a string, so it can serve as a
// reply body; a reply that is not an archive is treated as a broken download.
std::string packageBytes()
{
    const auto zip = ZipMaker::make ({ { "Corvane/Corvane", "#!/bin/sh\necho new\n" }, { "Corvane/README", "1.3.0" } });
    return { static_cast<const char*> (zip.getData()), zip.getSize() };
}

// Lets the window build a real UpdatesMode when it switches to the updates section; the fixture
// hands it to build, and the window passes in the reported new-version message.
class UpdatesFactory : public SectionFactory
{
public:
    std::unique_ptr<juce::Component> createUpdatesPage (const UpdateCheckerNewVersionMessage& payload, MainComponent& main,
                                                        TarnwickInterface& controller) override
    {
        return std::make_unique<UpdatesMode> (main, controller, payload);
    }
};

/** The main window over a home folder of its own, with the updates page
    opened the way the program opens it: once recognition runs, on the tick
    after a new version was reported. */
class UpdatesModeTest : public MainWindowFixture
{
protected:
    // Points HOME at a folder under dataHome after the base setup, so the page saves into a
    // Downloads folder the test created and can inspect. The previous value is kept so it can be
    // restored.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (const char* old = std::getenv ("HOME"))
            previousHome = old;
        // createDirectory also makes the missing home folder above Downloads. The fallback test
        // later swaps Downloads for a plain file.
        ASSERT_TRUE (downloads().createDirectory());
        ::setenv ("HOME", home().getFullPathName().toRawUTF8(), 1);
    }

    // Mirrors SetUp in reverse: the window is torn down before HOME is set back.
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        ::setenv ("HOME", previousHome.toRawUTF8(), 1);
    }

    juce::File home() const { return dataHome.getChildFile ("home"); }
    juce::File downloads() const { return home().getChildFile ("Downloads"); }
    // The application's own data folder, where the page saves the package when Downloads cannot be
    // written.
    juce::File updates() const { return userFolder().getChildFile ("Updates"); }

    // Builds the window as version 1.2.1, with the ticket stored under the "serverslot" setting
    // (none when slot is empty), reports version as new, and returns the page that comes up. As
    // the class comment says, the page appears only on a tick that follows both the handled
    // message and the resumed recognition, hence this order.
    UpdatesMode& open (const LoopbackHttpServer& server, const juce::String& slot = {},
                       const juce::String& version = "1.3.0")
    {
        juce::StringPairArray settings;
        if (slot.isNotEmpty())
            settings.set ("serverslot", slot);
        build (juce::String ("1.2.1"), nullptr, &factory, settings);
        // Only the test's own ticks install boxes: the window's timer would race the checks.
        main->stopTimer();
        tick();
        UpdateMessage::List messages;
        messages.add (new UpdateCheckerNewVersionMessage (
            server.address ({}).fromFirstOccurrenceOf ("http://", false, false), version,
            { "Faster tracking", "Two new amps" }));
        main->handleUpdateMessages (messages);
        controller->resumeRecognition();
        tick();
        auto* page = dynamic_cast<UpdatesMode*> (main->getSection());
        EXPECT_NE (page, nullptr);
        return *page;
    }

    // Calls the listener directly rather than simulating a mouse click, so the click is handled at
    // once on the test's thread.
    static void click (UpdatesMode& page, juce::Button& button) { page.buttonClicked (&button); }

    /** Generous: the client's worker runs at the lowest priority. */
    static void waitUntilIdle (const VorlanClient& client)
    {
        // Runs the message loop in 10 ms slices while the client is busy, up to 6000 slices (about
        // a minute), so replies handed to the message thread get processed.
        for (int i = 0; i < 6000 && client.isBusy(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        ASSERT_FALSE (client.isBusy());
    }

    // Returns "Title: text" of the waiting or shown box, or an empty string when there is neither;
    // expectations compare against this form.
    juce::String pendingBox() const
    {
        // The main component's timer may already have put the box on screen.
        const auto* box = main->getPendingMessageBox() != nullptr ? main->getPendingMessageBox() : main->getMessageBox();
        return box != nullptr ? box->getTitle() + ": " + box->getText() : juce::String();
    }

    // The login component inside the main window's overlay, or null when no overlay is open or it
    // holds something else.
    TWLoginComponent* login() const
    {
        auto* overlay = main->getOverlay();
        return overlay != nullptr ? dynamic_cast<TWLoginComponent*> (overlay->getEmbeddedComponent()) : nullptr;
    }

    UpdatesFactory factory;
    juce::String previousHome;
};

// True only when stat succeeds and any of the owner, group or other execute bits (mask 0111) is
// set; a missing file counts as not executable.
bool isExecutable (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & 0111) != 0;
}
} // namespace

// Checks the page as first offered. The window turns recognition off (mode 0) and logs ">>", the
// address and package name are derived, no ticket is known, and Download and Continue are the
// actions on show. The bounds below recompute the layout from the row height r and the width w.
TEST_F (UpdatesModeTest, TheOfferedPageAndItsLayout)
{
    LoopbackHttpServer server ({ { 200, "" } });
    auto& page = open (server);
    EXPECT_EQ (page.getName(), "Updates");
    EXPECT_EQ (controller->getPlayer()->getRecognitionMode(), 0);
    EXPECT_TRUE (logLines().contains (">>"));
    EXPECT_EQ (page.getBaseAddress(), server.address ({}));
    EXPECT_EQ (page.getPackageFileName(), package);
    EXPECT_TRUE (page.getTicket().isEmpty());
    ASSERT_EQ (page.getNumWhatsNewLines(), 2);
    EXPECT_EQ (page.getWhatsNewLabel (1).getText(), "Two new amps");
    EXPECT_EQ (page.getWhatsNewLabel (0).getFont().getTypefaceName(), "bebas");
    EXPECT_EQ (page.getNewLogo().getVersionText(), "1.3.0");
    EXPECT_TRUE (page.getDownloadButton().isVisible());
    EXPECT_FALSE (page.getReadyLabel().isVisible());
    EXPECT_FALSE (page.getProgressBar().isVisible());
    EXPECT_TRUE (page.getContinueButton().isEnabled());
    EXPECT_EQ (page.getDownloadButton().getTooltip(), "Download the new Corvane package");
    EXPECT_EQ (page.getContinueButton().getTooltip(), "Exit this screen...");

    const int r = resources->rowHeight, w = page.getWidth();
    // y0 adds up the rows above the version area (2r + 8r + 4r = 14r), and the button row y1 sits
    // 5.5 rows lower, truncated to int. With r = 20 this gives y0 = 280 and y1 = 390.
    const int y0 = 2 * r + 8 * r + 4 * r, y1 = y0 + (int) (5.5 * r);
    EXPECT_EQ (page.getWhatsNewLabel (1).getBounds(), juce::Rectangle<int> (0, 6 * r, w, 4 * r));
    EXPECT_EQ (page.getCurrentVersionLabel().getBounds(), juce::Rectangle<int> ((int) (0.55 * w), y0, (int) (0.4 * w), (int) (1.5 * r)));
    EXPECT_EQ (page.getNewLogo().getBounds(), juce::Rectangle<int> ((int) (0.05 * w), y0 + (int) (1.5 * r), (int) (0.4 * w), 2 * r));
    EXPECT_EQ (page.getDownloadButton().getBounds(), juce::Rectangle<int> (3 * r + (int) (0.2 * w), y1, 5 * r, r));
    // The progress bar takes the download button's exact place; the tests below show one or the
    // other.
    EXPECT_EQ (page.getProgressBar().getBounds(), page.getDownloadButton().getBounds());
    EXPECT_EQ (page.getStayLabel().getBounds(), juce::Rectangle<int> (3 * r + w / 2, y1, 20 * r, r));
    EXPECT_EQ (page.getContinueButton().getBounds(), juce::Rectangle<int> (3 * r + (int) (0.2 * w) + w / 2, y1, 5 * r, r));

    // The pixel probes find a one-pixel line across the page at y = 13r (one row above y0), and a
    // one-pixel line at x = w/2 that reaches the bottom but not above 13r.
    const auto image = page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff555555));
    EXPECT_EQ (image.getPixelAt (2, 13 * r), juce::Colour (0xff868686));
    EXPECT_EQ (image.getPixelAt (2, 13 * r + 1), juce::Colour (0xff555555));
    EXPECT_EQ (image.getPixelAt (w / 2, page.getHeight() - 2), juce::Colour (0xff868686));
    EXPECT_EQ (image.getPixelAt (w / 2 + 1, page.getHeight() - 2), juce::Colour (0xff555555));
    EXPECT_EQ (image.getPixelAt (w / 2, 13 * r - 2), juce::Colour (0xff555555));
}

// Without a ticket, Download opens the login overlay bound to this page, and the client's only
// request is to "/hello". Its reply gives the page a server key, and Continue stays enabled
// throughout.
TEST_F (UpdatesModeTest, WithoutATicketDownloadOpensTheLoginAndAsksForTheServerKey)
{
    LoopbackHttpServer server ({ { 200, "c2VydmVyIGtleQ==" } });
    auto& page = open (server);
    click (page, page.getDownloadButton());
    ASSERT_NE (login(), nullptr);
    EXPECT_EQ (&login()->getUpdatesPage(), static_cast<VorlanClient*> (&page));
    EXPECT_EQ (main->getOverlay()->getTitle(), "Authenticate");
    EXPECT_EQ (main->getOverlay()->getFirstButton()->getButtonText(), "Cancel");
    // With clicksClose false, a click on the shade behind the overlay does not close the login.
    EXPECT_FALSE (main->getShade().clicksClose);
    auto& overlay = *main->getOverlay();
    const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (overlay.getWidth() / 2, 2), juce::Colour (0xffc8c8c8));

    waitUntilIdle (page);
    ASSERT_EQ (server.getNumRequests(), 1);
    EXPECT_EQ (server.getRequests()[0].path, "/hello");
    EXPECT_TRUE (page.hasServerKey());
    EXPECT_TRUE (page.getContinueButton().isEnabled());
}

// A 202 reply to the download request refuses the ticket: the page forgets it and opens the login.
// The second canned reply serves the login's follow-up request, hence ASSERT_GE rather than an
// exact count.
TEST_F (UpdatesModeTest, ARefusedTicketOpensTheLoginAndIsForgotten)
{
    LoopbackHttpServer server ({ { 202, "refused" }, { 200, "c2VydmVyIGtleQ==" } });
    auto& page = open (server, ticket);
    EXPECT_EQ (page.getTicket(), ticket);
    click (page, page.getDownloadButton());
    // While the download request runs, the progress bar replaces the Download button and Continue
    // is disabled.
    EXPECT_FALSE (page.getContinueButton().isEnabled());
    EXPECT_TRUE (page.getProgressBar().isVisible());
    EXPECT_FALSE (page.getDownloadButton().isVisible());
    waitUntilIdle (page);
    ASSERT_GE (server.getNumRequests(), 1);
    EXPECT_EQ (server.getRequests()[0].path, "/user/" + ticket + "/app/" + package);
    ASSERT_NE (login(), nullptr);
    EXPECT_TRUE (page.getTicket().isEmpty());
    EXPECT_TRUE (page.getContinueButton().isEnabled());
    // The refused ticket stays in the settings file; only the page's own copy is cleared.
    EXPECT_TRUE (controller->getSettingsFile().getValue ("serverslot") == ticket); // the page never writes it
}

// Malformed tickets are refused silently, with no box and no login. A version holding a slash or a
// backslash is refused with an "Invalid Request" box, since it would become part of the request
// path and the file name. Either way nothing is sent and nothing is written beside Downloads.
TEST_F (UpdatesModeTest, DownloadSendsNothingForTicketsAgainstTheRulesOrUnplainVersions)
{
    struct Case
    {
        const char* slot;
        const char* version;
        const char* box;
    };
    const Case cases[] = {
        { "Not-A-Ticket", "1.3.0", "" },
        { "abc", "1.3.0", "" },
        { "abcdefghijkl", "9/../x", "Invalid Request: How did this happen? Please let us know." },
        { "abcdefghijkl", "9\\x", "Invalid Request: How did this happen? Please let us know." },
    };
    for (const auto& c : cases)
    {
        LoopbackHttpServer server ({ { 200, packageBytes() } });
        auto& page = open (server, c.slot, c.version);
        click (page, page.getDownloadButton());
        EXPECT_EQ (pendingBox(), c.box) << c.slot << " " << c.version;
        EXPECT_EQ (login(), nullptr) << c.slot;
        EXPECT_FALSE (page.isBusy()) << c.slot;
        EXPECT_TRUE (page.getContinueButton().isEnabled()) << c.slot;
        // Gives any stray background request 150 ms to reach the server before the requests are
        // counted.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
        EXPECT_EQ (server.getNumRequests(), 0) << c.slot;
        EXPECT_EQ (treeOf (home()), juce::StringArray ("Downloads")) << c.version;
        // Destroying the window lets the next case's open build a new one with that case's
        // settings.
        main.reset();
    }
}

// A successful download is saved in Downloads under the package name, byte for byte as served, and
// is not made executable. The page then shows the ready label in place of the button and the bar.
TEST_F (UpdatesModeTest, TheSavedPackageHoldsTheReplyAndIsReadyToInstall)
{
    const auto bytes = packageBytes();
    LoopbackHttpServer server ({ { 200, bytes } });
    auto& page = open (server, ticket);
    click (page, page.getDownloadButton());
    waitUntilIdle (page);
    const auto file = downloads().getChildFile (package);
    EXPECT_EQ (page.getPackageFile(), file);
    juce::MemoryBlock saved;
    ASSERT_TRUE (file.loadFileAsData (saved));
    EXPECT_EQ (saved, juce::MemoryBlock (bytes.data(), bytes.size()));
    EXPECT_FALSE (isExecutable (file));
    EXPECT_EQ (treeOf (downloads()), juce::StringArray (package));
    EXPECT_TRUE (page.getReadyLabel().isVisible());
    EXPECT_FALSE (page.getDownloadButton().isVisible());
    EXPECT_FALSE (page.getProgressBar().isVisible());
    EXPECT_TRUE (page.getContinueButton().isEnabled());
    EXPECT_EQ (pendingBox(), "");
}

// Downloads is made a plain file, so saving there fails. With the application folder free, the
// package goes there and a box says so. When that folder is a file too, the page reports a disk
// error naming its path and shows no ready label.
TEST_F (UpdatesModeTest, AFolderThatCannotBeWrittenGivesTheFallbackOrAHarddriveError)
{
    struct Case
    {
        bool updatesBlocked;
        juce::String box;
        bool ready;
    };
    const juce::String fallbackText = "Update was downloaded: However, it wasnt possible to put it in your Downloads folder "
                                      "(perhaps a permission problem), so it has been downloaded to this applications "
                                      "data folder.";
    const Case cases[] = {
        { false, fallbackText, true },
        { true, "Harddrive Access Error: Could not write update file to: " + updates().getChildFile (package).getFullPathName()
                    + ". Seems like a disk permission problem. Please let us know if this happened.", false },
    };
    for (const auto& c : cases)
    {
        // As root nothing stops a write but a file where a folder should be.
        ASSERT_TRUE (downloads().deleteRecursively());
        ASSERT_TRUE (downloads().replaceWithText ("not a folder"));
        // Cleared before each case, because the first case leaves the package in this folder.
        updates().deleteRecursively();
        if (c.updatesBlocked)
        {
            ASSERT_TRUE (updates().replaceWithText ("not a folder"));
        }

        LoopbackHttpServer server ({ { 200, packageBytes() } });
        auto& page = open (server, ticket);
        click (page, page.getDownloadButton());
        waitUntilIdle (page);
        EXPECT_EQ (pendingBox(), c.box);
        EXPECT_EQ (page.getReadyLabel().isVisible(), c.ready);
        EXPECT_EQ (updates().getChildFile (package).existsAsFile(), c.ready);
        EXPECT_TRUE (page.getContinueButton().isEnabled());
        main.reset();
        updates().deleteRecursively();
    }
}

// A 200 reply whose body is not a ZIP archive is reported as a broken download naming the
// Downloads path, and no file stays in either folder. The Download button is shown again so the
// user can retry.
TEST_F (UpdatesModeTest, AReplyThatIsNoArchiveIsBrokenAndLeavesNoFile)
{
    LoopbackHttpServer server ({ { 200, "<html>moved</html>" } });
    auto& page = open (server, ticket);
    click (page, page.getDownloadButton());
    waitUntilIdle (page);
    EXPECT_EQ (pendingBox(), "Broken download: Could not write update file to: "
                                 + downloads().getChildFile (package).getFullPathName()
                                 + ". Do you have an unstable interet connection?");
    EXPECT_EQ (treeOf (downloads()), juce::StringArray());
    EXPECT_FALSE (updates().getChildFile (package).exists());
    EXPECT_TRUE (page.getDownloadButton().isVisible());
    EXPECT_TRUE (page.getContinueButton().isEnabled());
}

// A stale file with the package's name does not make the page claim the update is ready; after
// refresh it still offers the download.
TEST_F (UpdatesModeTest, APackageAlreadyThereIsNotSeen)
{
    ASSERT_TRUE (downloads().getChildFile (package).replaceWithText ("an older download"));
    LoopbackHttpServer server ({ { 200, "" } });
    auto& page = open (server, ticket);
    page.refresh();
    EXPECT_TRUE (page.getDownloadButton().isVisible());
    EXPECT_FALSE (page.getReadyLabel().isVisible());
}

TEST_F (UpdatesModeTest, ProgressStepsBelowOneTwentiethDoNotMoveTheBar)
{
    LoopbackHttpServer server ({ { 200, "" } });
    auto& page = open (server, ticket);
    const std::pair<float, float> steps[] = { { 0.03f, 0.0f }, { 0.05f, 0.05f }, { 0.09f, 0.05f }, { 0.5f, 0.5f },
                                              { 0.46f, 0.5f }, { 0.4f, 0.4f } };
    for (const auto& [reported, shown] : steps)
    {
        page.downloadProgress (reported);
        EXPECT_FLOAT_EQ (page.getProgressBar().progress, shown) << reported;
    }
}

// Each failure shows its own box and restores the page: Continue enabled, Download shown, bar
// hidden. An empty 200 reply counts as no reply, 203 as a busy server and 500 as an invalid
// request. A 202 to the "hello" path asked for through requestUserPath reports a bad ticket.
TEST_F (UpdatesModeTest, FailuresShowTheirBoxesAndLeaveThePageUsable)
{
    struct Case
    {
        const char* name;
        int status;
        const char* body;
        const char* path; // null: the Download button
        juce::String box;
    };
    const Case cases[] = {
        { "no reply", 200, "", nullptr, "Connection Error: Server did not respond. Are you connected to the Internet?" },
        { "203", 203, "busy", nullptr,
          "Server is busy: Server is very busy serving downloads right now, please try later." },
        { "500", 500, "oops", nullptr, "Invalid Request: How did this happen? Please let us know." },
        { "202 to a ticket check", 202, "unknown", "hello",
          "Invalid ticket: Please enter the ticket you recieved on your email" },
    };
    for (const auto& c : cases)
    {
        LoopbackHttpServer server ({ { c.status, c.body } });
        auto& page = open (server, ticket);
        if (c.path == nullptr)
            click (page, page.getDownloadButton());
        else
            ASSERT_TRUE (page.requestUserPath (c.path));
        waitUntilIdle (page);
        EXPECT_EQ (pendingBox(), c.box) << c.name;
        EXPECT_TRUE (page.getContinueButton().isEnabled()) << c.name;
        EXPECT_TRUE (page.getDownloadButton().isVisible()) << c.name;
        EXPECT_FALSE (page.getProgressBar().isVisible()) << c.name;
        main.reset();
    }

    // Calls the completion handlers directly. A failed hello closes the login and shows a
    // connection box, and a failed ticket request then shows a login-failed box.
    LoopbackHttpServer server ({ { 200, "" } });
    auto& page = open (server);
    page.openLoginDialog();
    ASSERT_NE (login(), nullptr);
    page.helloFinished (false);
    EXPECT_EQ (login(), nullptr);
    EXPECT_EQ (pendingBox(), "Server connection error.: Couldn't reach server. Do you have internet connection?\n"
                             "Please try again later - or if the problem persist, please let us know.");
    page.ticketRequestFinished (false);
    EXPECT_EQ (pendingBox(), "Login failed: Make sure you use the same email address that you used\r\n"
                             "when you purchased Corvane");
}

// Continue may leave the page only after further message-loop passes, hence the loop. The window
// logs "<<", turns recognition back on, and shows the advanced screen on the next tick, and no
// request reaches the server at any point.
TEST_F (UpdatesModeTest, ContinueReturnsToTheAdvancedScreenAndSendsNothingMore)
{
    LoopbackHttpServer server ({ { 200, packageBytes() } });
    auto& page = open (server, ticket);
    page.getContinueButton().triggerClick();
    for (int i = 0; i < 100 && main->getSection() != nullptr; ++i)
        runMessageLoop();
    EXPECT_EQ (main->getSection(), nullptr);
    EXPECT_TRUE (logLines().contains ("<<"));
    EXPECT_NE (controller->getPlayer()->getRecognitionMode(), 0);
    tick();
    EXPECT_NE (main->getAdvancedSection(), nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
    EXPECT_EQ (server.getNumRequests(), 0);
}

// The login overlay belongs to the page: deleting the main content removes it as well. The second
// part destroys the whole window while the login is still open.
TEST_F (UpdatesModeTest, TheLoginPanelGoesWithThePage)
{
    LoopbackHttpServer server ({ { 200, "c2VydmVyIGtleQ==" } });
    auto& page = open (server);
    click (page, page.getDownloadButton());
    ASSERT_NE (login(), nullptr);
    main->deleteMainContent();
    EXPECT_EQ (main->getOverlay(), nullptr);
    main.reset();

    // And when the whole window goes while the login is open.
    auto& again = open (server);
    again.openLoginDialog();
    ASSERT_NE (login(), nullptr);
    main.reset();
}
} // namespace corvane
