#pragma once

#include <cstdint>

namespace corvane
{
/** The 64-bit description of a generated reverb: room size S in byte 7 (length
    512 x max(1, S) samples at 44100 Hz), decay shape D in byte 6, reflections R
    in byte 5, and below them the noise seed, which starts from the whole word. */
using ReverbWord = std::uint64_t;

namespace reverbWord
{
constexpr ReverbWord defaultWord = 0x26303f8fa0deaab4ull; // room 38, decay 48, reflections 63

constexpr int roomSizeByte = 7;
constexpr int decayShapeByte = 6;
constexpr int reflectionsByte = 5;

constexpr int getByte (ReverbWord word, int byte) noexcept { return (int) ((word >> (8 * byte)) & 0xff); }

constexpr ReverbWord withByte (ReverbWord word, int byte, int value) noexcept
{
    const int shift = 8 * byte;
    return (word & ~(0xffull << shift)) | ((ReverbWord) (value & 0xff) << shift);
}
} // namespace reverbWord
} // namespace corvane
