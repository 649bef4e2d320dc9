/*
 * Checks the generated piano and electric-piano sample tables. Generation must repeat exactly and
 * match the shared tables. Each loop must wrap without a jump, play at its root key's pitch and
 * have nearly the same loudness as the others, and no sample may pass the ninety-percent bound.
 * tables() turns both tables' zone and record lists into Regions with one loop convention, and
 * binMagnitude measures single DFT bins over a loop. The last two tests trace the electric piano's
 * loop cross-fade step by step and check that loop preparation runs only once when eight threads
 * build models together.
 */
#include "Instruments/EPianoSampleTable.h"
#include "Instruments/PianoSampleTable.h"
#include "Instruments/mdaEPiano.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

namespace corvane
{
namespace
{
    /** A table region as the player reads it: the loop is [first, last - 1] and last repeats first. */
    struct Region
    {
        // rootKey is the key whose pitch the loop should play.
        int rootKey, first, last;
    };

    struct TableUnderTest
    {
        const char* name;
        double rate;
        std::vector<std::int16_t> samples;
        std::vector<Region> regions;
        // Largest allowed pitch error in cents: a loop holding whole cycles can only play
        // multiples of rate / loop length, so it can't hit the key's exact pitch.
        double worstRoundingCents;
    };

    std::vector<TableUnderTest> tables()
    {
        // Piano zones store an inclusive end, so the loop runs from end + 1 - loopLength, and end
        // + 1 is the sample that repeats the loop start.
        TableUnderTest piano { "piano", PianoSampleTable::sampleRate, PianoSampleTable::generate(), {}, 7.5 };
        for (const auto& zone : PianoSampleTable::zones)
            piano.regions.push_back ({ zone.rootKey, zone.end + 1 - zone.loopLength, zone.end + 1 });

        auto prepared = EPianoSampleTable::generate();
        // Only the first numPreparedRecords records get their loops prepared, the same slice that
        // the threaded test below prepares for its reference.
        EPianoSampleTable::prepareLoops (prepared, std::span (EPianoSampleTable::records).first (EPianoSampleTable::numPreparedRecords));
        TableUnderTest electric { "electric piano", EPianoSampleTable::sampleRate, prepared, {}, 10.5 };
        for (int r = 0; r < EPianoSampleTable::numRecords; ++r)
        {
            const auto& record = EPianoSampleTable::records[(size_t) r];
            // Records come in threes that share one root key, taken from the first record of each
            // three; for example r = 4 reads record 3's root key. Here record.end is used directly
            // as last, unlike the piano zones.
            electric.regions.push_back ({ EPianoSampleTable::records[(size_t) (r - r % 3)].rootKey, record.end - record.loopLength, record.end });
        }

        std::vector<TableUnderTest> out;
        out.push_back (std::move (piano));
        out.push_back (std::move (electric));
        return out;
    }

    /** Magnitude of one DFT bin of x[from, from + length), by Goertzel's recurrence. */
    double binMagnitude (const std::vector<std::int16_t>& x, int from, int length, int bin)
    {
        // Goertzel's coefficient 2 cos(2 pi bin / length), for the frequency that completes
        // exactly `bin` cycles over the window.
        const double coefficient = 2.0 * std::cos (2.0 * std::numbers::pi * bin / length);
        double previous = 0.0, beforePrevious = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const double current = x[(size_t) (from + i)] + coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = current;
        }
        // Magnitude from the last two recurrence states; std::max keeps rounding from passing a
        // negative value to the square root.
        return std::sqrt (std::max (0.0, previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious));
    }

    // Equal temperament from A = 440 Hz at key 69; key 60 gives about 261.63 Hz.
    double keyFrequency (int key) { return 440.0 * std::pow (2.0, (key - 69) / 12.0); }
} // namespace

TEST (PianoSampleTables, GenerationIsDeterministicAndTheSharedTablesHoldIt)
{
    const auto piano = PianoSampleTable::generate();
    // Generating twice proves the result is deterministic, and the shared piano table must hold
    // the same values.
    EXPECT_EQ (piano, PianoSampleTable::generate());
    EXPECT_EQ (piano.size(), (size_t) PianoSampleTable::numSamples);
    EXPECT_TRUE (std::equal (piano.begin(), piano.end(), PianoSampleTable::get().data()));

    auto electric = EPianoSampleTable::generate();
    EXPECT_EQ (electric, EPianoSampleTable::generate());
    EXPECT_EQ (electric.size(), (size_t) EPianoSampleTable::numSamples);
}

TEST (PianoSampleTables, LoopsWrapSeamlesslyAndTailsAreAtTheRootPitchAndEquallyLoud)
{
    for (const auto& table : tables())
    {
        SCOPED_TRACE (table.name);
        double quietest = 1e9, loudest = 0.0;

        for (const auto& region : table.regions)
        {
            SCOPED_TRACE (region.first);
            const int loop = region.last - region.first;
            // The last sample repeats the first, so the two may differ by at most one step of
            // rounding.
            EXPECT_LE (std::abs (table.samples[(size_t) region.last] - table.samples[(size_t) region.first]), 1);

            double power = 0.0;
            for (int i = region.first; i < region.last; ++i)
                power += (double) table.samples[(size_t) i] * table.samples[(size_t) i];
            const double rms = std::sqrt (power / loop);
            quietest = std::min (quietest, rms);
            loudest = std::max (loudest, rms);

            // The strongest bin within a fifth either side of the root is the fundamental.
            const double root = keyFrequency (region.rootKey), binHz = table.rate / loop;
            int strongest = 0;
            double strongestLevel = -1.0;
            // Searches bins from 0.7 to 1.4 times the root, never below bin 1; for example a 440
            // Hz root with binHz 2 spans bins 154 to 309.
            for (int bin = std::max (1, (int) (root * 0.7 / binHz)); bin <= (int) (root * 1.4 / binHz) + 1; ++bin)
                if (const double level = binMagnitude (table.samples, region.first, loop, bin); level > strongestLevel)
                {
                    strongestLevel = level;
                    strongest = bin;
                }

            // The strongest bin must be the whole-cycle frequency nearest the root, within half a
            // bin, and no more than worstRoundingCents off in pitch.
            EXPECT_LE (std::abs (strongest * binHz - root), 0.5 * binHz);
            EXPECT_LE (std::abs (1200.0 * std::log2 (strongest * binHz / root)), table.worstRoundingCents);
        }

        // The loudest and quietest loops of a table, by RMS, must differ by less than 1 dB.
        EXPECT_LT (20.0 * std::log10 (loudest / quietest), 1.0);
    }
}

TEST (PianoSampleTables, NoSampleBeyondNinetyPercentOfFullScale)
{
    for (const auto& table : tables())
    {
        const auto [lowest, highest] = std::minmax_element (table.samples.begin(), table.samples.end());
        EXPECT_GE (*lowest, -29491) << table.name;
        EXPECT_LE (*highest, 29491) << table.name;
        EXPECT_GT (*highest, 8000) << table.name; // and not silent
    }
}

TEST (PianoSampleTables, PianoZoneEightIsSlightlySharpAtNote69)
{
    const auto& zone = PianoSampleTable::zones[8];
    // Whole cycles nearest the root key's pitch over the loop length; zoneHz is the frequency
    // those cycles give, expected to be 1.7 cents above the key's pitch.
    const int cycles = (int) std::lround (keyFrequency (zone.rootKey) * zone.loopLength / PianoSampleTable::sampleRate);
    const double zoneHz = cycles * PianoSampleTable::sampleRate / zone.loopLength;
    EXPECT_NEAR (1200.0 * std::log2 (zoneHz / keyFrequency (zone.rootKey)), 1.7, 0.1);
}

TEST (EPianoLoopPreparation, CrossFadesFiftyOneStepsWithFallingSinglePrecisionWeightsTruncatingTowardZero)
{
    // Two records whose loop-start side holds 0 and whose end side holds +-1000:
    // each prepared sample then shows (1 - w) x 1000 for its step's weight.
    std::vector<std::int16_t> table (800, 0);
    const std::array<SampleZone, 2> records { { { 60, 60, 0, 300, 100 }, { 0, 0, 400, 700, 100 } } };
    // Fills 70 samples back from each end, so that samples past the cross-fade stay visible at
    // plus or minus 1000.
    for (int k = 0; k < 70; ++k)
    {
        table[(size_t) (300 - k)] = 1000;
        table[(size_t) (700 - k)] = -1000;
    }

    EPianoSampleTable::prepareLoops (table, records);

    EXPECT_EQ (table[300], table[200]); // the end sample repeats the loop start
    float weight = 1.0f;
    for (int k = 0; k < 70; ++k)
    {
        SCOPED_TRACE (k);
        // The weight starts at 1, so step 0 gives 0. Step 50 gives (1 - w) x 1000 just under 1000,
        // truncated to 999. Steps 51 and on stay untouched.
        const int expected = k < 51 ? (int) ((1.0f - weight) * 1000.0f) : 1000;
        EXPECT_EQ (table[(size_t) (300 - k)], expected);
        EXPECT_EQ (table[(size_t) (700 - k)], -expected);
        // Subtracting in single precision builds up the same rounding as the preparation that this
        // test expects.
        weight -= 0.02f;
    }

    EXPECT_EQ (table[250], 999);  // the 51st step: truncated, not rounded
    EXPECT_EQ (table[650], -999); // toward zero, not down
    EXPECT_EQ (table[249], 1000); // and no 52nd step
}

TEST (EPianoLoopPreparation, RunsOnceWhenModelsAreMadeOnSeveralThreadsAtOnce)
{
    std::vector<std::thread> threads;
    std::vector<const std::int16_t*> seen (8);
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back ([&seen, t] {
            auto programs = mdaEPiano::makePrograms();
            mdaEPiano model (programs);
            // Each thread builds an electric-piano model and records the address of the shared
            // table.
            seen[t] = EPianoSampleTable::get().data();
        });
    for (auto& thread : threads)
        thread.join();

    // The reference is one preparation pass over freshly generated data; every thread must see
    // that one table at one address.
    auto expected = EPianoSampleTable::generate();
    EPianoSampleTable::prepareLoops (expected, std::span (EPianoSampleTable::records).first (EPianoSampleTable::numPreparedRecords));

    for (const auto* data : seen)
        EXPECT_EQ (data, seen.front());
    EXPECT_TRUE (std::equal (expected.begin(), expected.end(), seen.front()));
}
} // namespace corvane
