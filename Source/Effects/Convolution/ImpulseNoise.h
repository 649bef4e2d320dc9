#pragma once

#include <cstdint>

namespace corvane
{
/** The 48-bit linear congruential generator that generated cabinets and reverbs
    draw their noise from: x = (25214903917 x + 11) mod 2^48, the uniform value
    being bits 16..47 of x over 2^32. Started from a cabinet's seed or a reverb's
    word itself, so only their low 48 bits count, and the same seed always gives
    the same impulse. */
struct ImpulseNoise
{
    std::uint64_t state;

    /** One step; a value in [0, 1). */
    double nextUniform() noexcept
    {
        state = (state * 25214903917ull + 11ull) & ((1ull << 48) - 1);
        return (double) (std::uint32_t) (state >> 16) * (1.0 / 4294967296.0);
    }

    /** One step; a value in [-1, 1). */
    double nextNoise() noexcept { return nextUniform() * 2.0 - 1.0; }
};
} // namespace corvane
