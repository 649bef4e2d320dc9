#include "Engine/Realtime/LockFreeQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cstdint>
#include <thread>
#include <vector>

// A writer and a reader thread hammer one queue while the writer keeps dropping the
// oldest element, so the reader's pop and the writer's discard race on the same
// element all the time. Run under the thread sanitizer as well (scripts/tsan-queues.sh).
namespace corvane
{
namespace
{
constexpr std::int64_t elementCount = 100000;

/** Sysex whose length and every byte follow from its sequence number, so a torn or
    mixed-up element cannot pass for a valid one. */
juce::MidiMessage messageFor (std::int64_t sequence)
{
    const int length = 6 + (int) (sequence % (InlineMidiMessage::maxBytes - 5)); // 6..256
    std::uint8_t bytes[InlineMidiMessage::maxBytes];
    bytes[0] = 0xf0;
    for (int i = 0; i < 4; ++i)
        bytes[1 + i] = (std::uint8_t) ((sequence >> (7 * i)) & 0x7f);
    for (int i = 5; i < length - 1; ++i)
        bytes[i] = (std::uint8_t) ((sequence * 31 + i) & 0x7f);
    bytes[length - 1] = 0xf7;
    return juce::MidiMessage (bytes, length, 0.0);
}

/** The sequence number of a well-formed element, or -1 when any byte is off. */
std::int64_t sequenceOf (const std::uint8_t* bytes, int size)
{
    if (size < 6)
        return -1;
    std::int64_t sequence = 0;
    for (int i = 0; i < 4; ++i)
        sequence |= (std::int64_t) bytes[1 + i] << (7 * i);
    const auto expected = messageFor (sequence);
    if (expected.getRawDataSize() != size || std::memcmp (expected.getRawData(), bytes, (size_t) size) != 0)
        return -1;
    return sequence;
}

juce::String textFor (std::int64_t sequence) { return "element " + juce::String (sequence) + " of the stress run"; }

std::int64_t sequenceOf (const juce::String& text)
{
    const auto sequence = text.fromFirstOccurrenceOf ("element ", false, false).getLargeIntValue();
    return text == textFor (sequence) ? sequence : -1;
}

struct Outcome
{
    std::int64_t received = 0;
    std::int64_t refusedByWriter = 0;
    std::int64_t discarded = 0;
    std::int64_t badElements = 0;
    std::int64_t outOfOrder = 0;
};

/** Runs writer and reader until elementCount elements went in. The writer uses all
    three full-queue policies in turn; the reader pauses now and then so the queue
    fills and drop-oldest happens while it is copying. */
template <typename Queue, typename Make, typename Pop>
Outcome runStress (Queue& queue, Make make, Pop popOne)
{
    Outcome outcome;
    std::atomic<bool> writerDone { false };
    std::atomic<bool> readerStarted { false };

    std::thread writer ([&] {
        while (! readerStarted.load (std::memory_order_acquire))
            std::this_thread::yield();
        for (std::int64_t sequence = 0; sequence < elementCount; ++sequence)
        {
            const auto value = make (sequence);
            bool stored = false;
            switch (sequence % 3)
            {
                case 0: stored = queue.pushDroppingOldest (value); break;
                case 1: stored = queue.push (value) == 1 || queue.dropOldestAndPush (value); break;
                default: stored = queue.push (value) == 1; break;
            }
            if (! stored)
                ++outcome.refusedByWriter;
        }
        writerDone.store (true, std::memory_order_release);
    });

    std::thread reader ([&] {
        std::int64_t last = -1;
        std::int64_t pops = 0;
        readerStarted.store (true, std::memory_order_release);
        for (;;)
        {
            const bool finished = writerDone.load (std::memory_order_acquire);
            std::int64_t sequence = 0;
            if (! popOne (queue, pops, sequence))
            {
                if (finished)
                    break;
                std::this_thread::yield();
                continue;
            }
            ++pops;
            ++outcome.received;
            if (sequence < 0)
                ++outcome.badElements;
            else if (sequence <= last)
                ++outcome.outOfOrder;
            else
                last = sequence;
            if (pops % 64 == 0)
                std::this_thread::yield();
        }
    });

    writer.join();
    reader.join();
    outcome.discarded = queue.getNumDiscarded();
    return outcome;
}

void expectEveryElementAccountedForOnce (const Outcome& o)
{
    EXPECT_EQ (o.badElements, 0) << "torn or mixed-up elements";
    EXPECT_EQ (o.outOfOrder, 0) << "elements taken twice or out of order";
    // Each element was either taken by the reader, discarded by the writer, or
    // refused by the writer: never two of these, never none.
    EXPECT_EQ (o.received + o.discarded + o.refusedByWriter, elementCount)
        << "received " << o.received << ", discarded " << o.discarded << ", refused " << o.refusedByWriter;
    EXPECT_GT (o.received, 0);
}

template <int N>
void stressMidi()
{
    SCOPED_TRACE (N);
    auto queue = std::make_unique<LockFreeQueue<juce::MidiMessage, N>>();
    const auto outcome = runStress (*queue, messageFor, [] (auto& q, std::int64_t pops, std::int64_t& sequence) {
        // Alternate the allocation-free and the framework-message reads.
        if (pops % 2 == 0)
        {
            InlineMidiMessage held;
            if (q.pop (held) == 0)
                return false;
            sequence = sequenceOf (held.getRawData(), held.getRawDataSize());
            return true;
        }
        juce::MidiMessage message;
        if (q.pop (message) == 0)
            return false;
        sequence = sequenceOf (message.getRawData(), message.getRawDataSize());
        return true;
    });
    expectEveryElementAccountedForOnce (outcome);
    EXPECT_EQ (queue->getNumTooLong(), 0u);
}

template <int N>
void stressText()
{
    SCOPED_TRACE (N);
    auto queue = std::make_unique<LockFreeQueue<juce::String, N>>();
    const auto outcome = runStress (*queue, textFor, [] (auto& q, std::int64_t, std::int64_t& sequence) {
        juce::String text;
        if (q.pop (text) == 0)
            return false;
        sequence = sequenceOf (text);
        return true;
    });
    expectEveryElementAccountedForOnce (outcome);
}
} // namespace

TEST (LockFreeQueueStress, MidiElementsTakenExactlyOnceOrDroppedInOrderAndWhole)
{
    stressMidi<2>();
    stressMidi<3>();
    stressMidi<200>();
}

TEST (LockFreeQueueStress, CountedTextTakenExactlyOnceOrDroppedInOrderAndWhole)
{
    // Shared text is reference counted: a slot overwritten while the reader copies it
    // would release the text under the reader's feet.
    stressText<2>();
    stressText<5>();
    stressText<300>();
}
} // namespace corvane
