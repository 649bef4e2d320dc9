/*
 * Tests RealtimeHandover: a reader sees the latest published state whole, state a reader still
 * holds outlives a publish and is destroyed only by releaseRetired on the writer's thread, reading
 * allocates nothing, and two racing writers with one reader lose no objects. Tracked counts living
 * instances across all threads and deaths per thread, which is how the tests tell which thread
 * destroyed an object. Each test compares alive against its value at the start, since the count is
 * shared by every test.
 */
#include "Engine/Realtime/RealtimeHandover.h"
#include "Support/AllocationCounter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace corvane
{
namespace
{
/** Counts the living and, per thread, the deaths. */
struct Tracked : juce::ReferenceCountedObject
{
    explicit Tracked (int v) : value (v) { ++alive; }
    ~Tracked() override
    {
        --alive;
        ++deathsOnThisThread;
    }

    const int value;
    static inline std::atomic<int> alive { 0 };
    // thread_local, so each thread reads only the destructions it performed itself.
    static inline thread_local int deathsOnThisThread = 0;
};

using TrackedPtr = juce::ReferenceCountedObjectPtr<Tracked>;

struct Pair
{
    TrackedPtr first, second;
};
} // namespace

TEST (RealtimeHandover, TheReaderSeesTheLatestStateWhole)
{
    const int aliveBefore = Tracked::alive;
    RealtimeHandover<Pair> handover;
    {
        const auto access = handover.read();
        ASSERT_TRUE (access);
        EXPECT_EQ (access->first, nullptr);
    }

    handover.publish ({ new Tracked (1), new Tracked (2) });
    // update is given a copy of the current Pair and publishes what the lambda returns.
    handover.update ([] (Pair p) {
        p.second = new Tracked (3);
        return p;
    });
    // The two survivors are Tracked (1), shared by both states, and Tracked (3); Tracked (2) has
    // gone.
    EXPECT_EQ (Tracked::alive, aliveBefore + 2); // the state nobody read died with its replacement

    const auto access = handover.read();
    EXPECT_EQ (access->first->value, 1);
    EXPECT_EQ (access->second->value, 3);
    EXPECT_EQ (handover.latest().second->value, 3);
}

TEST (RealtimeHandover, WhatTheReaderHoldsDiesOnAWriterThreadAfterItLetGo)
{
    const int aliveBefore = Tracked::alive;
    const int deathsHere = Tracked::deathsOnThisThread;
    RealtimeHandover<TrackedPtr> handover (new Tracked (1));
    // The latches order the steps: reader takes access, writer publishes, reader checks and lets
    // go, writer releases the retired state.
    std::latch taken (1), replaced (1), givenBack (1);
    int readerDeaths = -1;
    int seen = 0;

    std::thread reader ([&] {
        {
            const auto access = handover.read();
            seen = (*access)->value;
            taken.count_down();
            replaced.wait();
            EXPECT_EQ ((*access)->value, 1); // still alive while held
        }
        readerDeaths = Tracked::deathsOnThisThread;
        givenBack.count_down();
    });

    taken.wait();
    handover.publish (new Tracked (2));
    // Both objects are alive: the reader still holds Tracked (1), and Tracked (2) is current.
    EXPECT_EQ (Tracked::alive, aliveBefore + 2); // the held one waits for the reader
    replaced.count_down();
    givenBack.wait();
    EXPECT_EQ (Tracked::alive, aliveBefore + 2); // retired, not deleted by the reader
    handover.releaseRetired();
    EXPECT_EQ (Tracked::alive, aliveBefore + 1);
    // Tracked (1) is destroyed here, on the thread that calls releaseRetired.
    EXPECT_EQ (Tracked::deathsOnThisThread, deathsHere + 1);
    reader.join();
    EXPECT_EQ (seen, 1);
    EXPECT_EQ (readerDeaths, 0);

    EXPECT_EQ ((*handover.read())->value, 2);
}

TEST (RealtimeHandover, ReadingNeitherAllocatesNorFrees)
{
    RealtimeHandover<TrackedPtr> handover (new Tracked (7));
    test::AllocationCounter counter;
    for (int i = 0; i < 100; ++i)
    {
        const auto access = handover.read();
        ASSERT_EQ ((*access)->value, 7);
    }
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST (RealtimeHandover, RacingWritersAndAReaderLoseNothingAndFreeOnlyOnWriters)
{
    constexpr int perWriter = 3000;
    const int aliveBefore = Tracked::alive;
    std::atomic<bool> stop { false };
    std::atomic<int> deathsOnReader { 0 };
    std::vector<int> lastSeen;
    // Reserved once, and the reader stops appending at capacity, so the vector is never
    // reallocated during the race.
    lastSeen.reserve (1 << 20);

    {
        RealtimeHandover<Pair> handover;
        std::thread reader ([&] {
            while (! stop.load())
            {
                const auto access = handover.read();
                if (access && access->first != nullptr)
                {
                    // Both halves were published together: second = -first.
                    EXPECT_EQ (access->second->value, -access->first->value);
                    if (lastSeen.size() < lastSeen.capacity())
                        lastSeen.push_back (access->first->value);
                }
            }
            deathsOnReader = Tracked::deathsOnThisThread;
        });

        auto write = [&] (int base) {
            for (int i = 1; i <= perWriter; ++i)
            {
                const int v = base + i;
                handover.publish ({ new Tracked (v), new Tracked (-v) });
                // Both writers call releaseRetired concurrently, every 16 publishes each.
                if (i % 16 == 0)
                    handover.releaseRetired();
            }
        };
        std::thread writerA (write, 0), writerB (write, 1000000);
        writerA.join();
        writerB.join();
        stop = true;
        reader.join();
        handover.releaseRetired(); // what the reader gave up after the last publish
        // After the final release, only the two objects of the last published Pair remain.
        EXPECT_EQ (Tracked::alive, aliveBefore + 2); // only the last published pair
    }
    EXPECT_EQ (Tracked::alive, aliveBefore);
    EXPECT_EQ (deathsOnReader.load(), 0);

    // Each writer's values appear in the order they were published.
    int lastA = 0, lastB = 0;
    for (int v : lastSeen)
    {
        int& last = v > 1000000 ? lastB : lastA;
        // GE rather than GT, because the reader may see the same published value several times in
        // a row.
        ASSERT_GE (v, last);
        last = v;
    }
}
} // namespace corvane
