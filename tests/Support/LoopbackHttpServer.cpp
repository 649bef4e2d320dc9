/*
 * Serves a fixed list of canned HTTP replies on a loopback port that the system picks, from one
 * worker thread that handles one connection at a time. serve accepts a connection, and readRequest
 * reads its head and its Content-Length body. The request is stored under requestLock for the test
 * to read, and answer sends the reply for that connection's turn, with an optional delay, hold or
 * stall. Every wait polls in short steps and checks shouldStop, so the destructor's stopping flag,
 * the lifetime limit or maxRequests end the thread promptly.
 */
#include "Support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>

namespace corvane::test
{
namespace
{
constexpr int pollMs = 20;

// Any status without a phrase here gets the generic "Status".
const char* reasonFor (int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}
} // namespace

// Returns the trimmed value of the first header whose name matches without regard to case; empty
// when none does, which Content-Length turns into 0.
juce::String LoopbackHttpServer::Request::header (const juce::String& name) const
{
    for (const auto& line : headers)
        if (line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase (name))
            return line.fromFirstOccurrenceOf (":", false, false).trim();
    return {};
}

LoopbackHttpServer::LoopbackHttpServer (std::vector<Reply> r) : LoopbackHttpServer (std::move (r), Limits {}) {}

LoopbackHttpServer::LoopbackHttpServer (std::vector<Reply> r, Limits l)
    : replies (std::move (r)), limits (l), startTime (juce::Time::getMillisecondCounter())
{
    // A client that hangs up mid-reply must end that write, not the test process.
    std::signal (SIGPIPE, SIG_IGN);
    // Port 0 lets the system choose a free port; if listening fails, no worker starts and no
    // request is ever served.
    if (listener.createListener (0, "127.0.0.1"))
    {
        port = listener.getBoundPort();
        worker = std::thread ([this] { serve(); });
    }
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The worker sees stopping within one poll of its current wait, so join returns soon; the
    // listener is closed only after the join, because serve still uses it.
    stopping = true;
    if (worker.joinable())
        worker.join();
    listener.close();
}

juce::String LoopbackHttpServer::address (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (port) + path;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::getRequests() const
{
    const std::scoped_lock lock (requestLock);
    return requests;
}

int LoopbackHttpServer::getNumRequests() const
{
    const std::scoped_lock lock (requestLock);
    return (int) requests.size();
}

int LoopbackHttpServer::closedPort()
{
    // Bound for the life of the process and never listening, so connections
    // are refused. A port found free and closed again could be taken by
    // another test's server meanwhile (ctest runs them side by side), which
    // would then answer in its place; without SO_REUSEADDR no one can.
    static const int port = [] {
        // The lambda runs once per process and never closes its socket, so the port stays bound;
        // if socket, bind or getsockname fails, port 1 is returned instead.
        const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof (address);
        if (fd < 0 || ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
            || ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) != 0)
            return 1;
        return (int) ntohs (address.sin_port);
    }();
    return port;
}

bool LoopbackHttpServer::shouldStop() const
{
    // Casting the unsigned counter difference to int keeps the age right across a wrap of the
    // counter.
    return stopping || (int) (juce::Time::getMillisecondCounter() - startTime) > limits.lifetimeMs;
}

void LoopbackHttpServer::serve()
{
    // served counts every accepted connection, also one whose request never completed, so each
    // connection uses up one reply slot: with replies {A, B}, the first connection gets A and
    // every later one gets B.
    for (int served = 0; served < limits.maxRequests && ! shouldStop();)
    {
        if (listener.waitUntilReady (true, pollMs) != 1)
            continue;
        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());
        if (connection == nullptr)
            continue;

        Request request;
        const auto complete = readRequest (*connection, request);
        {
            const std::scoped_lock lock (requestLock);
            requests.push_back (request);
        }
        // An incomplete request is still recorded but only gets the close; with no replies, every
        // connection is closed unanswered.
        if (complete && ! replies.empty())
            answer (*connection, replies[std::min ((size_t) served, replies.size() - 1)]);
        connection->close();
        ++served;
    }
}

bool LoopbackHttpServer::readRequest (juce::StreamingSocket& connection, Request& request)
{
    // One deadline covers the whole request, head and body, not each read.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) limits.readTimeoutMs;
    juce::MemoryBlock received;
    auto timeLeft = [deadline] { return (int) (deadline - juce::Time::getMillisecondCounter()); };
    auto readSome = [&] {
        // A poll that times out with time left makes readSome return true with nothing read, so
        // its callers simply poll again; it returns false on stop, at the deadline, or when the
        // client closes or the read fails.
        if (shouldStop() || timeLeft() <= 0 || connection.waitUntilReady (true, std::min (pollMs, timeLeft())) != 1)
            return ! shouldStop() && timeLeft() > 0;
        char buffer[4096];
        const auto got = connection.read (buffer, (int) sizeof (buffer), false);
        if (got <= 0)
            return false;
        received.append (buffer, (size_t) got);
        return true;
    };

    int headerEnd = -1;
    while (headerEnd < 0)
    {
        if (! readSome())
            return false;
        const auto text = received.toString();
        // The body may arrive in the same read as the head, so the search runs over everything
        // received, and the body starts 4 bytes after the blank line's start.
        headerEnd = text.indexOf ("\r\n\r\n");
    }

    const auto head = juce::String::fromUTF8 ((const char*) received.getData(), headerEnd);
    auto lines = juce::StringArray::fromLines (head);
    // Only the method and path are taken from the request line; the HTTP version is ignored.
    const auto requestLine = juce::StringArray::fromTokens (lines[0], " ", "");
    request.method = requestLine[0];
    request.path = requestLine[1];
    lines.remove (0);
    lines.removeEmptyStrings();
    request.headers = lines;

    // Without Content-Length the length is 0 and no body is read. Example: "POST /a
    // HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello" has headerEnd 35 and bodyStart 39, so reading
    // stops once 44 bytes are in.
    const auto length = request.header ("Content-Length").getIntValue();
    const auto bodyStart = (size_t) headerEnd + 4;
    while (received.getSize() < bodyStart + (size_t) length)
        if (! readSome())
            return false;
    request.body = juce::MemoryBlock ((const char*) received.getData() + bodyStart, (size_t) length);
    return true;
}

void LoopbackHttpServer::answer (juce::StreamingSocket& connection, const Reply& reply)
{
    // The delay, and then the hold until released is set, both give way to shouldStop, so a server
    // being destroyed never waits them out.
    for (const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) reply.delayMs;
         ! shouldStop() && (int) (until - juce::Time::getMillisecondCounter()) > 0;)
        juce::Thread::sleep (5);
    while (reply.held && ! released && ! shouldStop())
        juce::Thread::sleep (5);

    // A stalled reply sends nothing; reading and discarding lets the loop notice when the client
    // closes, which is a read of 0 or less.
    if (reply.stall)
    {
        // Holds the connection until the client gives up on it.
        char sink[256];
        while (! shouldStop())
            if (connection.waitUntilReady (true, pollMs) == 1 && connection.read (sink, (int) sizeof (sink), false) <= 0)
                return;
        return;
    }

    juce::String head = "HTTP/1.1 " + juce::String (reply.status) + " " + reasonFor (reply.status) + "\r\n";
    // Without a length, the client has to read the body until the server closes, which Connection:
    // close announces.
    if (! reply.withoutLength)
        head << "Content-Length: " << (int) reply.body.size() << "\r\n";
    head << "Content-Type: application/json\r\nConnection: close\r\n\r\n";
    // The body is sent only if the whole head went out.
    if (writeAll (connection, head.toRawUTF8(), head.getNumBytesAsUTF8()))
        writeAll (connection, reply.body.data(), reply.body.size());
}

bool LoopbackHttpServer::writeAll (juce::StreamingSocket& connection, const char* data, size_t size)
{
    // A send may take only part of a large body; the rest follows as the client reads.
    while (size > 0 && ! shouldStop())
    {
        // Waits until the socket can take more data; each write is capped at 64 KiB and may take
        // less, and the loop moves on by what was sent.
        if (connection.waitUntilReady (false, pollMs) != 1)
            continue;
        const auto sent = connection.write (data, (int) std::min (size, (size_t) 65536));
        if (sent <= 0)
            return false;
        data += sent;
        size -= (size_t) sent;
    }
    // Stopping midway leaves size above zero, so a reply cut off by shouldStop returns false.
    return size == 0;
}
} // namespace corvane::test
