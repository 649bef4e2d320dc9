/*
 * Builds the electric piano's sample data: generate synthesises a tine tone into each record's
 * span of one 16-bit buffer from a per-layer list of harmonics, and the constructor then
 * cross-fades the loop ends of the prepared records. tine turns a layer's harmonics into writer
 * partials with whole cycle counts, dropping those at or above the highest allowed frequency. The
 * finished table is built once behind get and only read afterwards.
 */
#include "Instruments/EPianoSampleTable.h"

#include "Instruments/SampledToneWriter.h"

#include <cmath>

namespace corvane
{
const std::array<SampleZone, EPianoSampleTable::numRecords> EPianoSampleTable::records { {
    { 36, 39, 0, 8476, 4400 },          { 0, 0, 8477, 16248, 4903 },        { 0, 0, 16249, 34565, 6398 },
    { 43, 45, 34566, 41384, 3938 },     { 0, 0, 41385, 45760, 1633 },       { 0, 0, 45761, 65211, 5245 },
    { 48, 51, 65212, 72897, 2937 },     { 0, 0, 72898, 78626, 2203 },       { 0, 0, 78627, 100387, 6368 },
    { 55, 57, 100388, 116297, 10452 },  { 0, 0, 116298, 127661, 5217 },     { 0, 0, 127662, 144113, 3099 },
    { 60, 63, 144114, 152863, 4284 },   { 0, 0, 152864, 173107, 3916 },     { 0, 0, 173108, 192734, 2937 },
    { 67, 69, 192735, 204598, 4732 },   { 0, 0, 204599, 218995, 4733 },     { 0, 0, 218996, 233801, 2285 },
    { 72, 75, 233802, 248011, 4098 },   { 0, 0, 248012, 265287, 4099 },     { 0, 0, 265288, 282255, 3609 },
    { 79, 81, 282256, 293776, 2446 },   { 0, 0, 293777, 312566, 6278 },     { 0, 0, 312567, 330200, 2283 },
    { 84, 87, 330201, 348889, 2689 },   { 0, 0, 348890, 365675, 4370 },     { 0, 0, 365676, 383661, 5225 },
    { 91, 93, 383662, 393372, 2811 },   { 0, 0, 383662, 393372, 2811 },     { 0, 0, 393373, 406045, 4522 },
    { 96, 999, 406046, 414486, 2306 },  { 0, 0, 406046, 414486, 2306 },     { 0, 0, 414487, 422408, 2169 },
} };

namespace
{
    constexpr double highestPartialHz = 15500.0;
    // Both levels are fractions of 16-bit full scale handed to the writer: 0.12 for the tail and
    // 0.9 as the peak ceiling.
    constexpr double tailRms = 0.12 * 32767.0;
    constexpr double peakLimit = 0.9 * 32767.0;

    // Equal-tempered frequency of a MIDI key: 69 gives 440 Hz, 81 gives 880 Hz.
    double keyFrequency (int key) { return 440.0 * std::pow (2.0, (key - 69) / 12.0); }

    struct Harmonic
    {
        double multiple, tail, attack, attackSeconds;
    };

    // Layer 0: nearly a sine. Layer 1: brighter. Layer 2: a hard strike, its
    // even harmonics strong and a bell-like inharmonic partial in the attack.
    const std::vector<Harmonic> layerHarmonics[3] = {
        { { 1, 1.0, 0.5, 0.2 }, { 2, 0.04, 0.08, 0.05 }, { 3, 0.015, 0.03, 0.03 } },
        { { 1, 1.0, 0.8, 0.15 }, { 2, 0.3, 0.5, 0.08 }, { 3, 0.18, 0.3, 0.06 }, { 4, 0.08, 0.2, 0.04 },
          { 5, 0.05, 0.12, 0.03 }, { 6, 0.025, 0.08, 0.025 } },
        { { 1, 1.0, 1.2, 0.12 }, { 2, 0.55, 1.0, 0.07 }, { 3, 0.2, 0.4, 0.05 }, { 4, 0.3, 0.6, 0.04 },
          { 5, 0.08, 0.2, 0.03 }, { 6, 0.12, 0.35, 0.025 }, { 8, 0.05, 0.2, 0.02 }, { 7.3, 0.0, 1.5, 0.015 } },
    };

    std::vector<SampledToneWriter::Partial> tine (const SampledToneWriter& writer, int rootKey, int layer)
    {
        const int fundamental = writer.cyclesFor (keyFrequency (rootKey));
        std::vector<SampledToneWriter::Partial> partials;

        for (const auto& h : layerHarmonics[layer])
        {
            // Each partial is the fundamental's cycle count times its multiple, rounded: a
            // fundamental of 100 gives 200, 300 and, for 7.3, 730, so every partial is a whole
            // number of cycles.
            const int cycles = (int) std::lround (fundamental * h.multiple);
            // Partials at or above 15500 Hz are left out, so higher zones keep fewer harmonics.
            if (writer.frequencyOf (cycles) < highestPartialHz)
                partials.push_back ({ cycles, h.tail, h.attack, h.attackSeconds });
        }

        return partials;
    }
} // namespace

EPianoSampleTable::EPianoSampleTable() : samples (generate())
{
    // Only the first numPreparedRecords records are cross-faded; the rest keep their generated
    // loop ends.
    prepareLoops (samples, std::span (records).first (numPreparedRecords));
}

const EPianoSampleTable& EPianoSampleTable::get()
{
    // A function-local static: C++ builds it once, on the first call, even when threads call at
    // the same time.
    static const EPianoSampleTable table;
    return table;
}

std::vector<std::int16_t> EPianoSampleTable::generate()
{
    std::vector<std::int16_t> out ((size_t) numSamples, 0);

    for (int r = 0; r < numRecords; ++r)
    {
        const auto& record = records[(size_t) r];
        // Records come three per zone, so r % 3 is the layer and r − layer the zone's first
        // record, the only one carrying keys.
        const int layer = r % 3;
        if (layer > 0 && record.start == records[(size_t) r - 1].start)
            continue; // a region shared with the layer below

        const int rootKey = records[(size_t) (r - layer)].rootKey;
        const SampledToneWriter writer (sampleRate, record.loopLength);
        // end is inclusive, so a record spans end + 1 − start samples.
        writer.write (std::span (out).subspan ((size_t) record.start, (size_t) (record.end + 1 - record.start)),
                      tine (writer, rootKey, layer), {}, tailRms, peakLimit);
    }

    return out;
}

void EPianoSampleTable::prepareLoops (std::span<std::int16_t> table, std::span<const SampleZone> recordsToPrepare)
{
    for (const auto& record : recordsToPrepare)
    {
        const int end = record.end, loop = record.loopLength;
        float weight = 1.0f;

        for (int k = 0; weight > 0.0f; ++k)
        {
            // Step k blends the sample k before the end with the one a loop length earlier; every
            // loop length in records exceeds the fade, so the earlier sample has not yet been
            // rewritten.
            const float faded = weight * (float) table[(size_t) (end - loop - k)] + (1.0f - weight) * (float) table[(size_t) (end - k)];
            table[(size_t) (end - k)] = (std::int16_t) faded; // the conversion truncates toward zero
            weight -= 0.02f;
        }
    }
}
} // namespace corvane
