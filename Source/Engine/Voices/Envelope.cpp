/*
 * Builds and evaluates piecewise-linear envelopes. The factories fill points through addPoint,
 * which keeps total equal to the sum of the durations; valueAt uses total to wrap a looping
 * envelope's time and walks the segments to find the level.
 */
#include "Engine/Voices/Envelope.h"

#include <cmath>

namespace corvane
{
Envelope Envelope::makeDefault()
{
    Envelope envelope;
    envelope.resetToDefault();
    return envelope;
}

void Envelope::resetToDefault()
{
    points.clear();
    loop = false;
    total = 0.0f;
    addPoint (0.005f, 1.0f);
    addPoint (0.01f, 0.5f);
    addPoint (1.0f, 0.3f);
    addPoint (0.1f, 0.0f);
}

Envelope Envelope::makeTriangleLfo (float frequency)
{
    auto envelope = makeDefault();
    envelope.points.clear();
    envelope.loop = true;
    envelope.total = 0.0f;

    // A period is eight equal segments: at 2 Hz each lasts 0.5 × 0.125 = 0.0625 s, and the eight
    // add up to 0.5 s.
    const float duration = (1.0f / frequency) * 0.125f;

    for (float level : { 0.5f, 1.0f, 0.5f, 0.0f, -0.5f, -1.0f, -0.5f, 0.0f })
        envelope.addPoint (duration, level);

    return envelope;
}

void Envelope::addPoint (float duration, float level)
{
    points.push_back ({ duration, level });

    // Summed again from scratch, so total always matches the points held.
    total = 0.0f;
    for (const auto& point : points)
        total += point.duration;
}

// Looping with total 0.5 and t 1.3: floor(2.6) = 2, so t becomes 0.3.
float Envelope::valueAt (float t) const noexcept
{
    // One step instead of repeated subtraction, which would grow with t.
    if (loop && total > 0.0f && t >= total)
        t -= std::floor (t / total) * total;

    // A non-looping envelope skips its release point; with no points count is -1, the loop never
    // runs and 0 comes back.
    const auto count = (int) points.size() - (loop ? 0 : 1);
    float start = 0.0f, previous = 0.0f;

    for (int i = 0; i < count; ++i)
    {
        const auto& point = points[(size_t) i];
        const float end = start + point.duration;

        // Default envelope at t 0.0025: the first segment ends at 0.005, giving 0.0025 / 0.005 ×
        // (1 − 0) + 0 = 0.5.
        if (end > t)
            return (t - start) / point.duration * (point.level - previous) + previous;

        start = end;
        previous = point.level;
    }

    // Past the last evaluated segment the level holds: the default gives 0.3 at t 5.
    return previous;
}

void Envelope::copyFrom (const Envelope& other)
{
    // assign reuses the existing capacity, which is what keeps reserved storage from allocating.
    points.assign (other.points.begin(), other.points.end());
    loop = other.loop;
    total = other.total;
}
} // namespace corvane
