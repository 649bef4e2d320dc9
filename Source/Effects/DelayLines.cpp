/*
 * Implements two delay lines on rings of doubles: one with a fractional delay per sample and
 * allpass-style interpolation, and one with a fixed delay plus feedback and feed-forward. Both
 * allocate only when sized, and their process calls allocate nothing. The variable line writes
 * each input before reading from the ring; the fixed line reads first, as its feedback recurrence
 * needs.
 */
#include "Effects/DelayLines.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace corvane
{
void VariableDelayLine::setMaximumDelay (int samples)
{
    maximumDelay = std::max (1, samples);
    // The extra slot means the oldest sample read, a full maximum back, never shares the slot just
    // written.
    memory.assign ((size_t) maximumDelay + 1, 0.0);
    clear();
}

void VariableDelayLine::clear() noexcept
{
    std::fill (memory.begin(), memory.end(), 0.0);
    writeIndex = 0;
    lastOutput = 0.0;
}

void VariableDelayLine::process (const double* input, const double* delays, double* output, int n) noexcept
{
    const int size = (int) memory.size();
    if (size == 0)
        return;

    const double longest = (double) (maximumDelay - 1);

    for (int i = 0; i < n; ++i)
    {
        memory[(size_t) writeIndex] = input[i];

        double d = delays[i];
        d = std::isfinite (d) ? std::clamp (d, 0.0, longest) : 0.0;
        const int k = (int) d;
        const double f = d - (double) k;

        // e.g. size 11, writeIndex 3 and delay 5.25 give newer 9, older 8 and f 0.25.
        const int newer = (writeIndex - k + size) % size;     // x[n - k]
        const int older = (writeIndex - k - 1 + size) % size; // x[n - k - 1]
        lastOutput = memory[(size_t) older] + (1.0 - f) * (memory[(size_t) newer] - lastOutput);
        output[i] = lastOutput;

        writeIndex = (writeIndex + 1) % size;
    }
}

FixedDelayLine::FixedDelayLine (int samples)
{
    setSize (samples);
}

void FixedDelayLine::setSize (int samples)
{
    memory.assign ((size_t) std::max (1, samples), 0.0);
    // Keeps an existing delay below the new size.
    delay = std::min (delay, (int) memory.size() - 1);
    clear();
}

void FixedDelayLine::checkDelay (int samples, int size)
{
    if (samples < 0)
        throw std::out_of_range ("Delay must be positive");

    if (samples >= size)
        throw std::out_of_range ("Delay must be less than delay line size");
}

void FixedDelayLine::checkFeedback (double value)
{
    // Written as a negated test so that NaN is refused too.
    if (! (std::abs (value) <= 1.0))
        throw std::out_of_range ("Feedback must be between -1 and 1 to avoid divergence");
}

void FixedDelayLine::setDelay (int samples)
{
    checkDelay (samples, getSize());
    delay = samples;
}

void FixedDelayLine::setFeedback (double value)
{
    checkFeedback (value);
    feedback = value;
}

void FixedDelayLine::clear() noexcept
{
    std::fill (memory.begin(), memory.end(), 0.0);
    writeIndex = 0;
}

void FixedDelayLine::process (const double* input, double* output, int n) noexcept
{
    const int size = (int) memory.size();
    // A delay of 0 would read the sample being computed: one sample back instead.
    const int m = std::clamp (delay, 1, std::max (1, size - 1));

    for (int i = 0; i < n; ++i)
    {
        // This read comes before the write, so a one-slot line still holds the previous u; e.g.
        // size 5, writeIndex 2 and M 3 read slot 4, which was written three samples earlier.
        const double delayed = memory[(size_t) ((writeIndex - m + size) % size)];
        const double u = input[i] + feedback * delayed;
        memory[(size_t) writeIndex] = u;
        // input[i] is read before output[i] is written, which is what lets the two arrays be the
        // same.
        output[i] = blend * u + feedforward * delayed;
        writeIndex = (writeIndex + 1) % size;
    }
}
} // namespace corvane
