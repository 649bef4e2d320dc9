/*
 * Tests a DownloadComponent against a LoopbackHttpServer that answers with canned replies. The
 * main window's timer is stopped, so only the test's own tick() shows a pending box. Each test
 * makes a download for bank "Grand" at some address, clicks its button and dispatches messages
 * until the client is idle. It then checks the pending box, the Temp and SampleBanks folders, the
 * button and bar, and what the controller loaded. Set-up first puts an old bank,
 * Grand/Grand-old.sfz, in place.
 */
#include "Gui/MainWindowFixture.h"
#include "Gui/RecordingMainComponent.h"
#include "Gui/TWButton.h"
#include "Updates/Pages/DownloadComponent.h"
#include "Updates/ZipFixtures.h"

namespace corvane
{
using namespace corvane::test;
using Reply = LoopbackHttpServer::Reply;

namespace
{
// A zip with the bank file at its root and one sample under samples/, returned as the raw bytes a
// reply body carries. An install from it leaves exactly Grand.sfz and samples in the bank folder.
std::string newBankBytes()
{
    const auto zip = ZipMaker::make ({ { "Grand.sfz", "<region> sample=samples/a.ogg" }, { "samples/a.ogg", "OggS" } });
    return { static_cast<const char*> (zip.getData()), zip.getSize() };
}

/** A bank that cannot be put in place, as when its folder is held by another program. */
class StuckDownload : public DownloadComponent
{
public:
    using DownloadComponent::DownloadComponent;

protected:
    // Failing every move reaches the path where the old bank must stay whole and the archive is
    // removed, without needing a folder that is really held.
    bool moveBankIntoPlace (const juce::File&, const juce::File&) override { return false; }
};

/** The main window past its first tick, with the bank "Grand" installed. */
class DownloadComponentTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        build();
        // Only the test's own ticks install boxes: the window's timer would race the checks.
        main->stopTimer();
        tick();
        // File::create also makes the missing Grand folder, so each test starts with one old bank
        // file there.
        ASSERT_TRUE (banks().getChildFile ("Grand/Grand-old.sfz").create());
    }

    juce::File banks() const { return userFolder().getChildFile ("SampleBanks"); }
    juce::File temp() const { return userFolder().getChildFile ("Temp"); }

    template <typename Download = DownloadComponent>
    std::unique_ptr<Download> makeDownload (const juce::String& address)
    {
        auto download = std::make_unique<Download> (*main, *controller, address, "Grand");
        // 300 by 30 is the size whose button and bar bounds the bar test checks.
        download->setSize (300, 30);
        return download;
    }

    // Calls the button's listener directly rather than sending a mouse event.
    static void click (DownloadComponent& download) { download.buttonClicked (&download.getDownloadButton()); }

    /** Generous: the client's worker runs at the lowest priority. */
    static void waitUntilIdle (const VorlanClient& client)
    {
        // At most 6000 steps of 10 ms, about a minute. Dispatching lets messages posted to the
        // message thread arrive while it waits. ASSERT_FALSE returns only from this helper, so the
        // test goes on after a timeout.
        for (int i = 0; i < 6000 && client.isBusy(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        ASSERT_FALSE (client.isBusy());
    }

    /** "title: text" of the box the next tick shows, or "". */
    juce::String pendingBox() const
    {
        const auto* box = main->getPendingMessageBox();
        return box != nullptr ? box->getTitle() + ": " + box->getText() : juce::String();
    }

    bool listsBank (const juce::String& name) { return controller->getPluginListForSlot (5).findByName (name) != nullptr; }
};

// Names of the files and folders directly inside, sorted with case counted, so a comparison does
// not depend on listing order.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (file.getFileName());
    names.sort (false);
    return names;
}
} // namespace

// Each case serves one reply at one path and checks the box, Temp, the button, the bar and the
// bank folders it leaves behind.
TEST_F (DownloadComponentTest, RepliesDecideTheBoxTheFilesAndTheButton)
{
    // The box expected when the body is not a usable archive; it names the archive's path in Temp.
    const juce::String broken = "Broken download: Could not write update file to: "
                                + temp().getChildFile ("Grand.zip").getFullPathName()
                                + ". Do you have an unstable interet connection?";
    enum Body
    {
        bank,
        link,
        text
    };
    struct Case
    {
        const char* name;
        const char* path;
        int status;
        Body body;
        juce::String box;
        const char* bank; // the folder of the new bank, or null when "Grand" stays as it was
        juce::StringArray temp;
    };
    // Trace "full stops in the name": the bank name is everything before the final .zip, so
    // Grand.Deluxe becomes a new folder beside Grand. Grand keeps Grand-old.sfz, and
    // Grand.Deluxe.zip stays in Temp. Cases with a null bank install nothing and leave Temp empty.
    const Case cases[] = {
        { "upper-case .ZIP", "/banks/Grand.ZIP", 200, bank, {}, "Grand", { "Grand.ZIP" } },
        { "full stops in the name", "/banks/Grand.Deluxe.zip", 200, bank, {}, "Grand.Deluxe", { "Grand.Deluxe.zip" } },
        { "no .zip", "/banks/Grand.tar", 200, bank, {}, nullptr, {} },
        { "no bank name", "/banks/.zip", 200, bank, {}, nullptr, {} },
        { "not an archive", "/banks/Grand.zip", 200, text, broken, nullptr, {} },
        { "a link entry", "/banks/Grand.zip", 200, link, broken, nullptr, {} },
        { "202 to a hello", "/user/abcdefghijkl/hello", 202, text,
          "Invalid ticket: Please enter the ticket you recieved on your email", nullptr, {} },
        { "202 to a bank", "/banks/Grand.zip", 202, bank, {}, nullptr, {} },
        { "203", "/banks/Grand.zip", 203, text,
          "Server is busy: Server is very busy serving downloads right now, please try later.", nullptr, {} },
        { "500", "/banks/Grand.zip", 500, text, "Invalid Request: How did this happen? Please let us know.", nullptr, {} },
    };
    const auto bytesOf = [] (const juce::MemoryBlock& zip) { return std::string (static_cast<const char*> (zip.getData()), zip.getSize()); };
    for (const auto& c : cases)
    {
        // The text body for cases whose reply is not a bank; a bank or link case replaces it
        // below.
        Reply reply { c.status, "<html>not found</html>" };
        if (c.body == bank)
            reply.body = newBankBytes();
        else if (c.body == link)
            reply.body = bytesOf (ZipMaker::link (dataHome, "link.sfz", settingsFile()));
        // Cleared so that only loads caused by this case are checked.
        controller->loaded.clear();
        // The box the patch manager shows it in, its close button hidden until the bank is in.
        main->showComponentMessageBox ("Missing Instrument", "Grand is not installed", nullptr, "Close");
        tick();
        main->setMessageBoxCloseVisible (false);
        LoopbackHttpServer server ({ reply });
        auto download = makeDownload (server.address (c.path));
        click (*download);
        waitUntilIdle (*download);

        EXPECT_EQ (pendingBox(), c.box) << c.name;
        EXPECT_EQ (namesIn (temp()), c.temp) << c.name;
        EXPECT_TRUE (download->getDownloadButton().isVisible()) << c.name;
        EXPECT_FALSE (download->getDownloadButton().isEnabled()) << c.name;
        EXPECT_FALSE (download->getProgressBar().isVisible()) << c.name;
        // The box's close button, hidden above, shows again only when a bank was installed.
        EXPECT_EQ (main->getMessageBox()->getFirstButton()->isVisible(), c.bank != nullptr) << c.name;
        // Trace: for "upper-case .ZIP" the new bank replaced the old one, so Grand holds Grand.sfz
        // and samples. For every other case Grand still holds only Grand-old.sfz.
        EXPECT_EQ (namesIn (banks().getChildFile ("Grand")),
                   juce::StringArray::fromTokens (juce::String (c.bank) == "Grand" ? "Grand.sfz,samples" : "Grand-old.sfz", ",", ""))
            << c.name;
        if (c.bank != nullptr)
        {
            EXPECT_EQ (namesIn (banks().getChildFile (c.bank)), juce::StringArray ({ "Grand.sfz", "samples" })) << c.name;
            EXPECT_EQ (download->getDownloadButton().getButtonText(), "You got it!") << c.name;
            EXPECT_TRUE (listsBank ("Grand")) << c.name;
            // The old bank's entry stays listed only when the new bank went into another folder.
            EXPECT_EQ (listsBank ("Grand-old"), juce::String (c.bank) != "Grand") << c.name;
            // The controller loaded the current patch exactly once after the install.
            EXPECT_EQ (controller->loaded, juce::StringArray (controller->getCurrentPatchName())) << c.name;
        }
        else
        {
            EXPECT_EQ (download->getDownloadButton().getButtonText(), "Download Grand") << c.name;
            EXPECT_TRUE (controller->loaded.isEmpty()) << c.name;
        }
        // The old bank, back in place for the next case.
        EXPECT_TRUE (banks().getChildFile ("Grand").deleteRecursively()) << c.name;
        banks().getChildFile ("Grand.Deluxe").deleteRecursively();
        // After both deletions SampleBanks must be empty, so no case made any folder besides those
        // two.
        EXPECT_EQ (namesIn (banks()), juce::StringArray()) << c.name;
        ASSERT_TRUE (banks().getChildFile ("Grand/Grand-old.sfz").create());
        temp().deleteRecursively();
        // Shows any box still pending so that closeOverlays removes it and the next case starts
        // with no overlay.
        tick();
        main->closeOverlays();
        ASSERT_FALSE (main->isOverlayOpen()) << c.name;
    }
}
} // namespace corvane

namespace corvane
{
using namespace corvane::test;

TEST_F (DownloadComponentTest, WhileDownloadingTheBarStandsInTheButtonsPlace)
{
    // A held reply keeps the download running, so the busy layout can be checked.
    Reply slow { 200, newBankBytes() };
    slow.held = true;
    LoopbackHttpServer server ({ slow });
    auto download = makeDownload (server.address ("/banks/Grand.zip"));
    EXPECT_EQ (download->getDownloadButton().getButtonText(), "Download Grand");
    EXPECT_TRUE (download->getDownloadButton().isEnabled());
    EXPECT_FALSE (download->getProgressBar().isVisible());
    EXPECT_EQ (download->getDownloadButton().getBounds(), juce::Rectangle<int> (0, 0, 300, 30));
    // The bar takes the middle third of the height: for 30 pixels, y 10 and height 10, across the
    // full 300.
    EXPECT_EQ (download->getProgressBar().getBounds(), juce::Rectangle<int> (0, 10, 300, 10));

    click (*download);
    // Dispatches for up to about a minute until the bar appears.
    for (int i = 0; i < 6000 && download->getProgressBar().isVisible() == false; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_TRUE (download->getProgressBar().isVisible());
    EXPECT_FALSE (download->getDownloadButton().isVisible());
    click (*download); // busy: changes nothing
    // Lets the held reply go so that the one download can finish.
    server.release();
    waitUntilIdle (*download);
    // The second click made no second request.
    EXPECT_EQ (server.getNumRequests(), 1);
    EXPECT_EQ (download->getDownloadButton().getButtonText(), "You got it!");
}

TEST_F (DownloadComponentTest, ColoursOfTheButtonAndTheBar)
{
    auto download = makeDownload ("http://127.0.0.1:1/banks/Grand.zip");
    auto& button = download->getDownloadButton();
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), juce::Colour (0xffd9f0ff));
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId), juce::Colour (0xff5f5f5f));
    auto& bar = download->getProgressBar();
    for (const float value : { 0.0f, 0.3f, 1.0f })
        EXPECT_EQ (bar.getLevelColour (0, value), juce::Colour (0xffee8434)) << value;
    // Only the first level is set; the second stays at zero.
    EXPECT_EQ (bar.getLevel (1), 0.0f);

    download->downloadProgress (0.5f);
    EXPECT_EQ (bar.getLevel (0), 0.5f);
    EXPECT_EQ (bar.getShownLevel(), 0.5f);
    const auto image = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    // With the bar half filled, more than 80 pixels show the level colour.
    EXPECT_GT (countPixels (image, juce::Colour (0xffee8434), 4), 80);
}

TEST_F (DownloadComponentTest, AddressesOtherThanWebOnesAreInvalidRequests)
{
    LoopbackHttpServer server ({ { 200, newBankBytes() } });
    auto download = makeDownload ("file://" + server.address ("/banks/Grand.zip").fromFirstOccurrenceOf ("//", false, false));
    click (*download);
    // The box is pending right after the click, with no wait, and the download is not busy.
    EXPECT_EQ (pendingBox(), "Invalid Request: How did this happen? Please let us know.");
    EXPECT_FALSE (download->getDownloadButton().isEnabled());
    EXPECT_FALSE (download->isBusy());
    // 150 ms of dispatching gives any stray request time to reach the server.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
    EXPECT_EQ (server.getNumRequests(), 0);
}

TEST_F (DownloadComponentTest, AnOldBankThatCannotBeReplacedStaysWholeAndTheArchiveGoes)
{
    LoopbackHttpServer server ({ { 200, newBankBytes() } });
    auto download = makeDownload<StuckDownload> (server.address ("/banks/Grand.zip"));
    click (*download);
    waitUntilIdle (*download);
    EXPECT_EQ (pendingBox(), "File Access Error: Could not overwrite some files in: "
                                 + banks().getChildFile ("Grand").getFullPathName()
                                 + ". Probably some files are opened or in use.");
    EXPECT_EQ (namesIn (banks().getChildFile ("Grand")), juce::StringArray ("Grand-old.sfz"));
    // The downloaded archive is removed from Temp even though the install failed.
    EXPECT_EQ (namesIn (temp()), juce::StringArray());
    EXPECT_EQ (download->getDownloadButton().getButtonText(), "Download Grand");
    EXPECT_TRUE (controller->loaded.isEmpty());
}

TEST_F (DownloadComponentTest, AnArchiveThatCannotBeWrittenIsAHarddriveError)
{
    // A file where the "Temp" folder should be.
    ASSERT_TRUE (temp().replaceWithText ("not a folder"));
    LoopbackHttpServer server ({ { 200, newBankBytes() } });
    auto download = makeDownload (server.address ("/banks/Grand.zip"));
    // Writing Grand.zip under a plain file fails, and the failure is reported as a disk error.
    click (*download);
    waitUntilIdle (*download);
    EXPECT_EQ (pendingBox(), "Harddrive Access Error: Could not write update file to: "
                                 + temp().getChildFile ("Grand.zip").getFullPathName()
                                 + ". Seems like a disk permission problem. Please let us know if this happened.");
    EXPECT_EQ (namesIn (banks().getChildFile ("Grand")), juce::StringArray ("Grand-old.sfz"));
}

TEST_F (DownloadComponentTest, AFailedConnectionLeavesTheBarAsItWas)
{
    // A port with nothing listening, so the connection itself fails.
    auto download = makeDownload ("http://127.0.0.1:" + juce::String (LoopbackHttpServer::closedPort()) + "/banks/Grand.zip");
    click (*download);
    waitUntilIdle (*download);
    // A failed connection shows no box.
    EXPECT_EQ (main->getPendingMessageBox(), nullptr);
    EXPECT_EQ (download->getDownloadButton().getButtonText(), "Download Grand");
    EXPECT_TRUE (controller->loaded.isEmpty());
}
} // namespace corvane
