/*
 * A client for the download server that runs one HTTP request at a time on a background thread.
 * The message thread reads the results in takeReply and passes them to listeners, choosing the
 * callback by sub path. "hello" stores the server key, "renew" reports the ticket request, and any
 * other path goes to responseReceived or requestFailed. The usual order is sayHello, then
 * requestTicket, then requestUserPath. The worker fills reply, status, bytesRead, expectedSize and
 * complete, and takeReply reads them after the thread has finished and complete is set.
 */
#include "Updates/VorlanClient.h"

#include <openssl/crypto.h>

namespace corvane
{
namespace
{
constexpr int maxRedirects = 5;

bool hasWebScheme (const juce::URL& url)
{
    const auto address = url.toString (false);
    return address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://");
}
/** Names the host only: a user path holds the ticket, a renew body the e-mail address. */
void logFailure (const juce::String& host, const char* kind)
{
    juce::Logger::writeToLog (juce::String ("Download server ") + host + ": the " + kind + " request failed");
}
} // namespace

VorlanClient::VorlanClient (const juce::String& base, const juce::String& id) : VorlanClient (base, id, Limits {}) {}

VorlanClient::VorlanClient (const juce::String& base, const juce::String& id, Limits l)
    : baseAddress (base), limits (l), clientId (id.length() < 12 ? juce::String ("none") : id)
{
    timer.startTimer (timerIntervalMs);
}

VorlanClient::~VorlanClient()
{
    // The timer stops first so nothing is delivered while the object is torn down.
    timer.stopTimer();
    {
        const std::scoped_lock lock (streamLock);
        stopping = true;
        if (activeStream != nullptr)
            activeStream->cancel();
    }
    thread.signalThreadShouldExit();
    // The wait continues until the thread ends, because runRequest uses this object's members.
    while (thread.isThreadRunning())
        juce::Thread::sleep (2);
}

bool DownloadTicket::isValid (const juce::String& text)
{
    // A valid ticket is 12 to 24 characters, all lowercase ASCII letters or digits.
    return text.length() >= 12 && text.length() <= 24 && text.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789");
}

//==============================================================================
void VorlanClient::sayHello()
{
    // While a request runs, a hello is dropped without any callback.
    if (isBusy())
        return;
    const juce::URL hello (baseAddress + "/hello");
    if (! hasWebScheme (hello))
    {
        // The base address comes from outside: only http and https reach curl.
        logFailure ({}, "hello");
        // The refusal is reported at the next takeReply, so listeners are never called from inside
        // this call.
        refusedHelloPending = true;
        return;
    }
    startRequest (hello, helloExpectedBytes);
}

bool VorlanClient::requestTicket (const juce::String& email)
{
    // Without a server key the client sends a hello instead and returns false. The caller is
    // expected to ask again after helloFinished.
    if (serverKey.isEmpty() || isBusy())
    {
        sayHello();
        return false;
    }

    KeyPair keys;
    std::optional<juce::String> body;
    // The body stays empty when either key creation or encryption fails, and both cases are
    // reported the same way.
    if (createKeyPair (keys))
        body = encryptRequestBody ("email=" + email.trim() + "&id=" + clientId, keys, serverKey);
    if (! body.has_value())
    {
        juce::Logger::writeToLog ("Download server: the ticket request could not be encrypted");
        refusedRenewPending = true;
        return false;
    }

    startRequest (juce::URL (baseAddress + "/renew").withPOSTData (*body), defaultExpectedBytes);
    return true;
}

bool VorlanClient::requestUserPath (const juce::String& path)
{
    // A request needs a valid ticket; sendRequest then also checks that the address is http or
    // https.
    if (isBusy() || ! DownloadTicket::isValid (ticket))
        return false;
    return sendRequest (juce::URL (baseAddress + "/user/" + ticket + "/" + path));
}

bool VorlanClient::sendRequest (const juce::URL& url)
{
    if (isBusy() || ! hasWebScheme (url))
        return false;
    startRequest (url, defaultExpectedBytes);
    return true;
}

void VorlanClient::startRequest (const juce::URL& url, juce::int64 expectedBytes)
{
    // The thread must be idle, so resetting the shared state here cannot race the worker.
    jassert (! thread.isThreadRunning());
    // Built in place: the framework's copy assignment of an empty URL hands memcpy null pointers.
    request.emplace (url);
    reply.reset();
    status = 0;
    bytesRead = 0;
    // expectedSize serves the progress fraction until runRequest replaces it with the reply's
    // announced length.
    expectedSize = expectedBytes;
    complete.store (false, std::memory_order_relaxed);
    thread.startThread (juce::Thread::Priority::background);
}

//==============================================================================
void VorlanClient::runRequest()
{
    juce::WebInputStream stream (*request, true);
    stream.withNumRedirectsToFollow (maxRedirects);
    {
        const std::scoped_lock lock (streamLock);
        if (stopping)
            return;
        activeStream = &stream;
    }

    const auto connected = stream.connect (nullptr) && ! stream.isError();
    // The status is kept even when the connection failed, and takeReply later reads it to decide
    // whether to clear the ticket.
    status = stream.getStatusCode();
    if (connected)
    {
        const auto total = stream.getTotalLength();
        expectedSize = total;
        // A reply that announces a length above the limit is refused before any byte is read.
        bool refused = total > limits.maxReplyBytes;
        juce::HeapBlock<char> chunk (chunkBytes);
        while (! refused && ! stream.isExhausted() && ! thread.threadShouldExit())
        {
            const auto got = stream.read (chunk.get(), chunkBytes);
            if (got <= 0)
                break;
            // The check comes before the append, so the reply never exceeds maxReplyBytes.
            if ((juce::int64) reply.getSize() + got > limits.maxReplyBytes)
            {
                refused = true;
                break;
            }
            reply.append (chunk.get(), (size_t) got);
            bytesRead += got;
        }
        if (refused)
        {
            juce::Logger::writeToLog ("Download server: a reply larger than " + juce::String (limits.maxReplyBytes)
                                      + " bytes was refused");
            // Emptying the reply makes takeReply report the refusal as a failed request.
            reply.reset();
        }
    }
    else
    {
        reply.reset();
    }

    {
        const std::scoped_lock lock (streamLock);
        activeStream = nullptr;
    }
    // An aborted request never sets complete, so takeReply never delivers it.
    if (! thread.threadShouldExit())
        complete.store (true, std::memory_order_release);
}

void VorlanClient::takeReply()
{
    // Pending refusals are delivered first, even while a request is running.
    if (refusedHelloPending)
    {
        refusedHelloPending = false;
        notifyHelloFinished (false);
    }
    if (refusedRenewPending)
    {
        refusedRenewPending = false;
        notifyTicketRequestFinished (false);
    }

    if (thread.isThreadRunning())
    {
        // While the worker runs, each call only reports progress.
        notifyProgress ((float) bytesRead.load() / (float) expectedSize.load());
        return;
    }
    if (! complete.load (std::memory_order_acquire))
        return;

    const auto subPath = request->getSubPath();
    const auto host = request->getDomain();
    request.reset();
    complete.store (false, std::memory_order_relaxed);
    // The reply is moved out and the request cleared before any listener runs, so a listener may
    // start the next request while the old body stays intact.
    const auto delivered = std::move (reply);
    reply = juce::MemoryBlock();

    if (subPath == "hello")
    {
        if (delivered.isEmpty())
        {
            logFailure (host, "hello");
            notifyHelloFinished (false);
        }
        else
        {
            serverKey = delivered.toString().trim();
            notifyHelloFinished (true);
        }
    }
    else if (subPath == "renew")
    {
        // The ticket request succeeds only when the reply is exactly 3 bytes long.
        if (delivered.getSize() != 3)
            logFailure (host, "ticket");
        notifyTicketRequestFinished (delivered.getSize() == 3);
    }
    else
    {
        // A 202 status clears the ticket, so requestUserPath refuses further requests until a new
        // ticket is set.
        if (status == 202)
            ticket.clear();
        if (delivered.isEmpty())
        {
            logFailure (host, "download");
            notifyRequestFailed();
        }
        else
            notifyResponseReceived (subPath, status, delivered);
    }
}

//==============================================================================
template <typename Call>
void VorlanClient::notifyListeners (Call&& call)
{
    // Re-clamped at every step: a listener may remove itself or another.
    for (int i = listeners.size(); --i >= 0;)
    {
        // For example, with three listeners, if the one at index 2 removes itself and the one at
        // index 0, the next index 1 is clamped to 0, which is the former index 1.
        i = juce::jmin (i, listeners.size() - 1);
        if (i < 0)
            break;
        call (*listeners.getUnchecked (i));
    }
}

void VorlanClient::notifyHelloFinished (bool ok)
{
    notifyListeners ([ok] (Listener& l) { l.helloFinished (ok); });
}

void VorlanClient::notifyTicketRequestFinished (bool ok)
{
    notifyListeners ([ok] (Listener& l) { l.ticketRequestFinished (ok); });
}

void VorlanClient::notifyResponseReceived (const juce::String& subPath, int replyStatus, const juce::MemoryBlock& body)
{
    notifyListeners ([&] (Listener& l) { l.responseReceived (subPath, replyStatus, body); });
}

void VorlanClient::notifyRequestFailed()
{
    notifyListeners ([] (Listener& l) { l.requestFailed(); });
}

void VorlanClient::notifyProgress (float fraction)
{
    notifyListeners ([fraction] (Listener& l) { l.downloadProgress (fraction); });
}

VorlanClient::KeyPair::~KeyPair()
{
    // OPENSSL_cleanse wipes the private key in a way the compiler may not drop as a dead store.
    OPENSSL_cleanse (privateKey.data(), privateKey.size());
}
} // namespace corvane
