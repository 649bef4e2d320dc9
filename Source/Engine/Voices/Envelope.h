#pragma once

#include <vector>

namespace corvane
{
/** A piecewise-linear envelope: each point is a segment that moves, over its
    duration, from the previous point's level (0 before the first) to its own.

    Not looping, the last point is the release (its duration is the release
    time) and is never evaluated: the envelope holds the level of the point
    before it. Looping, every point is evaluated and the time wraps at the
    total length, which makes an LFO.

    Plain value. Copying into an envelope whose point storage is large enough
    (reserve it) allocates nothing, so audio-thread owners copy envelopes
    into storage they reserved off the audio thread. valueAt allocates nothing.
*/
struct Envelope
{
    struct Point
    {
        float duration = 0.0f; // seconds
        float level = 0.0f;
    };

    std::vector<Point> points;
    bool loop = false;
    float total = 0.0f; // seconds; the sum of every duration

    /** Attack to 1.0 in 5 ms, decay to 0.5 over 10 ms and to 0.3 over 1 s,
        then hold; release 0.1 s. */
    static Envelope makeDefault();

    /** Makes this envelope the default one in its own storage (no allocation
        when it holds room for four points). */
    void resetToDefault();

    /** One looping triangle period of 1/frequency (Hz): 0, up to 1, down to -1, back to 0. */
    static Envelope makeTriangleLfo (float frequency);

    /** Appends a point (duration in seconds) and recomputes the total. */
    void addPoint (float duration, float level);

    /** The level at t seconds. A looping envelope with a positive total wraps
        t into one period first; one without points is 0 everywhere. */
    float valueAt (float t) const noexcept;

    /** Duration of the last point in seconds: the release time of a
        non-looping envelope; 0 without points. */
    float lastDuration() const noexcept { return points.empty() ? 0.0f : points.back().duration; }

    /** Copies other's points, flag and total into this envelope's storage
        (no allocation while other has no more points than this one can hold). */
    void copyFrom (const Envelope& other);
};
} // namespace corvane
