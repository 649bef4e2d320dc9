#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane::test
{
/** A small HTTP/1.1 server on 127.0.0.1 and an ephemeral port, for tests of
    the program's web clients: it answers each request with the next
    scripted reply (the last one repeats), records what it received and
    closes every connection after its reply.

    It is bounded so that a failing test cannot hang: it takes at most
    `maxRequests` connections, stops after `lifetimeMs` and gives a client
    `readTimeoutMs` to send its request. The destructor stops it.
*/
class LoopbackHttpServer
{
public:
    struct Reply
    {
        int status = 200;
        std::string body;
        /** Leaves Content-Length out: the body ends when the connection closes. */
        bool withoutLength = false;
        /** Waits this long before answering. */
        int delayMs = 0;
        /** Never answers; holds the connection until the client closes it or the server stops. */
        bool stall = false;
        /** Answers only once the test calls release(), so a test can look at
            its client while a request is certainly still open, however slow
            the machine. */
        bool held = false;
    };

    struct Request
    {
        juce::String method, path;
        /** Header names as sent, in order: "Name: value". */
        juce::StringArray headers;
        juce::MemoryBlock body;

        juce::String header (const juce::String& name) const;
    };

    /** Bounds only for a test that has already failed: a healthy client on a
        loaded machine may take many seconds to connect and send, so neither
        limit may decide a passing test. The lifetime stays below ctest's
        own limit of a test. */
    struct Limits
    {
        int maxRequests = 32;
        int lifetimeMs = 300000;
        int readTimeoutMs = 60000;
    };

    explicit LoopbackHttpServer (std::vector<Reply> replies);
    LoopbackHttpServer (std::vector<Reply> replies, Limits limits);
    ~LoopbackHttpServer();

    bool isListening() const noexcept { return port > 0; }
    int getPort() const noexcept { return port; }
    /** "http://127.0.0.1:<port>" followed by `path`. */
    juce::String address (const juce::String& path) const;

    /** Lets held replies go out (any thread). */
    void release() noexcept { released = true; }

    std::vector<Request> getRequests() const;
    int getNumRequests() const;

    /** A loopback port that refuses connections: this process holds it
        bound without listening, so no other server can take it. */
    static int closedPort();

private:
    void serve();
    bool readRequest (juce::StreamingSocket& connection, Request& request);
    void answer (juce::StreamingSocket& connection, const Reply& reply);
    bool writeAll (juce::StreamingSocket& connection, const char* data, size_t size);
    bool shouldStop() const;

    const std::vector<Reply> replies;
    const Limits limits;
    juce::StreamingSocket listener;
    int port = 0;
    const juce::uint32 startTime;
    std::atomic<bool> stopping { false };
    std::atomic<bool> released { false };
    mutable std::mutex requestLock;
    std::vector<Request> requests;
    std::thread worker;
};
} // namespace corvane::test
