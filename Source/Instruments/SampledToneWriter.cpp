/*
 * Writes a synthetic looping tone into a 16-bit sample region and converts between hertz and whole
 * cycles per loop. Each partial is read from one shared sine table of loopLength entries, stepping
 * a phase index by its cycles per loop from a pseudo-random start, which the Generator supplies.
 * The constant tail and the Fade-shaped attack are summed into separate buffers, and the attack
 * also receives an optional low-passed noise thump. The tail is scaled to the requested RMS, the
 * attack gain is lowered until the onset peak fits, and the result is rounded into the region.
 */
#include "Instruments/SampledToneWriter.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace corvane
{
namespace
{
    /** The project's 48-bit linear congruential generator: deterministic on every platform. */
    struct Generator
    {
        // Only the low 48 bits matter after each step; the seed is used as given for the first
        // one.
        std::uint64_t state;

        double nextBipolar() noexcept
        {
            state = (25214903917ull * state + 11ull) & ((1ull << 48) - 1);
            // Bits 16 to 47 give a 32-bit value, and dividing by 2^31 maps it into 0..2, so the
            // result lies in [-1, 1).
            return (double) (state >> 16) / 2147483648.0 - 1.0;
        }
    };

    /** A fade from 1 at sample 0 that reaches exactly 0 at sample length: an
        exponential of the given time constant, lowered by its value at the end. */
    struct Fade
    {
        // Example: a time constant of 1 sample gives factor e^-1 ≈ 0.368; with length 2, floor ≈
        // 0.135 and scale ≈ 1.157, so next() yields 1, about 0.27, then 0.
        Fade (double timeConstantSamples, int length)
            : factor (std::exp (-1.0 / std::max (timeConstantSamples, 1.0))),
              floor (std::pow (factor, (double) length)),
              scale (1.0 / (1.0 - floor))
        {
        }

        double next() noexcept
        {
            // At sample n, current is factor^n, so the value is 1 at n = 0 and reaches 0 at n =
            // length; the max keeps later samples at 0.
            const double value = (current - floor) * scale;
            current *= factor;
            return std::max (value, 0.0);
        }

        double factor, floor, scale, current = 1.0;
    };
} // namespace

SampledToneWriter::SampledToneWriter (double r, int loop) : rate (r), loopLength (loop)
{
}

// Example: rate 48000 and loop 4800 turn 440 Hz into exactly 44 cycles; 445 Hz gives 44.5, which
// lround takes to 45, that is 450 Hz.
int SampledToneWriter::cyclesFor (double frequency) const noexcept
{
    return std::max (1, (int) std::lround (frequency * loopLength / rate));
}

double SampledToneWriter::frequencyOf (int cycles) const noexcept
{
    return cycles * rate / loopLength;
}

void SampledToneWriter::write (std::span<std::int16_t> region, const std::vector<Partial>& partials, const Thump& thump,
                               double tailRms, double peakLimit) const
{
    const int length = (int) region.size();
    // The loop is the last loopLength + 1 samples, so the sample at length - 1 equals the one at
    // loopStart.
    const int loopStart = length - 1 - loopLength;
    assert (loopStart >= 0);

    std::vector<double> sine ((size_t) loopLength);
    for (int i = 0; i < loopLength; ++i)
        sine[(size_t) i] = std::sin (2.0 * std::numbers::pi * i / loopLength);

    // Tail and attack are summed apart so that the attack alone can be scaled
    // under the peak limit. Each tail sample depends on its loop phase only,
    // so the loop repeats bit for bit.
    std::vector<double> tail ((size_t) length, 0.0), attack ((size_t) loopStart, 0.0);
    Generator phases { 0x5eedull + (std::uint64_t) loopLength };
    double tailPower = 0.0, loudest = 0.0;

    for (const auto& partial : partials)
    {
        // Reducing modulo loopLength keeps index + cycles below 2 * loopLength, so a single
        // subtraction wraps the index.
        const int cycles = partial.cyclesPerLoop % loopLength;
        // The random start phase depends only on loopLength and the partial's order, so equal
        // arguments give equal samples.
        int index = (int) ((phases.nextBipolar() + 1.0) * 0.5 * (loopLength - 1));
        Fade fade (partial.attackSeconds * rate, loopStart);

        for (int n = 0; n < length; ++n)
        {
            const double s = sine[(size_t) index];
            tail[(size_t) n] += partial.tailAmplitude * s;
            if (n < loopStart)
                attack[(size_t) n] += partial.attackAmplitude * fade.next() * s;

            index += cycles;
            if (index >= loopLength)
                index -= loopLength;
        }

        // A sine of amplitude a has mean power a^2 / 2, and the powers of sines at different
        // frequencies add.
        tailPower += 0.5 * partial.tailAmplitude * partial.tailAmplitude;
        loudest = std::max (loudest, partial.tailAmplitude);
    }

    if (thump.amplitude > 0.0)
    {
        Generator noise { thump.seed };
        // The thump lasts at most 80 ms and always ends by the loop start.
        const int thumpLength = std::min (loopStart, (int) (0.08 * rate));
        Fade fade (thump.seconds * rate, thumpLength);
        // Coefficient of a one-pole low-pass at lowPassHz; two of these filters in series smooth
        // the noise.
        const double coefficient = 1.0 - std::exp (-2.0 * std::numbers::pi * thump.lowPassHz / rate);
        double first = 0.0, second = 0.0;

        for (int n = 0; n < thumpLength; ++n)
        {
            first += coefficient * (noise.nextBipolar() - first);
            second += coefficient * (first - second);
            attack[(size_t) n] += thump.amplitude * loudest * fade.next() * second;
        }
    }

    // Example: a single partial of amplitude 1 has RMS 0.707, so a tailRms of 3000 gives a gain of
    // about 4243. Without tail power, everything stays silent.
    const double gain = tailPower > 0.0 ? tailRms / std::sqrt (tailPower) : 0.0;
    // About 0.5 ms, which is 24 samples at 48 kHz, limited to 1..loopStart. The first sample is
    // already at 1/24 of full level, and the ramp reaches 1 at sample 23.
    const int rampLength = std::clamp ((int) (0.0005 * rate), 1, std::max (loopStart, 1));
    auto ramp = [rampLength] (int n) { return std::min (1.0, (n + 1.0) / rampLength); };

    double attackGain = 1.0;
    // At most 40 attempts, each multiplying by 0.9, so the attack can fall to about 0.9^40,
    // roughly 1.5 %. Any peak still left is clipped by the clamp when the samples are written.
    for (int attempt = 0; attempt < 40; ++attempt)
    {
        double peak = 0.0;
        for (int n = 0; n < loopStart; ++n)
            peak = std::max (peak, std::abs (gain * ramp (n) * (tail[(size_t) n] + attackGain * attack[(size_t) n])));
        if (peak <= peakLimit)
            break;
        attackGain *= 0.9;
    }

    for (int n = 0; n < length; ++n)
    {
        // From the loop start on, only the tail is written, with no ramp, so the looped part
        // repeats exactly.
        const double value = n < loopStart ? ramp (n) * (tail[(size_t) n] + attackGain * attack[(size_t) n]) : tail[(size_t) n];
        region[(size_t) n] = (std::int16_t) std::lround (std::clamp (gain * value, -peakLimit, peakLimit));
    }
}
} // namespace corvane
