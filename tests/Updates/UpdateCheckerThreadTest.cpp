/*
 * Tests the update checker from both ends. A loopback HTTP server plays the update host and serves
 * a JSON document or an error. An UpdateCheckerThread fetches and reads it, and each message left
 * in its queue becomes one text line, so a whole result compares as a vector of strings. The
 * helpers build a thread, set its address and installed version, start it, poll until it is done
 * and only then pop the queue. The later groups cover hostile replies and a TWUpdateChecker that
 * polls the thread on a timer and hands its list to a receiver once.
 */
#include "Engine/Platform/ProductIdentity.h"
#include "Support/LoopbackHttpServer.h"
#include "Support/ScopedGuiForTests.h"
#include "Updates/TWUpdateChecker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace corvane
{
namespace
{
using test::LoopbackHttpServer;

// The failure text the cases expect whenever a reply arrived but gave nothing usable for the
// product: a body that is not a JSON object, nesting too deep, too large a body, or no entry with
// a matching name.
const char* const notFetched = "Could not fetch information about updates from server";

/** One message as a line: its kind and payload. */
std::string describe (const UpdateMessage& m)
{
    // Each kind is tried in turn with dynamic_cast, so a type outside these five shows as "?" and
    // fails any comparison. Failed and blacklist lines carry their text. A new version carries its
    // server, version and what's-new lines joined by semicolons. A bank carries its six fields
    // joined by bars, so an empty field shows as two bars in a row.
    if (auto* f = dynamic_cast<const UpdateCheckerFailedMessage*> (&m))
        return "failed:" + f->text.toStdString();
    if (dynamic_cast<const UpdateCheckerLatestMessage*> (&m) != nullptr)
        return "latest";
    if (auto* n = dynamic_cast<const UpdateCheckerNewVersionMessage*> (&m))
        return "new:" + (n->server + "|" + n->version + "|" + n->whatsNew.joinIntoString (";")).toStdString();
    if (auto* b = dynamic_cast<const UpdateCheckerSampleBankMessage*> (&m))
        return "bank:"
               + juce::StringArray { b->server, b->name, b->format, b->version, b->download, b->copyright }
                     .joinIntoString ("|")
                     .toStdString();
    if (auto* x = dynamic_cast<const UpdateCheckerBlacklistMessage*> (&m))
        return "blacklist:" + x->text.toStdString();
    return "?";
}

// Keeps the queue's order, which every expectation compares against.
std::vector<std::string> describe (const UpdateMessage::List& list)
{
    std::vector<std::string> lines;
    for (auto* m : list)
        lines.push_back (describe (*m));
    return lines;
}

/** Generous: only a worker that never ends may fail here, not a slow machine. */
bool waitUntilDone (const UpdateCheckerThread& thread)
{
    // 6000 sleeps of 10 ms bound the wait near 60 seconds. The loop returns as soon as isDone() is
    // true, so the caller gets false only from a worker that never finished.
    for (int i = 0; i < 6000 && ! thread.isDone(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    return thread.isDone();
}

/** Runs one check of "Corvane" against `address` and returns what the queue holds. */
UpdateMessage::List check (const juce::String& address, const char* installed = "1.2.1", bool beta = false)
{
    // The address and installed version are set before startThread(), the order every caller here
    // keeps. Popping only after isDone() means the list holds the whole run. A timeout is recorded
    // as a failure, but the queue is still read.
    UpdateCheckerThread thread ("Corvane");
    thread.setUpdateAddress (address);
    thread.setInstalledVersion (parseVersionNumber (installed), beta);
    thread.startThread();
    EXPECT_TRUE (waitUntilDone (thread));
    UpdateMessage::List messages;
    thread.popMessages (messages);
    return messages;
}

UpdateMessage::List checkDocument (const std::string& document, const char* installed = "1.2.1", bool beta = false)
{
    // The server answers its one request with status 200 and the given body. It lives until check
    // returns, which waits for the worker, so the worker never outlives it.
    LoopbackHttpServer server ({ { 200, document } });
    return check (server.address ("/downloads/updateinfo.json"), installed, beta);
}

struct Receiver : UpdateMessageReceiver
{
    // Each call appends one inner vector, so the outer size counts hand-overs and each inner
    // vector is one delivered list.
    void handleUpdateMessages (const UpdateMessage::List& messages) override { handed.push_back (describe (messages)); }
    std::vector<std::vector<std::string>> handed;
};
} // namespace

TEST (ParseVersionNumber, ThreeDotSeparatedPartsOrNothing)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    // The expected values pack the parts as major << 16 | minor << 8 | patch, so "1.2.1" is 65536
    // + 512 + 1 = 66049. Spaces around parts and text after the last part are ignored. An empty
    // part reads as 0 ("1..2" is 0x10002), and a leading plus is accepted. Parts above 255 are not
    // refused: "2.0.300" keeps 300 as 0x12C. Two or four parts, letters, an empty string and
    // "0.0.0" all give 0.
    for (const auto& c : { Case { "1.2.1", 66049 }, Case { " 1 . 2 . 3 ", 0x10203 }, Case { "1.3.0beta", 0x10300 },
                           Case { "1.256.0", 65536 }, Case { "2.0.300", 0x20000 | 300 }, Case { "1.2", 0 },
                           Case { "1.2.3.4", 0 }, Case { "0.0.0", 0 }, Case { "a.b.c", 0 }, Case { "", 0 },
                           Case { "1..2", 0x10002 }, Case { "+1.2.3", 0x10203 } })
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (parseVersionNumber (c.text), c.expected);
    }
}

TEST (UpdateCheckerThread, DocumentsGiveTheirMessagesInOrder)
{
    // Each case is one served document. The installed version defaults to "1.2.1" (66049) and beta
    // to false, the same defaults check() uses.
    struct Case
    {
        const char* name;
        std::string document;
        std::vector<std::string> expected;
        const char* installed = "1.2.1";
        bool beta = false;
    };
    // One bank object shared by two cases. Its relative download "/b.zip" is passed on unchanged,
    // and the document's server field is copied into each bank line.
    const std::string bank = R"({"name":"Bank","format":"sfz","version":"2","download":"/b.zip","copyright":"C"})";
    // The queue order is one blacklist line per entry whose name matches exactly, carrying its
    // "instruments" value as text, then the banks, then one final line. That line is "new" for the
    // best entry above the installed version, or "latest" if none is above it. It is the
    // not-fetched failure when no name matches ("corvane" in lower case does not). It is a parse
    // failure when a matching version can't be read, which also wins over an earlier newer entry.
    // A release build skips beta entries, a beta build takes the highest, and among equal versions
    // the first wins.
    const std::vector<Case> cases {
        { "not JSON", "hello", { std::string ("failed:") + notFetched } },
        { "an array", "[1,2]", { std::string ("failed:") + notFetched } },
        { "null", "null", { std::string ("failed:") + notFetched } },
        { "other products only", R"({"server":"s.example","products":[{"name":"Other","version":"9.0.0"}],"samplebanks":[)" + bank + "]}",
          { "bank:s.example|Bank|sfz|2|/b.zip|C", std::string ("failed:") + notFetched } },
        { "two-part version", R"({"products":[{"name":"Corvane","version":"1.2","instruments":"a"}]})",
          { "blacklist:a", "failed:Could not parse version: 1.2" } },
        { "four-part version", R"({"products":[{"name":"Corvane","version":"1.2.3.4"}]})",
          { "blacklist:", "failed:Could not parse version: 1.2.3.4" } },
        { "installed version", R"({"products":[{"name":"Corvane","version":"1.2.1"}]})", { "blacklist:", "latest" } },
        { "older version", R"({"products":[{"name":"Corvane","version":"1.1.0"}]})", { "blacklist:", "latest" } },
        { "release beats a higher beta",
          R"({"server":"s","products":[{"name":"Corvane","version":"1.3.0","whatsnew":["a"]},{"name":"Corvane","version":"1.4.0beta"}]})",
          { "blacklist:", "blacklist:", "new:s|1.3.0|a" } },
        { "a beta build takes the highest",
          R"({"server":"s","products":[{"name":"Corvane","version":"1.3.0"},{"name":"Corvane","version":"1.4.0beta"}]})",
          { "blacklist:", "blacklist:", "new:s|1.4.0beta|" }, "1.2.1", true },
        { "the first of equal ranks wins",
          R"({"products":[{"name":"Corvane","version":"1.3.0","whatsnew":["first"]},{"name":"Corvane","version":"1.3.0","whatsnew":["second"]}]})",
          { "blacklist:", "blacklist:", "new:|1.3.0|first" } },
        { "a newer entry with its own download is not offered",
          R"({"products":[{"name":"Corvane","version":"2.0.0","download-win":"x.exe","instruments":"i"}]})",
          { "blacklist:i", "latest" } },
        { "newer, then older", R"({"products":[{"name":"Corvane","version":"1.3.0"},{"name":"Corvane","version":"1.0.0"}]})",
          { "blacklist:", "blacklist:", "latest" } },
        { "older, then newer", R"({"products":[{"name":"Corvane","version":"1.0.0"},{"name":"Corvane","version":"1.3.0"}]})",
          { "blacklist:", "blacklist:", "new:|1.3.0|" } },
        { "what's new as a string; numbers as text",
          R"({"products":[{"name":"Corvane","version":"1.3.0","whatsnew":"text"},{"name":"Corvane","version":"1.4.0","whatsnew":[5,true,"x"]}]})",
          { "blacklist:", "blacklist:", "new:|1.4.0|5;1;x" } },
        { "customer lines first, empty ones fall back",
          R"({"products":[{"name":"Corvane","version":"1.3.0","whatsnew-customer-customer":["c"],"whatsnew":["w"]},)"
          R"({"name":"Corvane","version":"1.4.0","whatsnew-customer-customer":[],"whatsnew":["w2"]}]})",
          { "blacklist:", "blacklist:", "new:|1.4.0|w2" } },
        { "customer lines of a newer entry",
          R"({"products":[{"name":"Corvane","version":"1.3.0","whatsnew-customer-customer":["c1","c2"],"whatsnew":["w"]}]})",
          { "blacklist:", "new:|1.3.0|c1;c2" } },
        { "a numeric server counts as empty", R"({"server":12,"products":[{"name":"Corvane","version":"1.3.0"}],"samplebanks":[)" + bank + "]}",
          { "blacklist:", "bank:|Bank|sfz|2|/b.zip|C", "new:|1.3.0|" } },
        { "sample banks not an array", R"({"products":[{"name":"Corvane","version":"1.2.1"}],"samplebanks":{"a":1}})",
          { "blacklist:", "latest" } },
        { "elements that are not objects are skipped; names must be strings",
          R"({"products":[1,"Corvane",{"name":["Corvane"],"version":"9.9.9"},{"name":"corvane","version":"9.9.9"}],"samplebanks":[2,{"name":3,"version":true}]})",
          { "bank:|3||1||", std::string ("failed:") + notFetched } },
        { "values as text", R"({"products":[{"name":"Corvane","version":"1.2.1","instruments":42}]})",
          { "blacklist:42", "latest" } },
        { "an unparsable entry after a newer one wins",
          R"({"products":[{"name":"Corvane","version":"1.3.0"},{"name":"Corvane","version":"beta"}]})",
          { "blacklist:", "blacklist:", "failed:Could not parse version: beta" } },
        { "nesting within bounds", R"({"products":[{"name":"Corvane","version":"1.2.1","x":[[[[["[[[[{{"]]]]]}]})",
          { "blacklist:", "latest" } },
    };
    // More rules the cases show. Non-object elements and names that are not strings are skipped.
    // Scalar values become text, with true as "1". A non-string server and a non-array samplebanks
    // count as absent. Customer what's-new lines replace the plain ones only when non-empty. A
    // newer entry with its own platform download is not offered, though it still gives its
    // blacklist line.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (describe (checkDocument (c.document, c.installed, c.beta)), c.expected);
    }
}

TEST (UpdateCheckerThread, AFullQueueKeepsTheNewestAndTheFinalMessage)
{
    juce::StringArray banks;
    // 120 bank objects that have only a name, so each bank line has empty fields around B<i>.
    for (int i = 0; i < 120; ++i)
        banks.add ("{\"name\":\"B" + juce::String (i) + "\"}");
    const auto document = R"({"products":[{"name":"Corvane","version":"1.2.1"}],"samplebanks":[)" + banks.joinIntoString (",") + "]}";
    const auto messages = describe (checkDocument (document.toStdString()));
    // The document yields 122 messages: one blacklist line, 120 banks and "latest". The 99 kept
    // show the queue dropping the oldest 23 (the blacklist line and B0 to B21) while the final
    // line survives. So messages[0] is B22 and messages[97] is B119.
    ASSERT_EQ (messages.size(), 99u);
    EXPECT_EQ (messages.front(), "bank:|B22||||");
    EXPECT_EQ (messages[97], "bank:|B119||||");
    EXPECT_EQ (messages.back(), "latest");
}

TEST (UpdateCheckerThread, UnreachableOrEmptyRepliesNameTheAddress)
{
    // A port with nothing listening, so the connection itself fails. The failure text names the
    // full address.
    const auto closed = "http://127.0.0.1:" + juce::String (LoopbackHttpServer::closedPort()) + "/updateinfo.json";
    EXPECT_EQ (describe (check (closed)), std::vector<std::string> { "failed:Could not download version file: " + closed.toStdString() });

    LoopbackHttpServer server ({ { 500, "" } });
    const auto address = server.address ("/downloads/updateinfo.json");
    EXPECT_EQ (describe (check (address)),
               std::vector<std::string> { "failed:Could not download version file: " + address.toStdString() });
    // Exactly one request after the 500 reply, so the worker does not retry.
    ASSERT_EQ (server.getNumRequests(), 1);
    EXPECT_EQ (server.getRequests()[0].method, "GET");
    EXPECT_EQ (server.getRequests()[0].path, "/downloads/updateinfo.json");

    // An empty address is refused before any connection is made, with nothing after the colon.
    EXPECT_EQ (describe (check ({})), std::vector<std::string> { "failed:Update URL is not well formed: " });
}

TEST (UpdateCheckerThread, ABodyWithoutLengthEndsWithTheConnection)
{
    // The true flag serves the body without a length header, so the reader must take the closed
    // connection as the end of the body.
    LoopbackHttpServer server ({ { 200, R"({"products":[{"name":"Corvane","version":"1.2.1"}]})", true } });
    EXPECT_EQ (describe (check (server.address ("/u.json"))), (std::vector<std::string> { "blacklist:", "latest" }));
}

//==============================================================================
// Replies that must not crash or hang the program; these also run under the
// address sanitizer.
TEST (UpdateCheckerHostile, DeepOrHugeDocumentsAreRefused)
{
    // Each refusal is the same not-fetched failure as a malformed document, and none may crash or
    // hang the worker.
    const std::vector<std::string> refused { std::string ("failed:") + notFetched };
    EXPECT_EQ (describe (checkDocument (std::string (100000, '['))), refused);
    // 65 nested braces already exceed the depth bound. The table's nesting case, at eight levels
    // outside its string, is accepted.
    EXPECT_EQ (describe (checkDocument (std::string (65, '{'))), refused);
    // Brackets inside strings do not nest.
    EXPECT_EQ (describe (checkDocument (R"({"products":[{"name":"Corvane","version":"1.2.1","x":")" + std::string (1000, '[')
                                        + R"(\""}]})")),
               (std::vector<std::string> { "blacklist:", "latest" }));

    std::string huge = R"({"products":[{"name":"Corvane","version":"1.2.1","pad":")";
    // 2 << 20 is 2097152 bytes of padding inside one string value. That puts the body over 2 MiB,
    // and it is refused although its nesting is shallow and its product entry would otherwise give
    // "latest".
    huge += std::string (2 << 20, 'x') + "\"}]}";
    EXPECT_EQ (describe (checkDocument (huge)), refused);
}

TEST (UpdateCheckerHostile, DestroyingTheThreadEndsAStalledRequest)
{
    LoopbackHttpServer::Reply stall;
    stall.stall = true;
    LoopbackHttpServer server ({ stall });
    // Timing starts before the thread exists, so the bound covers the destructor's wait for the
    // stalled worker.
    const auto started = juce::Time::getMillisecondCounter();
    {
        UpdateCheckerThread thread ("Corvane");
        thread.setUpdateAddress (server.address ("/downloads/updateinfo.json"));
        thread.setInstalledVersion (parseVersionNumber ("1.2.1"), false);
        thread.startThread();
        // Waits until the stalled request has reached the server. That way the scope ends while
        // the worker is blocked inside the request, not before it has connected.
        for (int i = 0; i < 6000 && server.getNumRequests() == 0; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        EXPECT_EQ (server.getNumRequests(), 1);
    }
    // Only catches a hang: without the cancel the worker would wait for ever.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 60000u);
}

//==============================================================================
class TWUpdateCheckerTest : public ::testing::Test
{
protected:
    // Resets the identity with an empty version, which parses to 0. A version set by one test then
    // cannot start a check in the next.
    void TearDown() override { setProductIdentity (20, "Corvane", "", false, "Standalone"); }

    // The checker polls on a framework timer, which wants a message thread as
    // the program has one: a timer started without it leaves the framework's
    // timer thread made but never started, and no later timer in the process
    // would fire.
    test::ScopedGuiForTests gui;
};

TEST_F (TWUpdateCheckerTest, HandsOverOnceAfterTheWorkerIsDone)
{
    // The checker takes the installed version from the program identity: "1.2.1" here, which
    // reaches the thread as 66049.
    setProductIdentity (20, "Corvane", "1.2.1", false, "Standalone");
    LoopbackHttpServer::Reply slow { 200, R"({"products":[{"name":"Corvane","version":"1.3.0"}]})" };
    // A held reply is not sent until release(), which keeps the worker busy while the first timer
    // tick runs.
    slow.held = true;
    LoopbackHttpServer server ({ slow });
    UpdateCheckerThread thread ("Corvane");
    Receiver receiver;
    TWUpdateChecker checker (&thread, &receiver, nullptr);
    thread.setUpdateAddress (server.address ("/downloads/updateinfo.json"));
    checker.userRequested = true;

    // Starting the check clears userRequested, gives the thread its installed version and starts
    // the polling timer.
    checker.checkForUpdates();
    EXPECT_FALSE (checker.userRequested);
    EXPECT_TRUE (checker.isPolling());
    EXPECT_EQ (thread.getInstalledVersion(), 66049);
    // Ticks are called directly rather than waited for, so the test decides when the checker looks
    // at the thread. A tick before the worker is done hands nothing over.
    checker.timerCallback();
    EXPECT_TRUE (receiver.handed.empty());

    server.release();
    ASSERT_TRUE (waitUntilDone (thread));
    // Once the worker is done, a single tick hands the whole list over in one call and stops
    // polling.
    checker.timerCallback();
    ASSERT_EQ (receiver.handed.size(), 1u);
    EXPECT_EQ (receiver.handed[0], (std::vector<std::string> { "blacklist:", "new:|1.3.0|" }));
    EXPECT_FALSE (checker.isPolling());

    // A second call of the run starts nothing new.
    checker.checkForUpdates();
    EXPECT_FALSE (checker.isPolling());
    // The request count stays at one, so the second call neither polled nor fetched again.
    EXPECT_EQ (server.getNumRequests(), 1);
}

TEST_F (TWUpdateCheckerTest, AProgramVersionThatIsNoNumberStartsNoCheck)
{
    LoopbackHttpServer server ({ { 200, "{}" } });
    // Each of these versions parses to 0, so the checker starts neither the thread nor its timer.
    for (const auto* version : { "1.2", "0.0.0", "" })
    {
        SCOPED_TRACE (version);
        setProductIdentity (20, "Corvane", version, false, "Standalone");
        UpdateCheckerThread thread ("Corvane");
        TWUpdateChecker checker (&thread, nullptr, nullptr);
        thread.setUpdateAddress (server.address ("/u.json"));
        checker.checkForUpdates();
        EXPECT_FALSE (checker.isPolling());
        EXPECT_FALSE (thread.isThreadRunning());
    }
    // A short grace period, so any request started by mistake would reach the server before the
    // count is read.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (server.getNumRequests(), 0);
}

TEST_F (TWUpdateCheckerTest, WithoutAThreadNothingRuns)
{
    setProductIdentity (20, "Corvane", "1.2.1", false, "Standalone");
    Receiver receiver;
    // A null thread is tolerated by both calls: nothing polls and the receiver is never called.
    TWUpdateChecker checker (nullptr, &receiver, nullptr);
    checker.checkForUpdates();
    checker.timerCallback();
    EXPECT_FALSE (checker.isPolling());
    EXPECT_TRUE (receiver.handed.empty());
}
} // namespace corvane
