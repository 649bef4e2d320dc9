/*
 * Tests the size-class allocator handed to Lua, called through Lua's allocate convention of (ud,
 * block, old size, new size), where a new size of 0 frees. Sizes round up to a class, 24 to 32 and
 * 3000 to 4096, and a freed block is handed back for the next request of its class without a new
 * system allocation. Reallocation keeps the block in place within a class and copies the content
 * when it moves to another class.
 */
#include "MidiProcessors/Lua/LuaAllocator.h"

#include <gtest/gtest.h>

#include <cstring>

namespace corvane
{
TEST (LuaAllocator, FreedBlocksAreReusedBySizeClass)
{
    LuaAllocator allocator;
    auto* ud = &allocator;
    void* small = LuaAllocator::allocate (ud, nullptr, 0, 24);
    void* large = LuaAllocator::allocate (ud, nullptr, 0, 3000);
    EXPECT_EQ (allocator.getSystemAllocations(), 2u);
    // System bytes count whole classes: 32 + 4096.
    EXPECT_EQ (allocator.getSystemBytes(), 32u + 4096u);

    LuaAllocator::allocate (ud, small, 24, 0);
    LuaAllocator::allocate (ud, large, 3000, 0);
    // 17 rounds to the same 32-byte class, so the freed small block comes back with no new system
    // allocation.
    EXPECT_EQ (LuaAllocator::allocate (ud, nullptr, 0, 17), small);   // same 32-byte class
    EXPECT_EQ (LuaAllocator::allocate (ud, nullptr, 0, 4096), large); // same 4096-byte class
    EXPECT_EQ (allocator.getSystemAllocations(), 2u);
    LuaAllocator::allocate (ud, small, 17, 0);
    LuaAllocator::allocate (ud, large, 4096, 0);
}

TEST (LuaAllocator, ReallocationKeepsTheContentAcrossClasses)
{
    LuaAllocator allocator;
    // The 10 bytes copied below include the terminating zero, so the string checks work.
    auto* block = static_cast<char*> (LuaAllocator::allocate (&allocator, nullptr, 0, 10));
    std::memcpy (block, "abcdefghi", 10);
    // 10 and 16 share a class, so the block stays where it is.
    EXPECT_EQ (LuaAllocator::allocate (&allocator, block, 10, 16), block); // still the 16-byte class
    // Growing to 5000 moves the content to a larger class and frees the 16-byte block.
    auto* grown = static_cast<char*> (LuaAllocator::allocate (&allocator, block, 16, 5000));
    ASSERT_NE (grown, nullptr);
    EXPECT_STREQ (grown, "abcdefghi");
    auto* shrunk = static_cast<char*> (LuaAllocator::allocate (&allocator, grown, 5000, 10));
    EXPECT_EQ (shrunk, block); // the freed 16-byte block comes back
    EXPECT_STREQ (shrunk, "abcdefghi");
    LuaAllocator::allocate (&allocator, shrunk, 10, 0);
}
} // namespace corvane
