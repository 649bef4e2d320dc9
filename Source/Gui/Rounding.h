#pragma once

#include <cmath>
#include <limits>

namespace corvane
{
/** floor (x + 0.5) as an int: ties go up, unlike `juce::roundToInt`, which
    rounds them to even. NaN gives 0 and values beyond the int range are held
    at its ends, so no drawing size ever comes from an undefined conversion. */
inline int roundHalfUp (double x) noexcept
{
    if (std::isnan (x))
        return 0;
    const auto r = std::floor (x + 0.5);
    if (r >= static_cast<double> (std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= static_cast<double> (std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int> (r);
}
} // namespace corvane
