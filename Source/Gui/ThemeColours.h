#pragma once

#include <cstdint>

namespace corvane
{
/** The ten theme colours of the interface as ARGB values, in the field order
    of `UIResources`. Header-only so that the build's resource packer, which
    draws pictures in these colours before the Gui library exists, shares
    them with `writeThemeColours`. */
namespace ThemeColours
{
constexpr std::uint32_t background = 0xff242424;
constexpr std::uint32_t base = 0xff868686;
constexpr std::uint32_t midi = 0xffea8c55;
constexpr std::uint32_t instrument = 0xffc95d63;
constexpr std::uint32_t amp = 0xff266dd3;
constexpr std::uint32_t master = 0xff8963ba;
constexpr std::uint32_t meter = base;
constexpr std::uint32_t highlight = 0xffd9f0ff;
constexpr std::uint32_t overload = 0xffee8434;
/** Green 0xff008000 brightened by 0.4. */
constexpr std::uint32_t spare = 0xff48a448;
} // namespace ThemeColours
} // namespace corvane
