#pragma once

#include <atomic>
#include <mutex>
#include <utility>

namespace corvane
{
/** Hands a value from writer threads to one real-time reader without locking
    the reader, letting it drop a reference or running a destructor on it.

    This is the one way the message thread swaps something that the audio thread
    is using: a slot's modules, the recogniser, the legato stage, the recorder,
    the capture, the MIDI output device. State is typically one or a few
    juce::ReferenceCountedObjectPtr plus plain values that must change together.

    How it works: every published State lives in a node of its own. The reader
    takes the current node out of `published` for the time it uses it (an atomic
    exchange with null) and puts it back afterwards. When a writer published a
    newer node in between, the put-back fails and the reader pushes its node on a
    lock-free list of retired nodes instead; writers delete retired nodes (and
    with them the references they hold) the next time they publish or call
    releaseRetired(). A node the reader never took is deleted by the writer that
    replaces it. So the reader only ever exchanges pointers: it changes no
    reference count, frees nothing and never waits, and the retired list is
    intrusive, so it never fills and never drops a node.

    Threads: one reader at a time (the audio thread) through read(); any number
    of writers (the message thread, the thread that starts a device), which
    serialise on a mutex that the reader never touches. Writers allocate.
*/
template <typename State>
class RealtimeHandover
{
    struct Node
    {
        State state;
        Node* nextRetired;
    };

public:
    explicit RealtimeHandover (State initial = {})
        : writerView (initial), published (new Node { std::move (initial), nullptr })
    {
    }

    /** No reader may be inside read() any more. */
    ~RealtimeHandover()
    {
        delete published.exchange (nullptr, std::memory_order_acquire);
        deleteRetiredNodes();
    }

    RealtimeHandover (const RealtimeHandover&) = delete;
    RealtimeHandover& operator= (const RealtimeHandover&) = delete;

    //==========================================================================
    // Writers

    /** Makes next the state that the reader sees from its next read() on. */
    void publish (State next)
    {
        std::lock_guard<std::mutex> guard (writerLock);
        publishLocked (std::move (next));
    }

    /** Publishes change (copy of the latest state) -> new state, atomically with
        respect to other writers. */
    template <typename Change>
    void update (Change&& change)
    {
        std::lock_guard<std::mutex> guard (writerLock);
        publishLocked (change (State (writerView)));
    }

    /** The state last published, as the writers see it. */
    State latest() const
    {
        std::lock_guard<std::mutex> guard (writerLock);
        return writerView;
    }

    /** Deletes the states that the reader has given up since the last publish.
        Call it periodically (the engine's dispatch does), so that an object
        replaced during a block does not outlive the swap by long. */
    void releaseRetired()
    {
        std::lock_guard<std::mutex> guard (writerLock);
        deleteRetiredNodes();
    }

    //==========================================================================
    // Reader

    /** The reader's hold on the current state for the length of a scope. Empty
        only when another reader holds the state (a misuse, but harmless). */
    class ReadAccess
    {
    public:
        ReadAccess (ReadAccess&& other) noexcept
            : owner (std::exchange (other.owner, nullptr)), node (std::exchange (other.node, nullptr))
        {
        }
        ReadAccess (const ReadAccess&) = delete;
        ReadAccess& operator= (const ReadAccess&) = delete;
        ReadAccess& operator= (ReadAccess&&) = delete;
        ~ReadAccess()
        {
            if (node != nullptr)
                owner->giveBack (node);
        }

        explicit operator bool() const noexcept { return node != nullptr; }
        const State& operator*() const noexcept { return node->state; }
        const State* operator->() const noexcept { return &node->state; }

    private:
        friend class RealtimeHandover;
        ReadAccess (RealtimeHandover* o, Node* n) noexcept : owner (o), node (n) {}

        RealtimeHandover* owner;
        Node* node;
    };

    /** Real-time safe: no allocation, no lock, no reference count touched. */
    ReadAccess read() noexcept { return ReadAccess (this, published.exchange (nullptr, std::memory_order_acquire)); }

private:
    void publishLocked (State next)
    {
        writerView = next;
        auto* fresh = new Node { std::move (next), nullptr };
        // A node still in `published` was never taken by the reader: free to go.
        delete published.exchange (fresh, std::memory_order_acq_rel);
        deleteRetiredNodes();
    }

    void giveBack (Node* node) noexcept
    {
        Node* expected = nullptr;
        if (published.compare_exchange_strong (expected, node, std::memory_order_release, std::memory_order_relaxed))
            return;

        // A writer replaced the state while we used it: retire ours.
        node->nextRetired = retired.load (std::memory_order_relaxed);
        while (! retired.compare_exchange_weak (node->nextRetired, node, std::memory_order_release, std::memory_order_relaxed))
        {
        }
    }

    void deleteRetiredNodes()
    {
        auto* node = retired.exchange (nullptr, std::memory_order_acquire);
        while (node != nullptr)
            delete std::exchange (node, node->nextRetired);
    }

    mutable std::mutex writerLock;
    State writerView;
    std::atomic<Node*> published;
    std::atomic<Node*> retired { nullptr };
};
} // namespace corvane
