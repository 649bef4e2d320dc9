/*
 * Defines the three lookup tables and fills them. Each fraction entry keeps only the mantissa bits
 * of a power of two in [1, 2), the log table pairs each value with an interpolation slope, and
 * fill copies each constant into every lane.
 */
#include "Engine/Dsp/FastMathTables.h"

#include <cmath>
#include <numbers>

namespace corvane
{
FastExp2Table fastExp2Table {};
FastExpTable fastExpTable {};
FastLogTable fastLogTable {};

namespace
{
    constexpr std::uint64_t doubleFractionMask = (std::uint64_t (1) << 52) - 1;
    constexpr std::uint32_t floatFractionMask = (std::uint32_t (1) << 23) - 1;

    template <typename T, int N>
    void fill (T (&lanes)[N], T value) noexcept
    {
        for (auto& lane : lanes)
            lane = value;
    }
} // namespace

void initFastExp2Table() noexcept
{
    // 2^(i/2048) lies in [1, 2), so its exponent field is the same for every entry and only the 52
    // fraction bits are kept; fastExp supplies the exponent from n >> 11.
    for (int i = 0; i < 2048; ++i)
        fastExp2Table.fractions[i] = std::bit_cast<std::uint64_t> (std::pow (2.0, i / 2048.0)) & doubleFractionMask;

    fastExp2Table.scale = 2048.0 / std::numbers::ln2;
    fastExp2Table.inverseScale = 1.0 / fastExp2Table.scale;
}

void initFastExpTable() noexcept
{
    for (int i = 0; i < 1024; ++i)
        fastExpTable.fractions[i] = std::bit_cast<std::uint32_t> (std::pow (2.0f, (float) i / 1024.0f)) & floatFractionMask;

    fill (fastExpTable.lowLimit, -88.0f);
    fill (fastExpTable.highLimit, 88.0f);
    fill (fastExpTable.scale, (float) (1024.0 / std::numbers::ln2));
    fill (fastExpTable.inverseScale, (float) (std::numbers::ln2 / 1024.0));
    fill (fastExpTable.one, 1.0f);
    fill (fastExpTable.exponentBias, 127 * 1024);
    fill (fastExpTable.indexMask, 1023);
    fill (fastExpTable.absoluteValueMask, 0x7fffffffu);
}

void initFastLogTable() noexcept
{
    constexpr double step = 1.0 / 2048.0;
    const double twoToMinus24 = std::ldexp (1.0, -24);

    for (int i = 0; i < 2048; ++i)
    {
        const double base = 1.0 + i * step;
        const double value = std::log (base);
        // The last entry's interval ends at 2, so its slope is not taken as a difference but as
        // the derivative 1/base scaled by 2^-23.
        const double slope = i < 2047 ? (std::log (base + step - twoToMinus24) - value) / 4095.5
                                      : 1.0 / ((1.0 + 2047.0 / 2048.0) * std::ldexp (1.0, 23));

        fastLogTable.entries[i][0] = (float) value;
        fastLogTable.entries[i][1] = (float) slope;
    }

    fill (fastLogTable.exponentMask, 0x7f800000u);
    fill (fastLogTable.indexMask, 0x7ff000u);
    fill (fastLogTable.fractionMask, 0xfffu);
    fill (fastLogTable.one, 1.0f);
    fill (fastLogTable.ln2Step, (float) (std::numbers::ln2 * std::ldexp (1.0, -23)));
}

void initFastMathTables() noexcept
{
    // The tables share no data, so these calls may run in any order.
    initFastExp2Table();
    initFastExpTable();
    initFastLogTable();
}
} // namespace corvane
