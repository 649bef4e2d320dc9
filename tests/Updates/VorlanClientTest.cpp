/*
 * Drives VorlanClient against a loopback HTTP server that answers requests with its queued replies
 * in order. The test TicketServer supplies a real server key and reads what the client encrypted.
 * A listener records each callback as one line, and the tests pump the message loop until the
 * client is idle, since results arrive as callbacks there. The cases cover the hello before a
 * renew, which tickets and addresses are sent, a 202 clearing the ticket, and refusing a second
 * request while busy. They also cover listeners editing the list mid-callback, the reply cap,
 * destruction during a stall and a log free of secrets.
 */
#include "Support/LoopbackHttpServer.h"
#include "Support/ScopedGuiForTests.h"
#include "Updates/TicketServer.h"
#include "Updates/VorlanClient.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
using test::LoopbackHttpServer;
using test::TicketServer;
using Reply = LoopbackHttpServer::Reply;

const juce::String machineId = "machine-0123456789";

/** Every callback as a line, in order. */
struct RecordingListener : VorlanClient::Listener
{
    void helloFinished (bool ok) override { events.add (juce::String ("hello ") + (ok ? "ok" : "failed")); }
    void ticketRequestFinished (bool ok) override { events.add (juce::String ("ticket ") + (ok ? "ok" : "failed")); }
    void responseReceived (const juce::String& subPath, int status, const juce::MemoryBlock& reply) override
    {
        events.add ("response " + subPath + " " + juce::String (status) + " " + reply.toString());
    }
    void requestFailed() override { events.add ("failed"); }
    // Only counted, since how many reports arrive depends on how the reply is split.
    void downloadProgress (float) override { ++progressReports; }

    juce::StringArray events;
    int progressReports = 0;
};

class VorlanClientTest : public ::testing::Test
{
protected:
    /** Runs the message loop until the client is idle again. The bound is
        generous: the worker runs at the lowest priority, which a loaded
        machine may leave waiting for seconds. */
    static bool waitUntilIdle (const VorlanClient& client)
    {
        // Each pass runs the dispatch loop for 10 ms, so callbacks posted by the worker are
        // delivered while waiting. 6000 passes bound the wait near 60 seconds.
        for (int i = 0; i < 6000 && client.isBusy(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return ! client.isBusy();
    }

    // Runs the loop for a fixed time, to catch callbacks that come after the client is already
    // idle.
    static void runFor (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    /** A client on `server` that has fetched `keyText` with its hello. */
    static std::unique_ptr<VorlanClient> helloed (const LoopbackHttpServer& server, RecordingListener& listener,
                                                  const juce::String& id = machineId)
    {
        // The base address is the server root, so sub-paths such as "/hello" land on it.
        auto client = std::make_unique<VorlanClient> (server.address (""), id);
        client->addListener (&listener);
        // The hello takes the first queued reply, so a caller's reply list must start with the key
        // text.
        client->sayHello();
        EXPECT_TRUE (waitUntilIdle (*client));
        return client;
    }

    // Gives each test the message thread the client's callbacks need.
    test::ScopedGuiForTests gui;
};
} // namespace

TEST_F (VorlanClientTest, HelloBeforeRenewAndTheRenewBody)
{
    const TicketServer keys;
    LoopbackHttpServer server ({ { 200, (keys.keyText() + "\r\n").toStdString() }, { 200, "yes" } });
    RecordingListener listener;
    VorlanClient client (server.address (""), "abc");
    client.addListener (&listener);

    // Without a server key the ticket request is refused, but it starts the hello. The server then
    // sees hello and renew, and no "ticket failed" is reported for this call.
    EXPECT_FALSE (client.requestTicket ("someone@example.org"));
    ASSERT_TRUE (waitUntilIdle (client));
    // The reply ended in CRLF, and the stored key is the text without it.
    EXPECT_EQ (client.getServerKey(), keys.keyText()); // trimmed of its line break
    // Spaces and the line break around the e-mail are trimmed before encryption.
    EXPECT_TRUE (client.requestTicket ("  someone@example.org \n"));
    ASSERT_TRUE (waitUntilIdle (client));

    EXPECT_EQ (listener.events, juce::StringArray ({ "hello ok", "ticket ok" }));
    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[0].method, "POST");
    EXPECT_EQ (requests[0].path, "/hello");
    // The hello is a POST with an empty body.
    EXPECT_EQ (requests[0].body.getSize(), 0u);
    EXPECT_EQ (requests[1].path, "/renew");
    EXPECT_EQ (requests[1].header ("Content-Type"), "application/x-www-form-urlencoded");
    // The server's reading of the renew body: form fields with id "none", though the client was
    // made with id "abc".
    EXPECT_EQ (keys.text (requests[1].body.toString()), "email=someone@example.org&id=none");
}

TEST_F (VorlanClientTest, RenewRepliesOfThreeBytesAreSuccess)
{
    const TicketServer keys;
    // All four replies have status 200. The two-, four- and zero-byte bodies fail, and only the
    // three-byte "yes" succeeds.
    for (const auto& [body, expected] : { std::pair<std::string, const char*> { "ok", "ticket failed" },
                                          { "yes", "ticket ok" },
                                          { "sent", "ticket failed" },
                                          { "", "ticket failed" } })
    {
        LoopbackHttpServer server ({ { 200, keys.keyText().toStdString() }, { 200, body } });
        RecordingListener listener;
        auto client = helloed (server, listener);
        EXPECT_TRUE (client->requestTicket ("a@b.c"));
        ASSERT_TRUE (waitUntilIdle (*client));
        EXPECT_EQ (listener.events, juce::StringArray ({ "hello ok", expected })) << body;
    }
}

TEST_F (VorlanClientTest, FailedHelloKeepsNoKey)
{
    // A port with no listener, so the hello cannot connect.
    VorlanClient client ("http://127.0.0.1:" + juce::String (LoopbackHttpServer::closedPort()), machineId);
    RecordingListener listener;
    client.addListener (&listener);
    client.sayHello();
    ASSERT_TRUE (waitUntilIdle (client));
    EXPECT_EQ (listener.events, juce::StringArray ({ "hello failed" }));
    // A failed hello leaves no key behind.
    EXPECT_FALSE (client.hasServerKey());
}

TEST_F (VorlanClientTest, OnlyValidTicketsReachTheServer)
{
    struct Case
    {
        const char* ticket;
        bool sent;
    };
    // Tickets must be 12 to 24 lowercase letters and digits. One character fewer or more, an
    // uppercase letter, a dash or an empty ticket is refused before anything is sent.
    const Case cases[] = {
        { "abcdefghij1", false },                // 11
        { "abcdefghij12", true },                // 12
        { "abcdefghijklmnopqrstuvw0", true },    // 24
        { "abcdefghijklmnopqrstuvw01", false },  // 25
        { "abcdefGhij12", false },
        { "abcdef-hij12", false },
        { "", false },
    };
    for (const auto& c : cases)
    {
        LoopbackHttpServer server ({ { 200, "content" } });
        VorlanClient client (server.address (""), machineId);
        RecordingListener listener;
        client.addListener (&listener);
        client.setTicket (c.ticket);
        // requestUserPath returns whether a request went out. A refused ticket also produces no
        // callback.
        EXPECT_EQ (client.requestUserPath ("bank.zip"), c.sent) << c.ticket;
        ASSERT_TRUE (waitUntilIdle (client));
        // Extra time, so a late callback or stray request from a refused ticket would still be
        // seen.
        runFor (30);
        if (c.sent)
        {
            ASSERT_EQ (server.getNumRequests(), 1) << c.ticket;
            // The ticket goes into the path as /user/<ticket>/<sub-path>. The listener gets the
            // same path without the leading slash.
            EXPECT_EQ (server.getRequests()[0].path, juce::String ("/user/") + c.ticket + "/bank.zip");
            EXPECT_EQ (listener.events, juce::StringArray ({ juce::String ("response user/") + c.ticket + "/bank.zip 200 content" }));
        }
        else
        {
            EXPECT_EQ (server.getNumRequests(), 0) << c.ticket;
            EXPECT_TRUE (listener.events.isEmpty()) << c.ticket;
        }
    }
}

TEST_F (VorlanClientTest, A202ClearsTheTicketWithOrWithoutABody)
{
    const juce::String ticket = "abcdefghijkl";
    struct Case
    {
        Reply reply;
        const char* event;
        bool ticketKept;
    };
    // A 202 clears the stored ticket with or without a body. With a body the listener still gets
    // the response, and without one it gets "failed". A 404 without a body also fails but keeps
    // the ticket.
    const Case cases[] = {
        { { 202, "unknown" }, "response user/abcdefghijkl/hello 202 unknown", false },
        { { 202, "" }, "failed", false },
        { { 200, "fine" }, "response user/abcdefghijkl/hello 200 fine", true },
        { { 404, "" }, "failed", true },
    };
    for (const auto& c : cases)
    {
        LoopbackHttpServer server ({ c.reply });
        VorlanClient client (server.address (""), machineId);
        RecordingListener listener;
        client.addListener (&listener);
        client.setTicket (ticket);
        ASSERT_TRUE (client.requestUserPath ("hello"));
        ASSERT_TRUE (waitUntilIdle (client));
        EXPECT_EQ (listener.events, juce::StringArray ({ c.event })) << c.reply.status;
        // Compared against the original, since a cleared ticket reads as empty.
        EXPECT_EQ (client.getTicket() == ticket, c.ticketKept) << c.reply.status;
    }
}

TEST_F (VorlanClientTest, AFailedConnectionKeepsATicketSetAfterA202)
{
    LoopbackHttpServer server ({ { 202, "unknown" } });
    VorlanClient client (server.address (""), machineId);
    RecordingListener listener;
    client.addListener (&listener);
    client.setTicket ("abcdefghijkl");
    ASSERT_TRUE (client.requestUserPath ("hello"));
    ASSERT_TRUE (waitUntilIdle (client));
    // The 202 cleared the first ticket.
    EXPECT_TRUE (client.getTicket().isEmpty());

    client.setTicket ("mnopqrstuvwx");
    // Accepted because the address is well formed, but nothing listens on that port.
    ASSERT_TRUE (client.sendRequest (juce::URL ("http://127.0.0.1:" + juce::String (LoopbackHttpServer::closedPort()) + "/x")));
    ASSERT_TRUE (waitUntilIdle (client));
    // A failed connection leaves the newly set ticket alone; only the 202 reply cleared one.
    EXPECT_EQ (client.getTicket(), "mnopqrstuvwx");
    EXPECT_EQ (listener.events, juce::StringArray ({ "response user/abcdefghijkl/hello 202 unknown", "failed" }));
}

TEST_F (VorlanClientTest, ASecondRequestWhileBusyIsRefused)
{
    // Two replies are queued, but only the first may be taken.
    LoopbackHttpServer server ({ { 200, "first", false, 200 }, { 200, "second" } });
    VorlanClient client (server.address (""), machineId);
    RecordingListener listener;
    client.addListener (&listener);
    ASSERT_TRUE (client.sendRequest (juce::URL (server.address ("/one"))));
    // Busy from the moment the request is accepted, before any reply.
    EXPECT_TRUE (client.isBusy());
    // The second send is refused, and a hello while busy neither sends nor reports anything. So
    // the server sees one request and only the first response is recorded.
    EXPECT_FALSE (client.sendRequest (juce::URL (server.address ("/two"))));
    client.sayHello();
    ASSERT_TRUE (waitUntilIdle (client));
    runFor (30);
    EXPECT_EQ (listener.events, juce::StringArray ({ "response one 200 first" }));
    EXPECT_EQ (server.getNumRequests(), 1);
    // The first reply produced at least one progress report on its way in.
    EXPECT_GT (listener.progressReports, 0);
}

TEST_F (VorlanClientTest, ListenersMaySendAndRemoveDuringACallback)
{
    LoopbackHttpServer server ({ { 200, "first" }, { 200, "second" } });
    VorlanClient client (server.address (""), machineId);

    // Sends the next request from inside the callback for "one". The client must already accept a
    // new request at that point.
    struct Chaining : RecordingListener
    {
        void responseReceived (const juce::String& subPath, int status, const juce::MemoryBlock& reply) override
        {
            RecordingListener::responseReceived (subPath, status, reply);
            if (subPath == "one")
                sent = client->sendRequest (juce::URL (next));
        }
        VorlanClient* client = nullptr;
        juce::String next;
        bool sent = false;
    };
    // Removes listeners, itself included, from inside a callback.
    struct Removing : RecordingListener
    {
        void responseReceived (const juce::String& subPath, int status, const juce::MemoryBlock& reply) override
        {
            RecordingListener::responseReceived (subPath, status, reply);
            for (auto* l : toRemove)
                client->removeListener (l);
        }
        VorlanClient* client = nullptr;
        std::vector<VorlanClient::Listener*> toRemove;
    };

    Chaining first;
    first.client = &client;
    first.next = server.address ("/two");
    Removing remover, last;
    remover.client = &client;
    remover.toRemove = { &remover, &last };
    client.addListener (&first);
    client.addListener (&remover);
    client.addListener (&last);
    // Added twice, yet last records a single event, so a duplicate add does not mean a second
    // notification.
    client.addListener (&last);

    // Notified from last to first: `last`, the remover, which takes itself and
    // `last` out, then `first`, which sends the next request from its callback.
    ASSERT_TRUE (client.sendRequest (juce::URL (server.address ("/one"))));
    ASSERT_TRUE (waitUntilIdle (client));
    EXPECT_TRUE (first.sent);
    // The second wait covers the request chained from inside the first callback.
    ASSERT_TRUE (waitUntilIdle (client));
    EXPECT_EQ (last.events, juce::StringArray ({ "response one 200 first" }));
    EXPECT_EQ (remover.events, juce::StringArray ({ "response one 200 first" }));
    // Only first sees the second response, since the remover and last were out of the list by
    // then.
    EXPECT_EQ (first.events, juce::StringArray ({ "response one 200 first", "response two 200 second" }));
    EXPECT_EQ (server.getNumRequests(), 2);
}

TEST_F (VorlanClientTest, OnlyWebAddressesAreSent)
{
    VorlanClient client ("http://127.0.0.1:1", machineId);
    RecordingListener listener;
    client.addListener (&listener);
    // Schemes other than web ones are refused at once: sendRequest returns false and the client
    // never becomes busy.
    for (const auto* address : { "file:///etc/passwd", "gopher://127.0.0.1:70/", "dict://127.0.0.1/x", "ftp://127.0.0.1/x" })
    {
        EXPECT_FALSE (client.sendRequest (juce::URL (address))) << address;
        EXPECT_FALSE (client.isBusy()) << address;
    }
    // A refused address reports nothing, not even "failed".
    runFor (150);
    EXPECT_TRUE (listener.events.isEmpty());

    // The base address of the server requests comes from outside as well.
    for (const auto* base : { "file:///etc", "gopher://127.0.0.1:70" })
    {
        VorlanClient outside (base, machineId);
        RecordingListener told;
        outside.addListener (&told);
        // A base address with another scheme still reports the hello as failed, without ever going
        // busy.
        outside.sayHello();
        EXPECT_FALSE (outside.isBusy()) << base;
        // The ticket request is refused as well and adds no second event.
        EXPECT_FALSE (outside.requestTicket ("a@b.c")) << base;
        runFor (150);
        EXPECT_EQ (told.events, juce::StringArray ({ "hello failed" })) << base;
    }
}

TEST_F (VorlanClientTest, KeysThatMakeNoSharedKeySendNoRenew)
{
    struct Case
    {
        const char* name;
        juce::String keyText;
        bool sends;
    };
    // Builds a key text in the MemoryBlock base64 form from little-endian hex, as the hello reply
    // carries it.
    auto yText = [] (const char* hex) {
        const auto y = test::bytesFromHex (hex);
        return juce::MemoryBlock (y.data(), y.size()).toBase64Encoding();
    };
    const Case cases[] = {
        { "y = 1", yText ("0100000000000000000000000000000000000000000000000000000000000000"), false },
        { "y = p + 1", yText ("eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"), false },
        { "y = 0", yText ("0000000000000000000000000000000000000000000000000000000000000000"), false },
        { "y = p - 1", yText ("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"), false },
        { "y = p", yText ("edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"), false },
        { "negative count", "-1.AAAA", false },
        { "fewer than 32 bytes", "32.", false },
        { "y = p + 2", yText ("efffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"), true },
    };
    for (const auto& c : cases)
    {
        LoopbackHttpServer server ({ { 200, c.keyText.toStdString() }, { 200, "yes" } });
        RecordingListener listener;
        auto client = helloed (server, listener);
        // The hello stores whatever key text came back. The key is only judged when a ticket is
        // requested.
        ASSERT_EQ (client->getServerKey(), c.keyText) << c.name;

        // A key that yields no shared key makes requestTicket return false and report "ticket
        // failed" without sending the renew.
        EXPECT_EQ (client->requestTicket ("a@b.c"), c.sends) << c.name;
        // Allows up to a second for the ticket event, which may be posted after the call returns.
        for (int i = 0; i < 100 && listener.events.size() < 2; ++i)
            runFor (10);
        ASSERT_TRUE (waitUntilIdle (*client));
        // One request (the hello) when refused, two when the renew went out.
        EXPECT_EQ (server.getNumRequests(), c.sends ? 2 : 1) << c.name;
        EXPECT_EQ (listener.events, juce::StringArray ({ "hello ok", c.sends ? "ticket ok" : "ticket failed" })) << c.name;
    }
}

TEST_F (VorlanClientTest, RepliesBeyondTheCapAreDropped)
{
    // A cap of 1000 bytes, a fifth of the 5000-byte body below.
    VorlanClient::Limits limits;
    limits.maxReplyBytes = 1000;
    const std::string big (5000, 'x');
    // The cap must hold with a declared length and with a body ended by the closing connection.
    // Either way the listener gets "failed", not a partial reply.
    for (const bool withoutLength : { false, true })
    {
        LoopbackHttpServer server ({ { 200, big, withoutLength } });
        VorlanClient client (server.address (""), machineId, limits);
        RecordingListener listener;
        client.addListener (&listener);
        ASSERT_TRUE (client.sendRequest (juce::URL (server.address ("/bank.zip"))));
        ASSERT_TRUE (waitUntilIdle (client));
        EXPECT_EQ (listener.events, juce::StringArray ({ "failed" })) << withoutLength;
    }

    // Exactly 1000 bytes without a length header is accepted, so the cap includes its bound.
    LoopbackHttpServer server ({ { 200, std::string (1000, 'y'), true } });
    VorlanClient client (server.address (""), machineId, limits);
    RecordingListener listener;
    client.addListener (&listener);
    ASSERT_TRUE (client.sendRequest (juce::URL (server.address ("/a"))));
    ASSERT_TRUE (waitUntilIdle (client));
    EXPECT_EQ (listener.events, juce::StringArray ({ "response a 200 " + juce::String (std::string (1000, 'y')) }));
}

TEST_F (VorlanClientTest, DestroyingTheClientEndsAStalledRequest)
{
    Reply stalled;
    stalled.stall = true;
    LoopbackHttpServer server ({ stalled });
    RecordingListener listener;
    const auto started = juce::Time::getMillisecondCounter();
    {
        // The client lives in its own scope, so its destructor runs while the request is stalled.
        VorlanClient client (server.address (""), machineId);
        client.addListener (&listener);
        ASSERT_TRUE (client.sendRequest (juce::URL (server.address ("/slow"))));
        for (int i = 0; i < 200 && server.getNumRequests() == 0; ++i)
            runFor (10);
        // Extra time, so the worker is inside the stalled request before destruction starts.
        runFor (150);
    }
    // The destructor must end the stalled request; the 60-second bound only separates that from a
    // worker left waiting.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 60000u);
    runFor (150);
    // No callback may reach the listener after the client is gone, not even one posted late.
    EXPECT_TRUE (listener.events.isEmpty());
}

TEST_F (VorlanClientTest, TheLogKeepsNoSecrets)
{
    struct RecordingLogger : juce::Logger
    {
        void logMessage (const juce::String& message) override { lines.add (message); }
        juce::StringArray lines;
    } logger;
    // Collects every logged line until the logger is removed.
    juce::Logger::setCurrentLogger (&logger);

    const TicketServer keys;
    const juce::String email = "secret.person@example.org", ticket = "abcdefghijkl0123";
    // Three replies in order: the key for the hello, "yes" for the renew and an empty 202 for the
    // user path.
    LoopbackHttpServer server ({ { 200, keys.keyText().toStdString() }, { 200, "yes" }, { 202, "" } });
    RecordingListener listener;
    auto client = helloed (server, listener);
    ASSERT_TRUE (client->requestTicket (email));
    ASSERT_TRUE (waitUntilIdle (*client));
    client->setTicket (ticket);
    ASSERT_TRUE (client->requestUserPath ("hello"));
    ASSERT_TRUE (waitUntilIdle (*client));
    // Removed before the local logger is destroyed at the end of the test.
    juce::Logger::setCurrentLogger (nullptr);

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 3u);
    const auto all = logger.lines.joinIntoString ("\n");
    // Neither the e-mail, the ticket nor the encrypted renew body may appear anywhere in the log.
    EXPECT_FALSE (all.contains (email));
    EXPECT_FALSE (all.contains (ticket));
    EXPECT_FALSE (all.contains (requests[1].body.toString()));
}
} // namespace corvane
