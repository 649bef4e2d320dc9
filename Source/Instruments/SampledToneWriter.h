#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace corvane
{
/** Writes one synthetic instrument tone into a region of a 16-bit sample
    table, made so that a looping sample player can hold it forever.

    Every partial sits on a whole number of cycles per loop, so the last
    loopLength + 1 samples of the region repeat exactly (the sample after the
    loop equals the loop's first) and the wrap is seamless; the pitch is set
    by these frequencies from the first sample on. Each partial has a constant
    tail amplitude and an extra attack amplitude that fades and reaches zero
    exactly at the loop start, as does an optional noise thump, so the tail
    has constant amplitude (the player supplies the decay). The tail is
    scaled to a given RMS; the attack is scaled down where it would exceed
    the peak limit, so no sample clips.

    Deterministic: the same arguments give the same samples. Runs off the
    audio thread (it allocates).
*/
class SampledToneWriter
{
public:
    struct Partial
    {
        int cyclesPerLoop;      // frequency = cyclesPerLoop x rate / loopLength
        double tailAmplitude;   // relative to the other partials
        double attackAmplitude; // added at the onset, relative as above
        double attackSeconds;   // time constant of the attack's fade
    };

    struct Thump
    {
        double amplitude = 0.0;   // relative to the partials' amplitudes
        double seconds = 0.005;   // time constant of its decay
        double lowPassHz = 2000.0;
        std::uint64_t seed = 1;
    };

    /** rate in Hz; loopLength in samples, at most region.size() - 1. */
    SampledToneWriter (double rate, int loopLength);

    /** Whole cycles per loop nearest to frequency (Hz), at least 1. */
    int cyclesFor (double frequency) const noexcept;
    /** Frequency (Hz) of a partial with cycles per loop. */
    double frequencyOf (int cycles) const noexcept;

    /** Fills region. tailRms and peakLimit are in sample units (full scale 32767). */
    void write (std::span<std::int16_t> region, const std::vector<Partial>& partials, const Thump& thump,
                double tailRms, double peakLimit) const;

private:
    const double rate;
    const int loopLength;
};
} // namespace corvane
