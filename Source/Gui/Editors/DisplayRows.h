#pragma once

#include <cmath>

namespace corvane
{
/** A module's output may hold NaN or infinities (a hosted plug-in's, for
    one); the displays draw such a value as 0. */
inline float finiteOrZero (float value) noexcept { return std::isfinite (value) ? value : 0.0f; }

/** The pixel row of a position (truncated towards zero), held to -1..height:
    a row outside the display is clipped wherever it lies, and the cast to
    int stays defined for any finite position. */
inline int rowInside (double position, int height) noexcept
{
    return (int) (position < -1.0 ? -1.0 : position > (double) height ? (double) height : position);
}
} // namespace corvane
