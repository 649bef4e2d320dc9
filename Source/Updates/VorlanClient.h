#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace corvane
{
/** The download ticket the server e-mails: the key to "/user/" requests. */
struct DownloadTicket
{
    /** 12 to 24 characters, each a lower-case letter or a digit. */
    static bool isValid (const juce::String& text);
};

/** The client of the download server. It runs one HTTP POST at a time on its
    worker thread, reads the reply in chunks, and on the message thread (a
    100 ms timer) hands the finished reply to its listeners.

    Requests: base + "/hello" fetches the server's public key; base + "/renew"
    asks the server to e-mail a download ticket, in a body encrypted for that
    key; base + "/user/" + ticket + "/" + path fetches what the ticket grants;
    `sendRequest` fetches any http or https address.

    The client is busy from the issue of a request until its timer has taken
    the reply; the request is cleared before the listeners run, so a listener
    may send the next one. The worker writes the reply, the status and the
    complete flag; the timer reads them only once the worker has ended.

    Replies are bounded (Limits::maxReplyBytes): a larger one ends the request
    with an empty reply. Destroying the client cancels a request in flight and
    never delivers it.

    Message thread, except the worker's own methods.
*/
class VorlanClient
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void helloFinished (bool ok) {}
        virtual void ticketRequestFinished (bool ok) {}
        virtual void responseReceived (const juce::String& subPath, int status, const juce::MemoryBlock& reply) {}
        virtual void requestFailed() {}
        virtual void downloadProgress (float fraction) {}
    };

    struct KeyPair
    {
        /** Ed25519 encoding of the point: little-endian y, the sign of x in the top bit. */
        std::array<uint8_t, 32> publicKey {};
        /** SHA-512 of the seed, its first half clamped. */
        std::array<uint8_t, 64> privateKey {};

        ~KeyPair();
    };

    struct Limits
    {
        /** The most reply bytes held in memory. */
        juce::int64 maxReplyBytes = juce::int64 (2) << 30;
    };

    static constexpr int chunkBytes = 100000;
    static constexpr juce::int64 helloExpectedBytes = 50;
    static constexpr juce::int64 defaultExpectedBytes = 50000000;
    static constexpr int timerIntervalMs = 100;

    /** `clientId` is the machine identifier; one shorter than 12 characters is sent as "none". */
    VorlanClient (const juce::String& baseAddress, const juce::String& clientId);
    VorlanClient (const juce::String& baseAddress, const juce::String& clientId, Limits limits);
    virtual ~VorlanClient();

    void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

    bool isBusy() const noexcept { return request.has_value(); }

    /** Asks for the server's public key; does nothing while busy. A base
        address that is not http or https sends nothing and is reported as
        helloFinished (false) on the next tick. */
    void sayHello();

    /** Asks the server to e-mail a ticket. Without a server key, or while busy,
        it sends a hello instead and returns false. A server key that cannot
        make a shared key, or a failing random source, sends nothing, returns
        false and is reported as ticketRequestFinished (false) on the next tick. */
    bool requestTicket (const juce::String& email);

    /** Fetches base + "/user/" + ticket + "/" + path; false and nothing sent
        without a valid ticket or while busy. */
    bool requestUserPath (const juce::String& path);

    /** Sends any http or https address; false and nothing sent while busy or
        for any other scheme. */
    virtual bool sendRequest (const juce::URL& url);

    const juce::String& getBaseAddress() const noexcept { return baseAddress; }
    const juce::String& getClientId() const noexcept { return clientId; }
    const juce::String& getServerKey() const noexcept { return serverKey; }
    bool hasServerKey() const noexcept { return serverKey.isNotEmpty(); }

    const juce::String& getTicket() const noexcept { return ticket; }
    void setTicket (const juce::String& newTicket) { ticket = newTicket; }
    void clearTicket() { ticket.clear(); }

    //==============================================================================
    // The ticket request's cryptography. Any thread.

    /** A key pair from 32 bytes of the system's random source; false when it fails. */
    static bool createKeyPair (KeyPair& keys);
    /** The key pair of a given seed (Ed25519 key generation). */
    static bool keyPairFromSeed (const uint8_t* seed, KeyPair& keys);
    /** u = (1 + y) / (1 - y) mod 2^255 - 19 of an Edwards key, little-endian; false when there is no u. */
    static bool edwardsToMontgomery (const uint8_t* edwardsKey, uint8_t* montgomeryU);
    /** X25519 of a scalar (clamped here) and a u; false when the result is all zero. */
    static bool x25519 (const uint8_t* scalar, const uint8_t* u, uint8_t* result);
    /** The renew body: the framework's base-64 text of our public key and the
        AES-128-CBC ciphertext of the text, a zero byte and zero padding, under
        the X25519 key shared with the server key text. Nothing when the key
        text does not decode to 32 bytes or makes no shared key. */
    static std::optional<juce::String> encryptRequestBody (const juce::String& text, const KeyPair& keys,
                                                           const juce::String& serverKeyText);
    /** AES-128-CBC in place over whole 16-byte blocks; key 16 bytes, iv 16 bytes. */
    static bool encryptBlocks (const uint8_t* key, const uint8_t* iv, uint8_t* data, size_t length);

protected:
    /** For a client shown in a given state without a server (the screenshot tool). */
    void setServerKey (const juce::String& key) { serverKey = key; }

    virtual void notifyHelloFinished (bool ok);
    virtual void notifyTicketRequestFinished (bool ok);
    virtual void notifyResponseReceived (const juce::String& subPath, int status, const juce::MemoryBlock& reply);
    virtual void notifyRequestFailed();
    virtual void notifyProgress (float fraction);

private:
    class VorlanClientThread : public juce::Thread
    {
    public:
        explicit VorlanClientThread (VorlanClient& c) : juce::Thread ("VorlanClient"), client (c) {}
        void run() override { client.runRequest(); }

    private:
        VorlanClient& client;
    };

    class VorlanClientTimer : public juce::Timer
    {
    public:
        explicit VorlanClientTimer (VorlanClient& c) : client (c) {}
        void timerCallback() override { client.takeReply(); }

    private:
        VorlanClient& client;
    };

    template <typename Call>
    void notifyListeners (Call&& call);

    void startRequest (const juce::URL& url, juce::int64 expectedBytes);
    void runRequest();
    void takeReply();

    VorlanClientThread thread { *this };
    VorlanClientTimer timer { *this };
    const juce::String baseAddress;
    const Limits limits;
    juce::MemoryBlock reply;
    int status = 0;
    std::atomic<juce::int64> expectedSize { 0 };
    std::atomic<juce::int64> bytesRead { 0 };
    /** Set from the issue of a request until the timer takes its reply. */
    std::optional<juce::URL> request;
    std::atomic<bool> complete { false };
    const juce::String clientId;
    juce::String serverKey;
    juce::String ticket;
    bool refusedHelloPending = false, refusedRenewPending = false;
    juce::Array<Listener*> listeners;

    // The destructor reaches a request in flight through these.
    std::mutex streamLock;
    juce::WebInputStream* activeStream = nullptr;
    bool stopping = false;

    JUCE_DECLARE_NON_COPYABLE (VorlanClient)
};
} // namespace corvane
