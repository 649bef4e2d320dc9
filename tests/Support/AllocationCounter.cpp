/*
 * Counts the heap allocations made by threads that armed a counter. Global operator new and delete
 * are replaced with versions that go through malloc and aligned_alloc. Outside sanitizer builds,
 * the C allocator's entry points are replaced too: each notes the call and passes it on to glibc's
 * internal functions. In sanitizer builds, the runtime's malloc hook does the noting instead. One
 * process-wide atomic count is shared, and a per-thread flag decides whether a call is counted.
 */
#include "Support/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 // Sanitizer runtimes supply malloc themselves, so this switch picks the hook path instead of
 // defining the C allocator here.
 #define CORVANE_SANITIZER_OWNS_MALLOC 1
#else
 #define CORVANE_SANITIZER_OWNS_MALLOC 0
#endif

namespace
{
// Static TLS: reading it never allocates, not even inside malloc.
thread_local bool countingThisThread __attribute__ ((tls_model ("initial-exec"))) = false;
// Shared by all threads: each AllocationCounter zeroes it, and every thread whose flag is set adds
// to it, so counters armed on two threads at once share one total.
std::atomic<std::size_t> count { 0 };

void noteAllocation() noexcept
{
    if (countingThisThread)
        count.fetch_add (1, std::memory_order_relaxed);
}

#if CORVANE_SANITIZER_OWNS_MALLOC
// The sanitizer runtime calls this for every allocation it serves. It takes
// the two hooks together or none.
void sanitizerMallocHook (const volatile void*, std::size_t) { noteAllocation(); }
void sanitizerFreeHook (const volatile void*) {}

extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));

// Runs during this file's static initialization; the stored result exists only so that the call is
// made.
[[maybe_unused]] const bool hookInstalled = __sanitizer_install_malloc_and_free_hooks (&sanitizerMallocHook, &sanitizerFreeHook) != 0;
#endif

// operator new goes through the C allocator, which counts it.
void* allocate (std::size_t size)
{
    // A zero-byte new must still return a distinct non-null pointer, so size 0 asks malloc for 1
    // byte.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    auto align = static_cast<std::size_t> (alignment);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc wants: size 100 with
    // alignment 64 gives (100 + 63) / 64 * 64 = 128, and size 0 becomes one alignment unit.
    auto rounded = (size + align - 1) / align * align;
    if (void* p = std::aligned_alloc (align, rounded == 0 ? align : rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace corvane::test
{
AllocationCounter::AllocationCounter()
{
    count.store (0);
    countingThisThread = true;
}

AllocationCounter::~AllocationCounter() { countingThisThread = false; }

std::size_t AllocationCounter::allocations() const { return count.load(); }
} // namespace corvane::test

//==============================================================================
// The C allocator, counted and passed on to glibc's own.
#if ! CORVANE_SANITIZER_OWNS_MALLOC
extern "C"
{
// glibc's internal allocator entry points; calling these rather than malloc keeps the wrappers
// below from calling themselves.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);

void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t n, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (n, size);
}

void* realloc (void* p, std::size_t size)
{
    if (size != 0) // realloc (p, 0) frees
        noteAllocation();
    return __libc_realloc (p, size);
}

int posix_memalign (void** out, std::size_t alignment, std::size_t size)
{
    // Rejects an alignment that is not a power of two or not a multiple of sizeof (void*), without
    // counting: 24 fails the power-of-two test because 24 & 23 is 16.
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    noteAllocation();
    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}
}
#endif

//==============================================================================
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
// Every form frees with std::free, which takes memory from both malloc and aligned_alloc, so the
// size and alignment arguments go unused.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
