// Timing of one look-ahead decision per frame (both configurations) and of the
// harmonic attribution that every hypothesis child costs.
#include "Recognition/HarmonicAttribution.h"
#include "Recognition/NonRealTimeFilter.h"
#include "Recognition/PitchSalience.h"
#include "Recognition/SalienceAnalysis.h"
#include "Recognition/TemporalTracking.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>

namespace
{
using namespace corvane;

// Fakes a spectrum of 1024 bins for an 8192-point transform at 48 kHz, where each bin is 5.859 Hz
// wide. Each MIDI slot adds 11 harmonics as Gaussian bumps reaching 3 bins either side, with
// height 5/h. For example, slot 40 is 82.41 Hz, which puts its fundamental at bin 14.06.
std::array<float, 1024> chordSpectrum (std::initializer_list<double> slots)
{
    std::array<float, 1024> magnitude {};
    for (const double slot : slots)
    {
        const double f0 = 440.0 * std::pow (2.0, (slot - 69.0) / 12.0) / (48000.0 / 8192.0);
        for (int h = 1; h <= 11; ++h)
        {
            const double centre = f0 * h;
            for (int b = static_cast<int> (centre) - 3; b <= static_cast<int> (centre) + 3; ++b)
                if (b > 0 && b < 1024)
                    magnitude[static_cast<size_t> (b)] += static_cast<float> (5.0 / h * std::exp (-0.5 * (b - centre) * (b - centre) / 0.49));
        }
    }
    // Squares every bin above 0 and adds a fixed floor of 0.0025 times (i*7919)%13, which ranges
    // from 0 to 0.03. The DC bin is then zeroed.
    for (size_t i = 1; i < magnitude.size(); ++i)
        magnitude[i] = magnitude[i] * magnitude[i] + 0.0025f * static_cast<float> ((i * 7919) % 13);
    magnitude[0] = 0.0f;
    return magnitude;
}

std::unique_ptr<SalienceAnalysis> analysed (const std::array<float, 1024>& spectrum, int kind)
{
    auto analysis = std::make_unique<SalienceAnalysis>();
    // Kind 20 passes 10 and 1.5, any other kind 8 and 0.1. After the call, every evidence entry is
    // overwritten with 1.0.
    computeSalience (*analysis, kind, spectrum.data(), 48000, kind == 20 ? 10 : 8, kind == 20 ? 1.5f : 0.1f);
    std::fill (std::begin (analysis->evidence), std::end (analysis->evidence), 1.0f);
    return analysis;
}

// A held frame decided again and again; the profile memo is cleared as a new frame's
// salience stage would clear it.
void decideFrame (benchmark::State& state)
{
    // An argument of 10 selects the guitar case: the six-note chord, the guitar settings and
    // tuning 10. Any other value gives the bass case: note 52 alone, the bass settings and the
    // octave-raised tuning of 20.
    const bool guitar = state.range (0) == 10;
    auto analysis = analysed (guitar ? chordSpectrum ({ 40, 46, 53, 59, 63, 68 }) : chordSpectrum ({ 52 }), guitar ? 10 : 20);
    auto tracking = std::make_unique<TemporalTracking>();
    const auto settings = guitar ? NonRealTimeFilter::guitarSettings : NonRealTimeFilter::bassSettings;
    const Tuning tuning = guitar ? Tuning (10) : NonRealTimeFilter::octaveRaisedTuning (Tuning (20));
    auto filter = std::make_unique<NonRealTimeFilter> (*tracking, tuning, settings);

    float ratios[92];
    std::fill (std::begin (ratios), std::end (ratios), 1.0f);
    PitchMask decided;
    std::uint8_t ages[92] {};
    // Static, so the 92 by 12 table lives outside the stack and starts zeroed.
    static float profiles[92][12];

    for (auto _ : state)
    {
        // Zeroes 3 × 92 memo entries from testCache[0][0], so each decision begins without the
        // profiles the previous iteration memoised.
        std::fill (&analysis->testCache[0][0], &analysis->testCache[0][0] + 3 * 92, 0);
        filter->decide (*analysis, analysis->accepted, ratios, settings.maxNotes, 1.0f);
        benchmark::DoNotOptimize (filter->output (decided, ages, profiles));
    }
    // Reports how many hypotheses the filter holds after the last timed decision.
    state.counters["hypotheses"] = filter->getHypotheses().count;
}
BENCHMARK (decideFrame)->Arg (10)->Arg (20);

void attributeSixNotes (benchmark::State& state)
{
    auto analysis = analysed (chordSpectrum ({ 40, 46, 53, 59, 63, 68 }), 10);
    PitchMask set;
    for (const int note : { 40, 46, 53, 59, 63, 68 })
        set.add (note);
    // Static tables of 92 by 12 entries, zero at start and kept outside the stack;
    // attributeHarmonics writes into them on every iteration.
    static std::int32_t assigned[92][12];
    static float profile[92][12];

    for (auto _ : state)
    {
        attributeHarmonics (*analysis, set, assigned, profile);
        benchmark::DoNotOptimize (profile[40][1]);
    }
}
BENCHMARK (attributeSixNotes);
} // namespace

BENCHMARK_MAIN();
