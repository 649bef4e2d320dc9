#include "Engine/Realtime/LockFreeQueue.h"
#include "Engine/Realtime/QueueCapacities.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace corvane
{
namespace
{
std::vector<std::uint8_t> sysexBytes (int totalBytes, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes ((size_t) totalBytes);
    bytes.front() = 0xf0;
    for (int i = 1; i < totalBytes - 1; ++i)
        bytes[(size_t) i] = (std::uint8_t) ((seed + i * 7) & 0x7f);
    bytes.back() = 0xf7;
    return bytes;
}

juce::MidiMessage sysex (int totalBytes, std::uint8_t seed = 1)
{
    const auto bytes = sysexBytes (totalBytes, seed);
    return juce::MidiMessage (bytes.data(), totalBytes, 0.0);
}

std::vector<std::uint8_t> bytesOf (const juce::MidiMessage& m)
{
    return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
}

/** Counts how many of its kind are alive, to see who still holds a reference. */
struct Tracked : juce::ReferenceCountedObject
{
    explicit Tracked (int& liveCount) : live (liveCount) { ++live; }
    ~Tracked() override { --live; }
    int& live;
};
using TrackedPtr = juce::ReferenceCountedObjectPtr<Tracked>;

/** An element whose next copy, once armed, stops halfway until released: it reads
    the source, waits, and reads it again, so an overwrite during the copy shows. */
struct StallingCopy
{
    int value = 0;
    bool tornWhileCopying = false;

    static inline std::atomic<bool> armed { false };
    static inline std::atomic<bool> stalled { false };
    static inline std::atomic<bool> released { false };

    StallingCopy() = default;
    StallingCopy (int v) : value (v) {}
    StallingCopy (const StallingCopy& other) { *this = other; }

    StallingCopy& operator= (const StallingCopy& other)
    {
        const int before = other.value;
        if (armed.exchange (false))
        {
            stalled = true;
            while (! released)
                std::this_thread::yield();
        }
        value = other.value;
        tornWhileCopying = other.value != before;
        return *this;
    }
};

template <int N>
void expectHoldsOneLessThanCapacity()
{
    SCOPED_TRACE (N);
    auto queue = std::make_unique<LockFreeQueue<std::int64_t, N>>();
    for (int i = 0; i < N - 1; ++i)
        ASSERT_EQ (queue->push (i), 1) << "push " << i;
    EXPECT_EQ (queue->push (N), 0);
    EXPECT_EQ (queue->getNumReady(), N - 1);

    std::int64_t value = -1;
    for (int i = 0; i < N - 1; ++i)
    {
        ASSERT_EQ (queue->pop (value), 1);
        EXPECT_EQ (value, i);
    }
    EXPECT_EQ (queue->pop (value), 0);
}
} // namespace

TEST (LockFreeQueue, HoldsOneLessThanItsCapacityForEveryInstanceSize)
{
    expectHoldsOneLessThanCapacity<QueueCapacities::engineNotifications>(); // 2 holds one
    expectHoldsOneLessThanCapacity<QueueCapacities::scannerLog>();
    expectHoldsOneLessThanCapacity<QueueCapacities::midiMonitor>();
    expectHoldsOneLessThanCapacity<QueueCapacities::playerValues>();
    expectHoldsOneLessThanCapacity<QueueCapacities::midiInput>(); // 200 accepts 199
    expectHoldsOneLessThanCapacity<QueueCapacities::scriptOutput>();
}

TEST (LockFreeQueue, PushDroppingOldestReplacesThePendingElementOfAFullQueue)
{
    LockFreeQueue<juce::String, 2> queue;
    EXPECT_EQ (queue.push ("first"), 1);
    EXPECT_EQ (queue.push ("second"), 0);

    EXPECT_TRUE (queue.pushDroppingOldest ("third"));
    EXPECT_EQ (queue.getNumDiscarded(), 1u);

    juce::String out;
    EXPECT_EQ (queue.pop (out), 1);
    EXPECT_EQ (out, "third");
    EXPECT_EQ (queue.pop (out), 0);
}

TEST (LockFreeQueue, DropOldestKeepsTheNewestElementsInOrder)
{
    LockFreeQueue<std::int64_t, 4> queue; // holds three
    for (std::int64_t i = 1; i <= 10; ++i)
    {
        if (i % 2 == 0)
            EXPECT_TRUE (queue.pushDroppingOldest (i));
        else if (queue.push (i) == 0)
        {
            EXPECT_TRUE (queue.dropOldestAndPush (i));
        }
    }
    EXPECT_EQ (queue.getNumDiscarded(), 7u);

    std::vector<std::int64_t> taken;
    for (std::int64_t v; queue.pop (v) == 1;)
        taken.push_back (v);
    EXPECT_EQ (taken, (std::vector<std::int64_t> { 8, 9, 10 }));
}

TEST (LockFreeQueue, DropOldestDiscardsNothingWhileThereIsRoom)
{
    LockFreeQueue<std::int64_t, 4> queue;
    EXPECT_TRUE (queue.pushDroppingOldest (1));
    EXPECT_TRUE (queue.dropOldestAndPush (2));
    EXPECT_EQ (queue.getNumDiscarded(), 0u);
    EXPECT_EQ (queue.getNumReady(), 2);
}

TEST (LockFreeQueue, WriterNeverOverwritesTheSlotTheReaderIsStillCopying)
{
    StallingCopy::stalled = false;
    StallingCopy::released = false;
    LockFreeQueue<StallingCopy, 3> queue; // holds two
    queue.push (1);
    queue.push (2);

    StallingCopy::armed = true;
    StallingCopy taken;
    std::thread reader ([&] { queue.pop (taken); });
    while (! StallingCopy::stalled)
        std::this_thread::yield();

    // The reader has claimed element 1 and is halfway through copying it out. The
    // writer fills the queue again; the next push would need element 1's slot.
    EXPECT_EQ (queue.push (3), 1);
    EXPECT_FALSE (queue.pushDroppingOldest (4)) << "refused rather than overwrite or wait";
    EXPECT_EQ (queue.getNumDiscarded(), 0u) << "nothing dropped for a push that cannot happen";

    StallingCopy::released = true;
    reader.join();
    EXPECT_EQ (taken.value, 1);
    EXPECT_FALSE (taken.tornWhileCopying);

    // Once the copy is done the slot is free again and drop-oldest works as usual.
    EXPECT_TRUE (queue.pushDroppingOldest (5));
    std::vector<int> rest;
    for (StallingCopy e; queue.pop (e) == 1;)
        rest.push_back (e.value);
    EXPECT_EQ (rest, (std::vector<int> { 3, 5 }));
}

TEST (LockFreeQueue, PopOnAnEmptyQueueLeavesTheArgumentUnchanged)
{
    LockFreeQueue<std::int64_t, 4> values;
    std::int64_t value = 1234;
    EXPECT_EQ (values.pop (value), 0);
    EXPECT_EQ (value, 1234);

    LockFreeQueue<juce::String, 4> texts;
    juce::String text ("kept");
    EXPECT_EQ (texts.pop (text), 0);
    EXPECT_EQ (text, "kept");

    LockFreeQueue<juce::MidiMessage, 4> midi;
    auto message = juce::MidiMessage::noteOn (3, 40, (juce::uint8) 99);
    EXPECT_EQ (midi.pop (message), 0);
    EXPECT_EQ (bytesOf (message), bytesOf (juce::MidiMessage::noteOn (3, 40, (juce::uint8) 99)));

    // After a drain the queue is empty again, not stuck on a stale element.
    EXPECT_EQ (values.push (5), 1);
    EXPECT_EQ (values.pop (value), 1);
    value = 77;
    EXPECT_EQ (values.pop (value), 0);
    EXPECT_EQ (value, 77);
}

TEST (LockFreeQueue, IndicesWrapWithoutFalseFullOrLostOrder)
{
    // Fill levels 0..4 cycle through a 5-slot ring so every slot is both the first
    // and the last element at some point.
    LockFreeQueue<std::int64_t, 5> queue;
    std::int64_t next = 0, expected = 0;
    for (int round = 0; round < 1000; ++round)
    {
        const int burst = 1 + round % 4;
        for (int i = 0; i < burst; ++i)
            ASSERT_EQ (queue.push (next++), 1) << "round " << round;
        for (int i = 0; i < burst; ++i)
        {
            std::int64_t v = -1;
            ASSERT_EQ (queue.pop (v), 1);
            ASSERT_EQ (v, expected++);
        }
    }
    std::int64_t v;
    EXPECT_EQ (queue.pop (v), 0);
}

TEST (LockFreeQueue, ATakenObjectStaysReferencedByItsSlotUntilTheSlotIsWrittenAgain)
{
    int live = 0;
    {
        LockFreeQueue<TrackedPtr, 3> queue;
        queue.push (TrackedPtr (new Tracked (live)));
        {
            TrackedPtr taken;
            ASSERT_EQ (queue.pop (taken), 1);
            ASSERT_NE (taken, nullptr);
        }
        EXPECT_EQ (live, 1) << "the slot keeps the object after the reader let go";

        // Slots 1 and 2 take the next two pushes; the third push reuses slot 0.
        for (int i = 0; i < 2; ++i)
        {
            queue.push (nullptr);
            TrackedPtr ignored;
            queue.pop (ignored);
            EXPECT_EQ (live, 1);
        }
        queue.push (nullptr);
        EXPECT_EQ (live, 0) << "overwriting the slot releases the object";

        // An element discarded by drop-oldest is retained the same way, and the
        // queue's destruction releases what its slots still hold.
        queue.pushDroppingOldest (TrackedPtr (new Tracked (live)));
        queue.pushDroppingOldest (TrackedPtr (new Tracked (live)));
        EXPECT_EQ (live, 2);
    }
    EXPECT_EQ (live, 0);
}

TEST (LockFreeQueue, LongMidiMessageRoundTripsAndAShortOneAfterItInTheSameSlotIsClean)
{
    LockFreeQueue<juce::MidiMessage, 2> queue; // one element, so every push reuses one of two slots
    struct Case
    {
        int longBytes;
    };
    for (const auto c : { Case { 9 }, Case { 200 }, Case { InlineMidiMessage::maxBytes } })
    {
        SCOPED_TRACE (c.longBytes);
        const auto longMessage = sysex (c.longBytes);
        const auto shortMessage = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);

        for (int round = 0; round < 2; ++round) // twice, so both slots see long then short
        {
            ASSERT_EQ (queue.push (longMessage), 1);
            juce::MidiMessage out;
            ASSERT_EQ (queue.pop (out), 1);
            EXPECT_EQ (bytesOf (out), bytesOf (longMessage));
        }
        for (int round = 0; round < 2; ++round)
        {
            ASSERT_EQ (queue.push (shortMessage), 1);
            juce::MidiMessage out = sysex (50); // a heap-held message is replaced cleanly
            ASSERT_EQ (queue.pop (out), 1);
            EXPECT_EQ (bytesOf (out), bytesOf (shortMessage));

            InlineMidiMessage held;
            queue.push (shortMessage);
            ASSERT_EQ (queue.pop (held), 1);
            ASSERT_EQ (held.getRawDataSize(), 3);
            // Nothing of the long message survives past the short one's three bytes.
            for (int i = 3; i < c.longBytes; ++i)
                ASSERT_EQ (held.getRawData()[i], 0) << "byte " << i;
        }
    }
}

TEST (LockFreeQueue, MidiThatDoesNotFitASlotIsDroppedAndCountedWithoutDisturbingTheQueue)
{
    LockFreeQueue<juce::MidiMessage, 3> queue; // holds two
    const auto first = juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90);
    const auto second = juce::MidiMessage::noteOff (1, 40);
    const auto tooLong = sysex (InlineMidiMessage::maxBytes + 1);

    EXPECT_EQ (queue.push (first), 1);
    EXPECT_EQ (queue.push (tooLong), 0);
    EXPECT_EQ (queue.push (second), 1);
    // Full now: an oversized message must not cost a pending element its place.
    EXPECT_FALSE (queue.pushDroppingOldest (tooLong));
    EXPECT_EQ (queue.push (tooLong), 0);
    EXPECT_FALSE (queue.dropOldestAndPush (tooLong)); // already counted by the push before it
    EXPECT_EQ (queue.getNumTooLong(), 3u);
    EXPECT_EQ (queue.getNumDiscarded(), 0u);

    juce::MidiMessage out;
    ASSERT_EQ (queue.pop (out), 1);
    EXPECT_EQ (bytesOf (out), bytesOf (first));
    ASSERT_EQ (queue.pop (out), 1);
    EXPECT_EQ (bytesOf (out), bytesOf (second));
    EXPECT_EQ (queue.pop (out), 0);
}

TEST (LockFreeQueue, SteadyStateHandOverAllocatesNothing)
{
    LockFreeQueue<juce::MidiMessage, QueueCapacities::midiInput> midi;
    LockFreeQueue<juce::String, QueueCapacities::scriptOutput> texts;
    LockFreeQueue<TrackedPtr, 4> counted;
    int live = 0;
    const TrackedPtr object (new Tracked (live));
    const juce::String line ("a script line long enough to live on the heap");
    const auto longMessage = sysex (InlineMidiMessage::maxBytes);
    const auto noteOn = juce::MidiMessage::noteOn (2, 45, (juce::uint8) 64);
    juce::MidiMessage shortOut;
    InlineMidiMessage inlineOut;
    juce::String textOut;
    TrackedPtr objectOut;

    test::AllocationCounter counter;
    for (int i = 0; i < 1000; ++i)
    {
        midi.pushDroppingOldest (longMessage); // system exclusive read back inline
        midi.pop (inlineOut);
        midi.push (noteOn);
        midi.pop (shortOut);
        texts.pushDroppingOldest (line);
        texts.pop (textOut);
        counted.pushDroppingOldest (object);
        counted.pop (objectOut);
    }
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (bytesOf (inlineOut.toMidiMessage()), bytesOf (longMessage));
}
} // namespace corvane
