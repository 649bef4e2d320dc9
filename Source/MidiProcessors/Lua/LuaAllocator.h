#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace corvane
{
/** The memory of one Lua state: blocks that Lua frees are kept in lists by
    size class and handed out again, so that a script in steady state (which
    frees as much as it allocates) takes no memory from the system at all.

    Classes are multiples of 16 bytes up to 1024 bytes, then powers of two.
    System memory comes from the global operator new (no exception: a refusal
    is Lua's memory error) and is counted; it goes back only when the
    allocator is destroyed, after the Lua state was closed. No limit.

    Threads: whoever runs the state; the script host runs it under its lock.
*/
class LuaAllocator
{
public:
    LuaAllocator() = default;
    ~LuaAllocator();

    LuaAllocator (const LuaAllocator&) = delete;
    LuaAllocator& operator= (const LuaAllocator&) = delete;

    /** Lua's allocation function (lua_Alloc); ud is the allocator. */
    static void* allocate (void* ud, void* block, std::size_t oldSize, std::size_t newSize) noexcept;

    /** Blocks taken from the system so far. */
    std::uint64_t getSystemAllocations() const noexcept { return systemAllocations; }
    /** Bytes taken from the system so far. */
    std::uint64_t getSystemBytes() const noexcept { return systemBytes; }

private:
    struct FreeBlock { FreeBlock* next; };

    static constexpr std::size_t smallStep = 16;
    static constexpr std::size_t largestSmall = 1024;
    static constexpr int smallClasses = (int) (largestSmall / smallStep);
    static constexpr int classCount = smallClasses + 64;

    static int classOf (std::size_t size) noexcept;
    static std::size_t sizeOfClass (int sizeClass) noexcept;

    void* take (int sizeClass) noexcept;
    void give (void* block, int sizeClass) noexcept;

    std::array<FreeBlock*, classCount> freeLists {};
    std::uint64_t systemAllocations = 0;
    std::uint64_t systemBytes = 0;
};
} // namespace corvane
