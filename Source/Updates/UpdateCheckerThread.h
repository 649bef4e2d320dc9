#pragma once

#include "Engine/Realtime/LockFreeQueue.h"
#include "Updates/UpdateMessage.h"

#include <atomic>
#include <mutex>

namespace corvane
{
/** The number a version text of three dot-separated parts a.b.c stands for:
    (a << 16) | (b << 8) | c, the parts not masked, so a part above 255
    spills into its neighbour. Each part is trimmed and read as an optional
    sign and its leading digits ("0beta" reads 0). Anything but exactly three
    parts gives 0, which means "not a version". */
int parseVersionNumber (const juce::String& text);

/** The worker that fetches the update information document once and turns
    what it finds into update messages, which it posts into a queue that the
    message thread empties after the done flag is set.

    One run posts, in order: a blacklist message per product entry of this
    product, a sample-bank message per sample bank, and exactly one final
    message (failed, latest or new version); a run that stops early posts
    only its failed message. The queue keeps the newest 99.

    The reply is bounded before it is parsed (size and nesting depth), and
    destroying the object cancels a request in flight, so a silent server
    cannot keep the program from quitting.
*/
class UpdateCheckerThread : public juce::Thread
{
public:
    static constexpr int queueCapacity = 100;
    static constexpr int maxDocumentBytes = 1 << 20;
    static constexpr int maxNestingDepth = 64;

    explicit UpdateCheckerThread (const juce::String& productName);
    ~UpdateCheckerThread() override;

    const juce::String& getProductName() const noexcept { return productName; }

    /** Message thread, before the thread starts. */
    void setUpdateAddress (const juce::String& address);
    juce::String getUpdateAddress() const;
    void setInstalledVersion (int versionNumber, bool betaBuild) noexcept;
    int getInstalledVersion() const noexcept { return installedVersion; }

    /** Set once, after the last message of the run was posted. */
    bool isDone() const noexcept { return done.load (std::memory_order_acquire); }

    /** Reader side: appends every waiting message, oldest first. */
    void popMessages (UpdateMessage::List& into);

    void run() override;
    void fetchUpdateInfo();
    void postMessage (UpdateMessage* message);

private:
    /** The reply's text; empty when nothing could be read. `refused` is set
        when the reply was larger than maxDocumentBytes. */
    juce::String download (const juce::String& address, bool& refused);

    LockFreeQueue<UpdateMessage::Ptr, queueCapacity> queue;
    mutable std::mutex addressLock;
    juce::String updateAddress;
    const juce::String productName;
    std::atomic<int> installedVersion { -1 };
    std::atomic<bool> betaBuild { false };
    std::atomic<bool> done { false };

    // The destructor reaches a request in flight through these.
    std::mutex streamLock;
    juce::WebInputStream* activeStream = nullptr;
    bool stopping = false;

    JUCE_DECLARE_NON_COPYABLE (UpdateCheckerThread)
};
} // namespace corvane
