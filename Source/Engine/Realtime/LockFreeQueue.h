#pragma once

#include "Engine/Realtime/InlineMidiMessage.h"

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace corvane
{
/** How a queue keeps elements of type T in its slots.

    The general form keeps a T. Its copy must not allocate (a counted reference,
    a shared juce::String, a plain value): the reader copies a slot while it owns
    it, and the writer cannot reuse that slot until the copy is done.
*/
template <typename T>
struct QueueSlotTraits
{
    using Slot = T;

    static bool fits (const T&) noexcept { return true; }
    static void store (Slot& slot, const T& value) { slot = value; }
    static void deliver (Slot&& copy, T& out) { out = std::move (copy); }
};

/** MIDI messages are kept inline (InlineMidiMessage) so that system exclusive
    crosses threads without the queue allocating; a message longer than
    InlineMidiMessage::maxBytes is refused and counted. */
template <>
struct QueueSlotTraits<juce::MidiMessage>
{
    using Slot = InlineMidiMessage;

    static bool fits (const juce::MidiMessage& m) noexcept { return InlineMidiMessage::fits (m.getRawDataSize()); }
    static void store (Slot& slot, const juce::MidiMessage& m) noexcept { slot.assign (m); }

    static void deliver (Slot&& copy, juce::MidiMessage& out)
    {
        // Copy-assign from an lvalue: the framework's move assignment does not free
        // a heap block that the destination already holds.
        const juce::MidiMessage message = copy.toMidiMessage();
        out = message;
    }
};

/** Fixed-capacity ring that hands values from one writer thread to one reader thread.

    N slots, one always kept free, so it holds at most N - 1 elements. Values are
    copied in and copied out; a taken element stays in its slot (keeping any
    reference or text it holds alive) until a later push writes that slot again,
    N pushes after the one that stored it, or until the queue is destroyed.

    Writers treat a full queue by dropping the oldest element (pushDroppingOldest),
    so the newest data always gets through. That is the one place where the writer
    also takes an element while the reader may be taking one, so taking is made safe
    for two takers:
    - Each slot carries a sequence number that says whether it is free for the write
      of position p (p), holds the element of position p (p + 1) or has been taken and
      copied out (p + N, free for the next round).
    - A taker first claims the oldest element with a compare-and-swap on the read
      position, which only one side can win, and only then copies the slot out; it
      hands the slot back by advancing its sequence number.
    - The writer fills a slot only when its sequence number says the previous element
      there has been copied out, so no slot is overwritten while it is being read.
    Nobody ever waits: the rare push that finds its slot still being copied out (only
    possible right after a drop-oldest while the reader is in the middle of a copy)
    refuses the new element instead. Nothing is allocated after construction; the
    reader's copy inside its claim is a plain or reference-count copy, anything that
    may allocate or free (building a juce::MidiMessage, releasing the caller's old
    value) happens after the slot is handed back.

    Thread contract: one writer thread calls push, pushDroppingOldest and
    dropOldestAndPush; one reader thread calls pop. An owner whose pushes come from
    several threads must keep them from overlapping, and likewise for pops. The
    counters and getNumReady may be read from any thread. No operation blocks, and all
    are safe on the audio thread: the writer's discard retries its claim only when the
    reader took that element first (at most N - 1 times), and the reader's pop retries
    only when the writer's drop took the element first.
*/
template <typename T, int N>
class LockFreeQueue
{
public:
    static_assert (N >= 2, "one slot is always kept free, so a queue needs at least two");

    using Traits = QueueSlotTraits<T>;
    using Slot = typename Traits::Slot;
    static constexpr int capacity = N;

    LockFreeQueue() noexcept (std::is_nothrow_default_constructible_v<Slot>)
    {
        for (int i = 0; i < N; ++i)
            cells[i].sequence.store ((std::uint64_t) i, std::memory_order_relaxed);
    }

    LockFreeQueue (const LockFreeQueue&) = delete;
    LockFreeQueue& operator= (const LockFreeQueue&) = delete;

    /** Writer. Stores one element: 1 when stored, 0 when the queue is full (nothing
        changes) or the element does not fit a slot (counted, see getNumTooLong). */
    int push (const T& value) { return pushChecked (value, true) ? 1 : 0; }

    /** Reader. Takes the oldest element into out: 1 when taken, 0 when empty (out unchanged). */
    int pop (T& out)
    {
        Slot copy;
        if (! take (&copy))
            return 0;
        Traits::deliver (std::move (copy), out);
        return 1;
    }

    /** Writer. Stores the element, first discarding the oldest one when the queue is
        full. True when the element was stored; false when it does not fit a slot
        (counted) or, rarely, when its slot was still being copied out by the reader. */
    bool pushDroppingOldest (const T& value) { return pushDroppingChecked (value, true); }

    /** Writer, for callers that call push first and this only when push returned 0:
        discards the oldest element while the queue is full, then stores. True when the
        element was stored. An oversized element is not counted again here. */
    bool dropOldestAndPush (const T& value) { return pushDroppingChecked (value, false); }

    /** Writer, for queues whose slots differ from T (MIDI): stores a slot value as it stands. */
    int push (const Slot& value) requires (! std::is_same_v<Slot, T>)
    {
        return storeIfRoom (value) ? 1 : 0;
    }

    /** Writer, slot value form of pushDroppingOldest. */
    bool pushDroppingOldest (const Slot& value) requires (! std::is_same_v<Slot, T>)
    {
        return storeIfRoom (value) || (makeRoom() && storeIfRoom (value));
    }

    /** Reader, for queues whose slots differ from T (MIDI): takes the oldest element as
        it is held, which never allocates; 1 when taken, 0 when empty (out unchanged). */
    int pop (Slot& out) requires (! std::is_same_v<Slot, T>)
    {
        return take (&out) ? 1 : 0;
    }

    /** Any thread: elements waiting, exact only when neither side is active. */
    int getNumReady() const noexcept
    {
        const auto r = readPosition.load (std::memory_order_acquire);
        const auto w = writePosition.load (std::memory_order_acquire);
        return w > r ? (int) (w - r) : 0;
    }

    /** Any thread: elements refused because they did not fit a slot. */
    std::uint32_t getNumTooLong() const noexcept { return tooLong.load (std::memory_order_relaxed); }

    /** Any thread: oldest elements that the writer took and threw away to make room. */
    std::uint32_t getNumDiscarded() const noexcept { return discarded.load (std::memory_order_relaxed); }

private:
    struct Cell
    {
        std::atomic<std::uint64_t> sequence { 0 };
        Slot slot {};
    };

    static constexpr std::uint64_t slotCount = (std::uint64_t) N;

    static Cell& cellFor (Cell* cells, std::uint64_t position) noexcept { return cells[position % slotCount]; }

    // Writer-only counters: a plain increment published atomically is enough.
    static void bump (std::atomic<std::uint32_t>& counter) noexcept
    {
        counter.store (counter.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

    bool pushChecked (const T& value, bool countTooLong)
    {
        if (! Traits::fits (value))
        {
            if (countTooLong)
                bump (tooLong);
            return false;
        }
        return storeIfRoom (value);
    }

    bool pushDroppingChecked (const T& value, bool countTooLong)
    {
        if (! Traits::fits (value))
        {
            if (countTooLong)
                bump (tooLong);
            return false;
        }
        return storeIfRoom (value) || (makeRoom() && storeIfRoom (value));
    }

    template <typename Value>
    bool storeIfRoom (const Value& value)
    {
        const auto w = writePosition.load (std::memory_order_relaxed);
        const auto r = readPosition.load (std::memory_order_acquire);
        if (w - r >= slotCount - 1)
            return false;

        auto& cell = cellFor (cells, w);
        if (cell.sequence.load (std::memory_order_acquire) != w)
            return false; // the element that was here is still being copied out

        if constexpr (std::is_same_v<Value, Slot>)
            cell.slot = value;
        else
            Traits::store (cell.slot, value);

        cell.sequence.store (w + 1, std::memory_order_release);
        writePosition.store (w + 1, std::memory_order_release);
        return true;
    }

    /** Writer: discards the oldest element when the queue is full. False when the slot
        the next push needs is still being copied out, where discarding would not help. */
    bool makeRoom() noexcept
    {
        const auto w = writePosition.load (std::memory_order_relaxed);
        if (cellFor (cells, w).sequence.load (std::memory_order_acquire) != w)
            return false;

        if (w - readPosition.load (std::memory_order_acquire) >= slotCount - 1)
            if (take (nullptr))
                bump (discarded);
        // Either this side or the reader has now taken one, so the next push finds room.
        return true;
    }

    /** Either side: claims the oldest element, copies it into out (unless null) and
        hands the slot back. False when empty. */
    bool take (Slot* out)
    {
        auto r = readPosition.load (std::memory_order_relaxed);
        for (;;)
        {
            auto& cell = cellFor (cells, r);
            const auto sequence = cell.sequence.load (std::memory_order_acquire);

            if (sequence == r + 1)
            {
                if (readPosition.compare_exchange_weak (r, r + 1, std::memory_order_acq_rel, std::memory_order_relaxed))
                {
                    struct HandBack
                    {
                        Cell& cell;
                        std::uint64_t next;
                        ~HandBack() { cell.sequence.store (next, std::memory_order_release); }
                    } handBack { cell, r + slotCount };

                    if (out != nullptr)
                        *out = cell.slot;
                    return true;
                }
                // r now holds the current read position; try again there.
            }
            else if (sequence < r + 1)
            {
                return false; // nothing written at r yet
            }
            else
            {
                r = readPosition.load (std::memory_order_relaxed); // the other side took r
            }
        }
    }

    alignas (64) std::atomic<std::uint64_t> readPosition { 0 };
    alignas (64) std::atomic<std::uint64_t> writePosition { 0 };
    std::atomic<std::uint32_t> tooLong { 0 };
    std::atomic<std::uint32_t> discarded { 0 };
    alignas (64) Cell cells[N];
};
} // namespace corvane
