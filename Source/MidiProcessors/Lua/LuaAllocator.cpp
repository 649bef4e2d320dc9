/*
 * Serves Lua's allocation requests from free lists kept per size class, and asks the global
 * operator new only when a list is empty. allocate maps sizes to classes with classOf, pops or
 * refills a block through take, and pushes released blocks back through give. The destructor frees
 * only listed blocks, so the Lua state must be closed first.
 */
#include "MidiProcessors/Lua/LuaAllocator.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

namespace corvane
{
LuaAllocator::~LuaAllocator()
{
    for (auto& head : freeLists)
        while (head != nullptr)
            ::operator delete (std::exchange (head, head->next));
}

// Worked sizes: 1 and 16 give class 0, 17 gives 1, and 1024 gives 63. Sizes 1025 up to 2048 give
// 64, and 2049 gives 65, whose block from sizeOfClass is 4096 bytes.
int LuaAllocator::classOf (std::size_t size) noexcept
{
    if (size <= largestSmall)
        return (int) ((size + smallStep - 1) / smallStep) - 1;
    return smallClasses + std::bit_width (size - 1) - std::bit_width (largestSmall);
}

std::size_t LuaAllocator::sizeOfClass (int sizeClass) noexcept
{
    if (sizeClass < smallClasses)
        return (std::size_t) (sizeClass + 1) * smallStep;
    return largestSmall << (sizeClass - smallClasses + 1);
}

void* LuaAllocator::take (int sizeClass) noexcept
{
    if (auto* head = freeLists[(size_t) sizeClass])
    {
        freeLists[(size_t) sizeClass] = head->next;
        return head;
    }
    const auto bytes = sizeOfClass (sizeClass);
    auto* block = ::operator new (bytes, std::nothrow);
    if (block != nullptr)
    {
        ++systemAllocations;
        systemBytes += bytes;
    }
    return block;
}

void LuaAllocator::give (void* block, int sizeClass) noexcept
{
    auto* freed = static_cast<FreeBlock*> (block);
    freed->next = freeLists[(size_t) sizeClass];
    freeLists[(size_t) sizeClass] = freed;
}

void* LuaAllocator::allocate (void* ud, void* block, std::size_t oldSize, std::size_t newSize) noexcept
{
    auto& self = *static_cast<LuaAllocator*> (ud);

    if (newSize == 0)
    {
        if (block != nullptr)
            self.give (block, classOf (oldSize));
        return nullptr;
    }

    const int newClass = classOf (newSize);
    if (block == nullptr)
        return self.take (newClass);

    const int oldClass = classOf (oldSize);
    // Both sizes round to the same class, so the block already holds newSize bytes; for example, a
    // block going from 20 to 30 bytes stays in the 32-byte class.
    if (newClass == oldClass)
        return block;

    auto* moved = self.take (newClass);
    if (moved == nullptr)
        // Lua requires a shrink to succeed; the old block is large enough.
        return newSize <= oldSize ? block : nullptr;

    std::memcpy (moved, block, std::min (oldSize, newSize));
    self.give (block, oldClass);
    return moved;
}
} // namespace corvane
