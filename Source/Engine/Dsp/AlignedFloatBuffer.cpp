/*
 * Views a float block aligned to 16 bytes. The constructor over-allocates and offsets data, the
 * moves hand storage and its ownership over so that exactly one object frees it, and shiftIn keeps
 * the newest samples at the end.
 */
#include "Engine/Dsp/AlignedFloatBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace corvane
{
AlignedFloatBuffer::AlignedFloatBuffer (std::uint32_t n)
    : size (n), storage (new float[static_cast<std::size_t> (n) + 16]), owned (true)
{
    auto address = reinterpret_cast<std::uintptr_t> (storage);
    // Rounds up to the next multiple of 16: address 0x1004 gives 0x1010, so data starts 3 floats
    // into storage.
    auto aligned = (address + 15u) & ~static_cast<std::uintptr_t> (15u);
    data = storage + (aligned - address) / sizeof (float);
    std::fill (data, data + size, 0.0f);
}

AlignedFloatBuffer::~AlignedFloatBuffer()
{
    if (owned)
        delete[] storage;
}

// The source is left empty and not owning, so its destructor frees nothing.
AlignedFloatBuffer::AlignedFloatBuffer (AlignedFloatBuffer&& other) noexcept
    : size (std::exchange (other.size, 0u)),
      data (std::exchange (other.data, nullptr)),
      storage (std::exchange (other.storage, nullptr)),
      owned (std::exchange (other.owned, false))
{
}

AlignedFloatBuffer& AlignedFloatBuffer::operator= (AlignedFloatBuffer&& other) noexcept
{
    if (this != &other)
    {
        if (owned)
            delete[] storage;
        size = std::exchange (other.size, 0u);
        data = std::exchange (other.data, nullptr);
        storage = std::exchange (other.storage, nullptr);
        owned = std::exchange (other.owned, false);
    }
    return *this;
}

void AlignedFloatBuffer::shiftIn (const float* samples, std::uint32_t count, float gain) noexcept
{
    if (count > size)
        return;

    // With size 8 and count 3, data[3..7] slide to data[0..4] and the new samples fill data[5..7].
    const auto kept = size - count;
    // The regions overlap; memmove copies as a forward element-by-element
    // slide would.
    if (kept > 0 && count > 0)
        std::memmove (data, data + count, kept * sizeof (float));

    for (std::uint32_t i = 0; i < count; ++i)
        data[kept + i] = gain * samples[i];
}
} // namespace corvane
