#pragma once

#include <cstdint>

namespace corvane
{
/** N floats followed by a write index.

    A write advances the index (modulo N) and then stores there, so the newest
    entry sits at the index and the entry n writes ago at (index - n) modulo N.
    Plain data: copying a ring copies its history, which the note frame relies on.
*/
template <int N>
struct FloatRing
{
    static_assert (N > 0);

    float values[N] {};
    std::int32_t index = 0;

    void write (float value) noexcept
    {
        index = (index + 1) % N;
        values[index] = value;
    }

    float newest() const noexcept { return values[index]; }

    /** The entry written n writes ago (0 = newest); n may exceed N and wraps. */
    float ago (int n) const noexcept { return values[((index - n) % N + N) % N]; }

    void clear() noexcept { *this = FloatRing {}; }
};
} // namespace corvane
