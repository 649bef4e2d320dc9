/*
 * Builds the piano's shared table of 16-bit samples. For each zone, a SampledToneWriter writes a
 * hammered-string tone plus a short low-passed thump into that zone's region of one zero-filled
 * buffer. get returns a function-local static, so the first call generates the table and every
 * later call reuses it. The partials come from the zone's root key and grow more stretched and
 * more numerous in the low register.
 */
#include "Instruments/PianoSampleTable.h"

#include "Instruments/SampledToneWriter.h"

#include <cmath>

namespace corvane
{
const std::array<SampleZone, PianoSampleTable::numZones> PianoSampleTable::zones { {
    { 36, 37, 0, 36275, 14774 },
    { 40, 41, 36278, 83135, 16268 },
    { 43, 45, 83137, 146756, 33541 },
    { 48, 49, 146758, 204997, 21156 },
    { 52, 53, 204999, 244908, 17191 },
    { 55, 57, 244910, 290978, 23286 },
    { 60, 61, 290980, 342948, 18002 },
    { 64, 65, 342950, 391750, 19746 },
    { 67, 69, 391752, 436915, 22253 },
    { 72, 73, 436917, 468807, 8852 },
    { 76, 77, 468809, 492772, 9693 },
    { 79, 81, 492774, 532293, 10596 },
    { 84, 85, 532295, 560192, 6011 },
    { 88, 89, 560194, 574121, 3414 },
    { 93, 999, 574123, 586343, 2399 },
} };

namespace
{
    constexpr double highestPartialHz = 10500.0;
    // 32767 is the int16 maximum. The tail is aimed at 12% of full scale, and peaks are limited to
    // 90% of it.
    constexpr double tailRms = 0.12 * 32767.0;
    constexpr double peakLimit = 0.9 * 32767.0;

    // This is equal temperament with key 69 at 440 Hz. For example, key 81 gives 880 Hz.
    double keyFrequency (int key) { return 440.0 * std::pow (2.0, (key - 69) / 12.0); }

    /** A struck string: slightly stretched partials, a mellow tail, and an
        attack whose upper partials are louder and die away sooner. */
    std::vector<SampledToneWriter::Partial> hammeredString (const SampledToneWriter& writer, int rootKey)
    {
        const int fundamental = writer.cyclesFor (keyFrequency (rootKey));
        // Stiffness rises with key: 0.0001 at key 36, and 0.000196 at key 60.
        const double stiffness = 0.0001 + 0.000004 * (rootKey - 36);
        std::vector<SampledToneWriter::Partial> partials;
        int previous = 0;

        for (int h = 1; h <= 40; ++h)
        {
            // Partials are stretched by sqrt(1 + B·h²). For example, with a fundamental of 100
            // cycles, h = 10 and B = 0.0001, this gives 100·10·1.004988 ≈ 1005 cycles instead of
            // 1000.
            const int cycles = h == 1 ? fundamental
                                      : (int) std::lround (fundamental * h * std::sqrt (1.0 + stiffness * h * h));
            const double hz = writer.frequencyOf (cycles);
            // The loop stops at 10500 Hz, or when rounding fails to raise the cycle count. This
            // keeps counts strictly increasing and caps the list at 40 partials.
            if (hz >= highestPartialHz || cycles <= previous)
                break;

            previous = cycles;
            // Tail level falls as h^-1.6, damped further at high frequencies. The attack boosts
            // upper partials by (0.9 + 0.45h)·e^(hz/6000). The last field shrinks with h: 0.4 at h
            // = 1 and 0.1 at h = 6.
            const double tail = std::pow ((double) h, -1.6) * std::exp (-hz / 2500.0);
            const double attack = tail * (0.9 + 0.45 * h) * std::exp (hz / 6000.0);
            partials.push_back ({ cycles, tail, attack, 0.4 / (1.0 + 0.6 * (h - 1)) });
        }

        return partials;
    }
} // namespace

PianoSampleTable::PianoSampleTable() : samples (generate())
{
}

const PianoSampleTable& PianoSampleTable::get()
{
    static const PianoSampleTable table;
    return table;
}

std::vector<std::int16_t> PianoSampleTable::generate()
{
    // Zero-filling keeps any samples outside the regions silent.
    std::vector<std::int16_t> out ((size_t) numSamples, 0);

    for (int z = 0; z < numZones; ++z)
    {
        const auto& zone = zones[(size_t) z];
        const SampledToneWriter writer (sampleRate, zone.loopLength);
        SampledToneWriter::Thump thump;
        thump.amplitude = 0.5;
        thump.seconds = 0.006;
        thump.lowPassHz = 1800.0;
        // Each zone gets its own seed.
        thump.seed = 1000u + (unsigned) z;

        // The player reads one sample past end, so the region runs to end + 1.
        writer.write (std::span (out).subspan ((size_t) zone.start, (size_t) (zone.end + 2 - zone.start)),
                      hammeredString (writer, zone.rootKey), thump, tailRms, peakLimit);
    }

    return out;
}
} // namespace corvane
