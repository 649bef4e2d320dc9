/*
 * Tests TWLoginComponent, a panel of an email editor, a submit button and three status lines. The
 * panel works over a VorlanClient that talks to a LoopbackHttpServer, which answers requests with
 * queued replies in order. A client's hello takes the first reply, a key from TicketServer, and a
 * submit sends a renew that takes the next reply. The main component records what the panel asks
 * of it as events such as "close" or "box ...". Waits dispatch messages so that posted messages
 * are delivered.
 */
#include "Gui/GuiControllerTest.h"
#include "Support/LoopbackHttpServer.h"
#include "Updates/Pages/TWLoginComponent.h"
#include "Updates/TicketServer.h"

namespace corvane
{
using namespace corvane::test;
using Reply = LoopbackHttpServer::Reply;

namespace
{
const char* const notConnected = "Error: Could not connect to server";
const char* const connected = "Connected to server";
const char* const success = "Success! A download ticket was sent to your email";

class LoginTest : public GuiControllerTest
{
protected:
    /** A client on `server`, after its hello when `withHello`. */
    std::unique_ptr<VorlanClient> makeClient (const LoopbackHttpServer& server, bool withHello)
    {
        // The machine id is fixed because it appears in the renew body that one test decodes.
        auto client = std::make_unique<VorlanClient> (server.address (""), "machine-0123456789");
        if (withHello)
        {
            // The hello is the server's first request, so it takes the first reply.
            client->sayHello();
            waitUntilIdle (*client);
        }
        return client;
    }

    /** Generous: the client's worker runs at the lowest priority. */
    static void waitUntilIdle (const VorlanClient& client)
    {
        // About a minute at most; ASSERT_FALSE returns only from this helper.
        for (int i = 0; i < 6000 && client.isBusy(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        ASSERT_FALSE (client.isBusy());
    }

    std::unique_ptr<TWLoginComponent> makePanel (VorlanClient& client)
    {
        auto panel = std::make_unique<TWLoginComponent> (*main, *controller, client);
        // Eight rows high, the unit the layout test measures in.
        panel->setSize (400, 8 * resources->rowHeight);
        return panel;
    }

    static bool rowEnabled (const LoginComponent& panel)
    {
        // The editor and button must be enabled together; the button's state stands for the whole
        // row.
        EXPECT_EQ (panel.getEmailEditor().isEnabled(), panel.getSubmitButton().isEnabled());
        return panel.getSubmitButton().isEnabled();
    }

    static juce::StringArray lines (const LoginComponent& panel)
    {
        return { panel.getStatusLine (0).getText(), panel.getStatusLine (1).getText(), panel.getStatusLine (2).getText() };
    }

    static void submit (LoginComponent& panel, const juce::String& email)
    {
        // Sets the text without notifying and calls the listener directly, so the submit runs in
        // this call.
        panel.getEmailEditor().setText (email, false);
        panel.buttonClicked (&panel.getSubmitButton());
    }

    // Makes the key text a hello reply carries and, with text(), reads a request body back.
    TicketServer keys;
};
} // namespace

// Line one and the row follow the hello and the ticket. Trace "connected with a ticket": after the
// hello, line one reads "Connected to server", but with a ticket set the row stays disabled.
TEST_F (LoginTest, StatesDecideLineOneAndTheRow)
{
    struct Case
    {
        const char* name;
        bool hello;
        const char* ticket;
        int submits; // 1: waiting on a slow renew; 2: a renew that succeeded
        const char* line1;
        bool enabled;
    };
    const Case cases[] = {
        { "not connected", false, "", 0, notConnected, false },
        { "not connected with a ticket", false, "abcdefghijkl", 0, notConnected, false },
        { "ready", true, "", 0, connected, true },
        { "connected with a ticket", true, "abcdefghijkl", 0, connected, false },
        { "waiting", true, "", 1, "Please wait...", false },
        { "sent", true, "", 2, success, false },
    };
    for (const auto& c : cases)
    {
        Reply renew { 200, "yes" };
        // A held renew keeps the client busy, so the panel stays waiting.
        if (c.submits == 1)
            renew.held = true;
        // Replies go in request order: the key for the hello, then the renew.
        LoopbackHttpServer server ({ { 200, keys.keyText().toStdString() }, renew });
        auto client = makeClient (server, c.hello);
        client->setTicket (c.ticket);
        auto panel = makePanel (*client);
        if (c.submits > 0)
            submit (*panel, "someone@example.org");
        if (c.submits == 2)
            waitUntilIdle (*client);

        EXPECT_EQ (panel->getStatusLine (0).getText(), c.line1) << c.name;
        EXPECT_EQ (rowEnabled (*panel), c.enabled) << c.name;
    }
}

// Whitespace alone counts as empty: the panel closes and the request count stays at the hello's
// one.
TEST_F (LoginTest, EmptySubmitClosesThePanelAndSendsNothing)
{
    LoopbackHttpServer server ({ { 200, keys.keyText().toStdString() } });
    auto client = makeClient (server, true);
    auto panel = makePanel (*client);
    submit (*panel, "   ");
    EXPECT_EQ (main->events, juce::StringArray ({ "close" }));
    EXPECT_FALSE (client->isBusy());
    EXPECT_EQ (server.getNumRequests(), 1);
}

TEST_F (LoginTest, ReturnSubmitsAndSuccessKeepsTheRowDisabled)
{
    LoopbackHttpServer server ({ { 200, keys.keyText().toStdString() }, { 200, "yes" },
                                 { 200, keys.keyText().toStdString() } });
    auto client = makeClient (server, true);
    auto panel = makePanel (*client);
    // The spaces around the address are gone from the renew body checked below.
    panel->getEmailEditor().setText (" someone@example.org ", false);
    panel->getEmailEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The editor tells its listeners through a posted message.
    for (int i = 0; i < 50 && ! panel->isWaiting(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    EXPECT_EQ (lines (*panel), juce::StringArray ({ "Please wait...", "", "" }));
    EXPECT_FALSE (rowEnabled (*panel));

    waitUntilIdle (*client);
    EXPECT_TRUE (panel->isTicketSent());
    EXPECT_EQ (lines (*panel), juce::StringArray ({ success, "Please find the download link in your email inbox",
                                                    "(check your spam filter if you cannot find the email)" }));
    ASSERT_EQ (server.getNumRequests(), 2);
    EXPECT_EQ (keys.text (server.getRequests()[1].body.toString()), "email=someone@example.org&id=machine-0123456789");

    // A later hello brings line one back, but the row stays disabled once a ticket was sent.
    client->sayHello();
    waitUntilIdle (*client);
    EXPECT_EQ (lines (*panel)[0], connected);
    EXPECT_FALSE (rowEnabled (*panel));
}

TEST_F (LoginTest, AFailedRenewReturnsToReady)
{
    // Runs with the served key and with the text "32." as the key; both end in a "no" renew.
    for (const auto& serverKey : { keys.keyText(), juce::String ("32.") })
    {
        LoopbackHttpServer server ({ { 200, serverKey.toStdString() }, { 200, "no" } });
        auto client = makeClient (server, true);
        auto panel = makePanel (*client);
        submit (*panel, "someone@example.org");
        EXPECT_TRUE (panel->isWaiting()) << serverKey;
        // Dispatches for up to about a second until the panel stops waiting.
        for (int i = 0; i < 100 && panel->isWaiting(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        waitUntilIdle (*client);
        EXPECT_EQ (lines (*panel), juce::StringArray ({ connected, "", "" })) << serverKey;
        EXPECT_TRUE (rowEnabled (*panel)) << serverKey;
    }
}

// A hello on the user path with a ticket set: 200 closes the panel and keeps the ticket; 202 shows
// the unknown ticket box and clears the ticket.
TEST_F (LoginTest, TicketChecksCloseOrReportAnUnknownTicket)
{
    struct Case
    {
        Reply reply;
        const char* event;
        bool ticketKept;
    };
    const Case cases[] = {
        { { 200, "ok" }, "close", true },
        { { 202, "unknown" }, "box Unknown ticket 0: Copy-paste the ticket that was sent to your email", false },
    };
    for (const auto& c : cases)
    {
        main->events.clear();
        LoopbackHttpServer server ({ c.reply });
        auto client = makeClient (server, false);
        client->setTicket ("abcdefghijkl");
        auto panel = makePanel (*client);
        ASSERT_TRUE (client->requestUserPath ("hello"));
        waitUntilIdle (*client);
        EXPECT_EQ (main->events, juce::StringArray ({ c.event })) << c.reply.status;
        EXPECT_EQ (client->getTicket().isNotEmpty(), c.ticketKept) << c.reply.status;
    }
}

// The overlay deletes the panel inside closeOverlays. A later result must reach no deleted
// listener, so the event count stays at one.
TEST_F (LoginTest, ClosingDeletesThePanelAndNothingTouchesItAfter)
{
    /** Deletes the panel on closeOverlays, as the overlay that holds it does. */
    struct OverlayMain : RecordingMainComponent
    {
        using RecordingMainComponent::RecordingMainComponent;
        void closeOverlays() override
        {
            RecordingMainComponent::closeOverlays();
            panel.reset();
        }
        std::unique_ptr<TWLoginComponent> panel;
    } overlay (resources.get());

    LoopbackHttpServer server ({ { 200, "ok" } });
    auto client = makeClient (server, false);
    client->setTicket ("abcdefghijkl");
    overlay.panel = std::make_unique<TWLoginComponent> (overlay, *controller, *client);
    ASSERT_TRUE (client->requestUserPath ("hello"));
    waitUntilIdle (*client);
    EXPECT_EQ (overlay.events, juce::StringArray ({ "close" }));
    EXPECT_EQ (overlay.panel, nullptr);

    // The deleted panel has left the client's listeners.
    LoopbackHttpServer again ({ { 200, "ok" } });
    // The same hello path, sent straight to a second server.
    ASSERT_TRUE (client->sendRequest (juce::URL (again.address ("/user/abcdefghijkl/hello"))));
    waitUntilIdle (*client);
    EXPECT_EQ (overlay.events.size(), 1);
}

// A 404 clears the ticket and raises no event.
TEST_F (LoginTest, AFailedRequestClearsTheTicket)
{
    LoopbackHttpServer server ({ { 404, "" } });
    auto client = makeClient (server, false);
    client->setTicket ("abcdefghijkl");
    auto panel = makePanel (*client);
    ASSERT_TRUE (client->requestUserPath ("bank.zip"));
    waitUntilIdle (*client);
    EXPECT_TRUE (client->getTicket().isEmpty());
    EXPECT_TRUE (main->events.isEmpty());
}

TEST_F (LoginTest, LayoutAndColours)
{
    LoopbackHttpServer server ({ { 200, keys.keyText().toStdString() } });
    auto client = makeClient (server, true);
    auto panel = makePanel (*client);
    // Trace with w 400: the editor spans x 50 to 280, the button x 290 to 360, and the status
    // lines sit at h + 3r, h + 4r and h + 5r.
    const int r = resources->rowHeight, h = r / 2, w = panel->getWidth();

    EXPECT_EQ (panel->getPrompt().getBounds(), juce::Rectangle<int> (10, h, w - 20, r));
    EXPECT_EQ (panel->getEmailEditor().getBounds(), juce::Rectangle<int> (50, h + r, w - 170, r));
    EXPECT_EQ (panel->getSubmitButton().getBounds(), juce::Rectangle<int> (w - 110, h + r, 70, r));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (panel->getStatusLine (i).getBounds(), juce::Rectangle<int> (10, h + (3 + i) * r, w - 20, r)) << i;
    EXPECT_EQ (panel->getPrompt().getText(), "Enter your email (from your purchase)");
    EXPECT_EQ (panel->getStatusLine (0).findColour (juce::Label::textColourId), juce::Colour (0xff555555));

    const auto image = paint (*panel);
    // A corner pixel shows the panel's background.
    EXPECT_EQ (image.getPixelAt (3, 3), juce::Colour (0xffc8c8c8));
    const auto editor = panel->getEmailEditor().getBounds();
    EXPECT_EQ (image.getPixelAt (editor.getRight() - 4, editor.getCentreY()), juce::Colour (0xffffffff));
    // More than a quarter of the button's 70 by r area has the button's colour.
    EXPECT_GT (countPixels (image.getClippedImage (panel->getSubmitButton().getBounds()), juce::Colour (0xff48a448), 12),
               70 * r / 4);
}
} // namespace corvane
