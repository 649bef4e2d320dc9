/*
 * Follows the level in double precision from the stored level, using attack when |x| exceeds it;
 * count ≤ 0 returns the level unchanged.
 */
#include "Engine/Dsp/PeakFollower.h"

#include <cmath>

namespace corvane
{
float PeakFollower::process (const float* samples, int count) noexcept
{
    double s = level;
    for (int i = 0; i < count; ++i)
    {
        const double x = std::abs ((double) samples[i]);
        const double c = x > s ? attackCoefficient : releaseCoefficient;
        s = x + (s - x) * c;
    }
    level = s;
    return (float) s;
}
} // namespace corvane
