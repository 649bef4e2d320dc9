#pragma once

#include <bit>
#include <cstdint>
#include <limits>

namespace corvane
{
/** Tables behind the fast exponential and logarithm.

    They are filled by an explicit call (initFastMathTables, or the three init
    functions) at program start, before any audio or worker thread exists, and
    are read-only afterwards; a static initialiser could be dropped by the
    linker from a static library, so none is used. Until filled they hold zeros.
*/

/** 2048 entries: entry i holds the 52 fraction bits of the double 2^(i/2048). */
struct FastExp2Table
{
    std::uint64_t fractions[2048];
    double scale;        // 2048 / ln 2
    double inverseScale; // 1 / scale
};

/** 1024 entries: entry i holds the 23 fraction bits of the float 2^(i/1024),
    with the constants of an eight-lane single-precision exponential. */
struct FastExpTable
{
    alignas (32) std::uint32_t fractions[1024];
    alignas (32) float lowLimit[8];  // -88
    alignas (32) float highLimit[8]; // 88
    alignas (32) float scale[8];     // 1024 / ln 2
    alignas (32) float inverseScale[8]; // ln 2 / 1024
    alignas (32) float one[8];
    alignas (32) std::int32_t exponentBias[8]; // 127 * 1024
    alignas (32) std::int32_t indexMask[8];    // 1023
    alignas (32) std::uint32_t absoluteValueMask[8];
};

/** 2048 pairs (ln(1 + i/2048), slope per step of the 12 low fraction bits),
    with the constants of a four-lane single-precision logarithm. */
struct FastLogTable
{
    alignas (16) float entries[2048][2];
    alignas (16) std::uint32_t exponentMask[4]; // 0x7f800000
    alignas (16) std::uint32_t indexMask[4];    // 0x7ff000: top 11 fraction bits
    alignas (16) std::uint32_t fractionMask[4]; // 0xfff: interpolation fraction
    alignas (16) float one[4];
    alignas (16) float ln2Step[4]; // ln 2 * 2^-23
};

extern FastExp2Table fastExp2Table;
extern FastExpTable fastExpTable;
extern FastLogTable fastLogTable;

void initFastExp2Table() noexcept;
void initFastExpTable() noexcept;
void initFastLogTable() noexcept;

/** Fills all three tables; call once at start-up (repeating it is harmless). */
void initFastMathTables() noexcept;

/** e^x from fastExp2Table: 0 for x <= -1022 ln 2, +infinity for x >= 1024 ln 2,
    otherwise within about 1e-13 relative of the library exponential (about
    4e-16 for |x| <= 10). No library call; any thread; the table must be filled.

    x * 2048 / ln 2 is rounded to an integer n by adding 3 * 2^51, which leaves
    n in the low bits; e^x = 2^(n/2048) * e^-r with |r| <= ln 2 / 4096, where
    2^(n/2048) is assembled from the table and e^-r is a cubic. */
inline double fastExp (double x) noexcept
{
    constexpr double lowLimit = -708.3964185322641;
    constexpr double highLimit = 709.782712893384;
    constexpr double roundingShift = 6755399441055744.0; // 3 * 2^51

    if (x <= lowLimit)
        return 0.0;

    if (x >= highLimit)
        return std::numeric_limits<double>::infinity();

    const double shifted = x * fastExp2Table.scale + roundingShift;
    const auto n = (std::int32_t) (std::uint32_t) std::bit_cast<std::uint64_t> (shifted);
    const double r = (shifted - roundingShift) * fastExp2Table.inverseScale - x;

    const double poly = (3.0000000027955394 - r) * r * r * 0.16666666685227835 - r + 1.0;

    auto exponent = (std::int64_t) (n >> 11) + 1023;
    double overflowFactor = 1.0;

    // Just below the high limit n rounds up to 1024 * 2048, whose exponent
    // field would read as infinity although e^x is still finite: build the
    // power one octave lower and double the product instead.
    if (exponent >= 2047)
    {
        exponent = 2046;
        overflowFactor = 2.0;
    }

    const auto power = std::bit_cast<double> (((std::uint64_t) exponent << 52)
                                              | fastExp2Table.fractions[(std::uint32_t) n & 2047u]);
    return poly * power * overflowFactor;
}
} // namespace corvane
