/*
 * Fetches the update document on a worker thread and turns it into messages for a lock-free queue.
 * run calls fetchUpdateInfo, which downloads the reply with a size cap, checks its nesting depth,
 * parses it as JSON and then posts messages. For this product it posts blacklist messages, then
 * one message per sample bank, then a single final verdict. The done flag is set only after the
 * last post. The destructor cancels a download in flight through the stream pointer kept under
 * streamLock.
 */
#include "Updates/UpdateCheckerThread.h"

#include <cstdlib>

namespace corvane
{
namespace
{
// This shared text covers oversized, too deeply nested, unparsable and unmatched documents alike.
const char* const notFetchedText = "Could not fetch information about updates from server";

int readVersionPart (const juce::String& token)
{
    // strtoll takes an optional sign and the leading digits, and 0 without any.
    const auto value = std::strtoll (token.trim().toRawUTF8(), nullptr, 10);
    return (int) value;
}

/** True when "[" and "{" outside strings never open more than `limit`
    levels: juce::JSON::parse recurses once per level. */
bool nestsAtMost (const juce::String& text, int limit)
{
    // Only the depth of opening brackets is tracked; brackets inside strings are skipped, and an
    // escaped quote does not end a string. For example, "[[1]]" with a limit of 1 fails at the
    // second "[".
    int depth = 0;
    bool inString = false, escaped = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return false;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }
    return true;
}

juce::StringArray whatsNewLines (const juce::var& entry, bool hasDownloadWin)
{
    juce::StringArray lines;
    const auto* chosen = entry["whatsnew"].getArray();
    // The customer list replaces "whatsnew" only for entries without a "download-win" and only
    // when it is not empty. Missing arrays give no lines.
    if (! hasDownloadWin)
        if (const auto* customer = entry["whatsnew-customer-customer"].getArray(); customer != nullptr && ! customer->isEmpty())
            chosen = customer;
    if (chosen != nullptr)
        for (const auto& line : *chosen)
            lines.add (line.toString());
    return lines;
}
} // namespace

int parseVersionNumber (const juce::String& text)
{
    juce::StringArray parts;
    int start = 0;
    for (int dot = text.indexOfChar ('.'); dot >= 0; dot = text.indexOfChar (start, '.'))
    {
        parts.add (text.substring (start, dot));
        start = dot + 1;
    }
    parts.add (text.substring (start));
    if (parts.size() != 3)
        return 0;
    // Unsigned shifts: a negative part spills the same bits without undefined behaviour.
    const auto a = (unsigned int) readVersionPart (parts[0]);
    const auto b = (unsigned int) readVersionPart (parts[1]);
    const auto c = (unsigned int) readVersionPart (parts[2]);
    // For example, "1.2.3" gives 65536 + 512 + 3 = 66051, and "1.256.0" gives 131072, the same as
    // "2.0.0".
    return (int) ((a << 16) | (b << 8) | c);
}

//==============================================================================
UpdateCheckerThread::UpdateCheckerThread (const juce::String& name) : juce::Thread ("UpdateChecker"), productName (name)
{
}

UpdateCheckerThread::~UpdateCheckerThread()
{
    {
        // Setting stopping under the lock means download either sees it and never starts, or has
        // already registered a stream that is cancelled here.
        const std::scoped_lock lock (streamLock);
        stopping = true;
        if (activeStream != nullptr)
            activeStream->cancel();
    }
    // The timeout of -1 waits for as long as the worker takes; after the cancel above, that is no
    // longer than the stream's own return.
    stopThread (-1);
}

void UpdateCheckerThread::setUpdateAddress (const juce::String& address)
{
    const std::scoped_lock lock (addressLock);
    updateAddress = address;
}

juce::String UpdateCheckerThread::getUpdateAddress() const
{
    const std::scoped_lock lock (addressLock);
    return updateAddress;
}

void UpdateCheckerThread::setInstalledVersion (int versionNumber, bool beta) noexcept
{
    // Both values are atomics because the worker reads them while the message thread may write
    // them.
    installedVersion = versionNumber;
    betaBuild = beta;
}

void UpdateCheckerThread::popMessages (UpdateMessage::List& into)
{
    UpdateMessage::Ptr message;
    // pop returns 1 for each message taken and stops at the first empty read.
    while (queue.pop (message) == 1)
        into.add (message);
}

void UpdateCheckerThread::run()
{
    fetchUpdateInfo();
    // The release store pairs with the acquire in isDone, so a reader that sees done also sees
    // every message posted before it.
    done.store (true, std::memory_order_release);
}

// When the queue is full, the oldest message is dropped. The final verdict is the last one posted,
// so it always survives.
void UpdateCheckerThread::postMessage (UpdateMessage* message) { queue.pushDroppingOldest (UpdateMessage::Ptr (message)); }

juce::String UpdateCheckerThread::download (const juce::String& address, bool& refused)
{
    refused = false;
    juce::WebInputStream stream (juce::URL (address), false);
    {
        const std::scoped_lock lock (streamLock);
        if (stopping)
            return {};
        // The stream is registered before connect so the destructor can cancel even the connection
        // attempt.
        activeStream = &stream;
    }

    juce::MemoryOutputStream body;
    if (stream.connect (nullptr) && ! stream.isError())
    {
        char buffer[8192];
        for (;;)
        {
            const auto got = stream.read (buffer, (int) sizeof (buffer));
            if (got <= 0)
                break;
            // The check comes before the write, so exactly maxDocumentBytes are accepted and one
            // byte more refuses the whole reply.
            if (body.getDataSize() + (size_t) got > (size_t) maxDocumentBytes)
            {
                refused = true;
                break;
            }
            body.write (buffer, (size_t) got);
        }
    }

    {
        const std::scoped_lock lock (streamLock);
        // The pointer is cleared before the stream on the stack is destroyed, so the destructor
        // never cancels a dead stream.
        activeStream = nullptr;
    }
    if (refused)
        return {};
    return juce::String::createStringFromData (body.getData(), (int) body.getDataSize());
}

void UpdateCheckerThread::fetchUpdateInfo()
{
    const auto address = getUpdateAddress();
    if (address.isEmpty())
    {
        postMessage (new UpdateCheckerFailedMessage ("Update URL is not well formed: " + address));
        return;
    }

    bool refused = false;
    const auto text = download (address, refused);
    // The depth check runs before JSON::parse because parse recurses once per level.
    if (refused || (text.isNotEmpty() && ! nestsAtMost (text, maxNestingDepth)))
    {
        postMessage (new UpdateCheckerFailedMessage (notFetchedText));
        return;
    }
    // An empty text covers both a failed connection and an empty body.
    if (text.isEmpty())
    {
        postMessage (new UpdateCheckerFailedMessage ("Could not download version file: " + address));
        return;
    }

    const auto document = juce::JSON::parse (text);
    if (! document.isObject())
    {
        postMessage (new UpdateCheckerFailedMessage (notFetchedText));
        return;
    }

    const auto serverValue = document["server"];
    const auto server = serverValue.isString() ? serverValue.toString() : juce::String();
    // The installed version and beta flag are read once, so every entry is judged against the same
    // values.
    const int installed = installedVersion;
    const bool beta = betaBuild;
    UpdateMessage::Ptr pending;
    int bestRank = -1;
    bool productMatched = false;

    if (const auto* products = document["products"].getArray())
    {
        for (const auto& entry : *products)
        {
            const auto name = entry["name"];
            if (! entry.isObject() || ! name.isString() || name.toString() != productName)
                continue;

            productMatched = true;
            const auto version = entry["version"].toString();
            const bool hasDownloadWin = entry["download-win"].toString().isNotEmpty();
            const auto lines = whatsNewLines (entry, hasDownloadWin);
            // A blacklist message is posted for every entry of this product, whatever its version
            // turns out to be.
            postMessage (new UpdateCheckerBlacklistMessage (entry["instruments"].toString()));

            const auto v = parseVersionNumber (version);
            if (v == 0)
            {
                pending = new UpdateCheckerFailedMessage ("Could not parse version: " + version);
            }
            else if (v < installed)
            {
                pending = new UpdateCheckerLatestMessage();
            }
            else if (v > installed && ! hasDownloadWin)
            {
                // For example, installed 66051 (1.2.3) on a release build: "1.3.0" ranks 10066304,
                // while "1.4.0beta" ranks 66560, so 1.3.0 is offered.
                const auto rank = v + (! beta && ! version.contains ("beta") ? 10000000 : 0);
                if (rank > bestRank)
                {
                    pending = new UpdateCheckerNewVersionMessage (server, version, lines);
                    bestRank = rank;
                }
            }
        }
    }

    if (const auto* banks = document["samplebanks"].getArray())
        for (const auto& bank : *banks)
            if (bank.isObject())
                postMessage (new UpdateCheckerSampleBankMessage (server, bank["name"].toString(), bank["format"].toString(),
                                                                 bank["version"].toString(), bank["download"].toString(),
                                                                 bank["copyright"].toString()));

    // A matching entry with an equal version, or a newer one that only has "download-win", counts
    // as up to date. No matching entry counts as a failure.
    if (pending == nullptr && productMatched)
        pending = new UpdateCheckerLatestMessage();
    if (pending == nullptr)
        pending = new UpdateCheckerFailedMessage (notFetchedText);
    // The verdict is posted after the sample-bank messages, so it is the last message of the run.
    postMessage (pending.get());
}
} // namespace corvane
