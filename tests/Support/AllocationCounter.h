#pragma once

#include <cstddef>

namespace corvane::test
{
/** Counts the heap allocations that the counting thread makes while armed.

    Real-time code must not allocate in steady state; a test arms the counter
    around block processing and expects zero. Both allocators are seen: the
    global operator new and delete of the test executable are replaced by this
    file's counterpart, and so are the C allocator's malloc, calloc, realloc,
    posix_memalign and aligned_alloc, through which JUCE's buffers and C
    libraries allocate. In the sanitizer builds, whose runtimes own the C
    allocator, the sanitizer's allocation hook counts instead.

    Only the thread that armed the counter is counted, so that a timer or
    worker thread allocating meanwhile cannot fail a test; a test that
    processes on another thread arms a counter there.
*/
class AllocationCounter
{
public:
    AllocationCounter();   // arms the counter for this thread and clears it
    ~AllocationCounter();  // disarms

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    std::size_t allocations() const;
};
} // namespace corvane::test
