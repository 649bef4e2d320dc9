/*
 * Checks that test::AllocationCounter registers heap allocations made while an effect module's
 * block runs, through several C allocation calls, operator new and a growing juce::AudioBuffer,
 * and sees none for a buffer shrinking within its storage. allocationsInABlock wraps the work in a
 * WorkingModule and prepares it before creating the counter, then runs one block and returns the
 * count. A second test shows that allocations on another thread are not counted.
 */
#include "Engine/Processors/Effect.h"
#include "Engine/StubModule.h"
#include "Engine/Player/VorlanFrame.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace corvane
{
namespace
{
/** An effect whose block runs a given piece of work (which may allocate). */
class WorkingModule : public test::StubModule<Effect>
{
public:
    explicit WorkingModule (std::function<void()> w) : StubModule<Effect> ("Working", "", noEditor), work (std::move (w)) {}
    void process (juce::AudioBuffer<float>&, VorlanFrame&) override { work(); }

private:
    std::function<void()> work;
};

/** Allocations counted while one block of a module doing `work` runs. */
std::size_t allocationsInABlock (std::function<void()> work)
{
    WorkingModule module (std::move (work));
    VorlanFrame frame;
    juce::AudioBuffer<float> in (2, 64), out (2, 64);
    in.clear();
    // Preparation runs before the counter exists, so whatever it allocates stays out of the count.
    module.prepareForRate (48000, 64);

    test::AllocationCounter counter;
    module.processBlock (in, out, 48000, frame);
    return counter.allocations();
}

// Kept beyond the block, so that the compiler cannot drop the allocation.
void* volatile kept = nullptr;
} // namespace

TEST (AllocationCounter, SeesTheCAllocatorAndGrowingJuceBuffersInsideABlock)
{
    juce::AudioBuffer<float> growing (2, 16);
    // Each case releases its allocation before the next one runs, so kept is null when the realloc
    // case runs and realloc (nullptr, 4000) behaves like malloc.
    const auto freeKept = [] { std::free (kept); kept = nullptr; };
    struct Case
    {
        const char* what;
        std::function<void()> allocate, release;
    };
    const std::vector<Case> cases = {
        { "malloc", [] { kept = std::malloc (100); }, freeKept },
        { "calloc", [] { kept = std::calloc (10, 10); }, freeKept },
        { "realloc", [] { kept = std::realloc (kept, 4000); }, freeKept },
        { "posix_memalign", [] { void* p = nullptr; if (posix_memalign (&p, 64, 256) == 0) kept = p; }, freeKept },
        { "aligned_alloc", [] { kept = std::aligned_alloc (64, 256); }, freeKept },
        { "operator new", [] { kept = new int (3); }, [] { delete static_cast<int*> (kept); kept = nullptr; } },
        { "AudioBuffer::setSize growing", [&growing] { growing.setSize (2, 4096, false, false, true); }, [] {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
#if defined(__SANITIZE_THREAD__)
        // The thread sanitizer runs no allocation hook for aligned allocations.
        if (std::string (c.what) == "posix_memalign" || std::string (c.what) == "aligned_alloc")
            continue;
#endif
        EXPECT_GE (allocationsInABlock (c.allocate), 1u);
        c.release();
    }

    // After the growth to 4096 samples, 1024 fits in the existing storage and avoidReallocating is
    // set, so no allocation is expected.
    EXPECT_EQ (allocationsInABlock ([&growing] { growing.setSize (2, 1024, false, false, true); }), 0u)
        << "a buffer shrinking within its storage does not allocate";
}

TEST (AllocationCounter, CountsOnlyTheThreadThatArmedIt)
{
    // Handshake values: 0 means the other thread waits, 1 means the counter exists, 2 means the
    // other thread's malloc and free are done.
    std::atomic<int> step { 0 };
    std::thread other ([&step] {
        while (step.load() == 0)
            std::this_thread::yield();
        std::free (std::malloc (64));
        step.store (2);
    });

    std::size_t afterOtherThread = 0, afterOwnMalloc = 0;
    {
        test::AllocationCounter counter;
        step.store (1);
        while (step.load() != 2)
            std::this_thread::yield();
        afterOtherThread = counter.allocations();
        // Stored in the volatile global so that this allocation cannot be optimised away.
        kept = std::malloc (64);
        afterOwnMalloc = counter.allocations();
    }
    other.join();
    std::free (kept);
    kept = nullptr;

    EXPECT_EQ (afterOtherThread, 0u);
    EXPECT_EQ (afterOwnMalloc, 1u);
}
} // namespace corvane
