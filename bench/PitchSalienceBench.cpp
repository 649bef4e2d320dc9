// Timing of the salience stage on a two-note bass frame, and of the support
// test that the tracking filters call many times per frame.
#include "Recognition/PitchSalience.h"
#include "Recognition/PitchSetScoring.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>

namespace
{
using namespace corvane;

// Builds a 1024-bin test spectrum for MIDI notes 45 and 52. Each note gets 11 harmonics with
// amplitude 10/h, each spread over seven bins.
std::array<float, 1024> twoNoteSpectrum()
{
    std::array<float, 1024> magnitude {};
    for (double slot : { 45.0, 52.0 })
    {
        // Turns the MIDI note into Hz and then into a bin index, with a bin width of 48000/8192 ≈
        // 5.86 Hz. Note 45 is 110 Hz, which lands near bin 18.8.
        const double f0 = 440.0 * std::pow (2.0, (slot - 69.0) / 12.0) / (48000.0 / 8192.0);
        for (int h = 1; h <= 11; ++h)
        {
            const double centre = f0 * h;
            // The Gaussian has variance 0.49 (0.7 bins). Bins outside 1..1023 are skipped, so high
            // harmonics never write past the array.
            for (int b = static_cast<int> (centre) - 3; b <= static_cast<int> (centre) + 3; ++b)
                if (b > 0 && b < 1024)
                    magnitude[static_cast<size_t> (b)] += static_cast<float> (10.0 / h * std::exp (-0.5 * (b - centre) * (b - centre) / 0.49));
        }
    }
    // Squares each bin and adds a fixed floor of 0.01 × ((i·7919) mod 13), at most 0.12. This way
    // the bins between peaks are never exactly zero.
    for (size_t i = 1; i < magnitude.size(); ++i)
        magnitude[i] = magnitude[i] * magnitude[i] + 0.01f * static_cast<float> ((i * 7919) % 13);
    magnitude[0] = 0.0f;
    return magnitude;
}

void salienceFrame (benchmark::State& state)
{
    const auto spectrum = twoNoteSpectrum();
    auto analysis = std::make_unique<SalienceAnalysis>();
    const int kind = static_cast<int> (state.range (0));
    for (auto _ : state)
    {
        // Arg 20 passes 10 as the fifth argument and every other kind passes 8.
        computeSalience (*analysis, kind, spectrum.data(), 48000, kind == 20 ? 10 : 8, 1.5f);
        benchmark::DoNotOptimize (analysis->accepted.data());
    }
}
BENCHMARK (salienceFrame)->Arg (10)->Arg (20);

// Every pitch tested against a three-note set, with the profile memo cleared each frame.
void supportTestsPerFrame (benchmark::State& state)
{
    const auto spectrum = twoNoteSpectrum();
    auto analysis = std::make_unique<SalienceAnalysis>();
    computeSalience (*analysis, 20, spectrum.data(), 48000, 10, 1.5f);
    // After one real salience pass, every evidence entry is forced to 1, so each support test sees
    // the same evidence.
    for (auto& e : analysis->evidence)
        e = 1.0f;
    PitchMask others;
    others.add (45);
    others.add (52);
    others.add (57);
    for (auto _ : state)
    {
        // Without this reset, every iteration after the first would read the earlier results back
        // from testCache.
        for (auto& row : analysis->testCache)
            for (auto& v : row)
                v = 0;
        int supported = 0;
        // Tests 64 pitches, 28 to 91 inclusive.
        for (int p = 28; p <= 91; ++p)
            supported += isPitchSupported (*analysis, p, others, false) ? 1 : 0;
        benchmark::DoNotOptimize (supported);
    }
}
BENCHMARK (supportTestsPerFrame);
} // namespace

BENCHMARK_MAIN();
