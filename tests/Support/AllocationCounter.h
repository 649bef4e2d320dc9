#pragma once

#include <cstddef>

namespace corvane::test
{
/** Counts heap allocations made by any thread while armed.

    Real-time code must not allocate in steady state; a test arms the counter
    around block processing and expects zero. The global operator new and
    delete of the test executable are replaced by this file's counterpart, so
    any allocation is seen, including those inside the standard library.
*/
class AllocationCounter
{
public:
    AllocationCounter();   // arms the counter and clears it
    ~AllocationCounter();  // disarms

    std::size_t allocations() const;
};
} // namespace corvane::test
