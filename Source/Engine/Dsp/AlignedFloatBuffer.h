#pragma once

#include <cstddef>
#include <cstdint>

namespace corvane
{
/** A float array whose first sample sits on a 16-byte boundary, for the
    vectorised transforms, with a sliding-history append.

    The allocation holds size + 16 floats so that data can be moved up to the
    next 16-byte boundary and still have size samples behind it. Move-only: a
    copy would have to decide which of two objects frees the storage.

    Any thread; one thread at a time per buffer.
*/
struct AlignedFloatBuffer
{
    std::uint32_t size = 0;
    float* data = nullptr;
    float* storage = nullptr;
    bool owned = false;

    AlignedFloatBuffer() noexcept = default;

    /** Allocates (never call on the audio thread) and zeroes n samples. */
    explicit AlignedFloatBuffer (std::uint32_t n);
    ~AlignedFloatBuffer();

    AlignedFloatBuffer (AlignedFloatBuffer&& other) noexcept;
    AlignedFloatBuffer& operator= (AlignedFloatBuffer&& other) noexcept;
    AlignedFloatBuffer (const AlignedFloatBuffer&) = delete;
    AlignedFloatBuffer& operator= (const AlignedFloatBuffer&) = delete;

    /** Slides the history left by count samples and appends gain * samples at
        the end. Does nothing when count exceeds the size. Real-time safe. */
    void shiftIn (const float* samples, std::uint32_t count, float gain) noexcept;

    float& operator[] (std::size_t i) noexcept { return data[i]; }
    const float& operator[] (std::size_t i) const noexcept { return data[i]; }
    float* begin() noexcept { return data; }
    float* end() noexcept { return data + size; }
    const float* begin() const noexcept { return data; }
    const float* end() const noexcept { return data + size; }
};
} // namespace corvane
