#pragma once

#include "Instruments/SampleZone.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace corvane
{
/** The electric piano's sample table: 11 key zones of three velocity layers
    (33 records, 3z + layer) of signed 16-bit mono samples at 32000 Hz. Each
    record holds a tine tone at its zone's root key: layer 0 nearly a sine,
    layer 1 brighter, layer 2 with a bell-like attack partial and the even
    harmonics of a hard strike, all below 16 kHz. The last loopLength samples
    before a record's end repeat: the sample at end equals the one a loop
    length earlier. Only the first record of a key zone carries its keys;
    key zones 9 and 10 share one region for layers 0 and 1.

    Generated deterministically once, on first use (get), then its loops are
    cross-faded (prepareLoops) and it is shared read-only by every
    electric-piano model. Threads: get from any thread but the audio thread.
*/
class EPianoSampleTable
{
public:
    static constexpr double sampleRate = 32000.0;
    static constexpr int numRecords = 33;
    static constexpr int numKeyZones = 11;
    static constexpr int numSamples = 422409;
    /** Records 0 to 27 have their loops cross-faded. */
    static constexpr int numPreparedRecords = 28;
    static const std::array<SampleZone, numRecords> records;

    /** The shared table, generated and prepared by the first caller. */
    static const EPianoSampleTable& get();

    /** A fresh generation of the samples before the loop preparation. */
    static std::vector<std::int16_t> generate();

    /** Cross-fades the samples before each record's end into the ones a loop
        length earlier, over 51 steps with a single-precision weight falling
        from 1 by 0.02 per step, truncating toward zero; the end sample then
        equals the one a loop length before it. */
    static void prepareLoops (std::span<std::int16_t> table, std::span<const SampleZone> recordsToPrepare);

    const std::int16_t* data() const noexcept { return samples.data(); }

private:
    EPianoSampleTable();

    std::vector<std::int16_t> samples;
};
} // namespace corvane
