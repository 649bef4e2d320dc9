#pragma once

#include "Recognition/SalienceAnalysis.h"

#include <array>
#include <cstdint>
#include <span>

namespace corvane
{
/** One fundamental of a kernel's fixed grid: f0 in bins (a multiple of 0.25),
    its pitch slot (nearest MIDI note) and the bins of its harmonics 1..11 that
    lie at or below bin 1022. */
struct HarmonicSumCandidate
{
    float f0 = 0.0f;
    std::int32_t slot = 0;
    std::int32_t numHarmonics = 0;
    std::array<std::int16_t, 11> bins {};
};

/** The grids in the order the kernels evaluate them: the top octave from the
    largest f0 down, each value followed at once by its halvings that stay on
    the quarter-bin grid. Built once at program start; read-only. */
std::span<const HarmonicSumCandidate> harmonicSumGrid48k() noexcept;
std::span<const HarmonicSumCandidate> harmonicSumGrid44k() noexcept;

/** For every pitch slot 36..87, the largest sum of sharpened over a grid
    candidate's harmonics, and the f0 of the first candidate (in evaluation
    order) that reached it; other slots get -10000 and f0 0. For spectra on
    the 8192-point grid at 48 kHz (5.859375 Hz bins) and 44.1 kHz
    (5.38330078125 Hz bins) respectively. Allocation-free: audio thread. */
void harmonicSums48k (SalienceAnalysis& analysis, const float* sharpened) noexcept;
void harmonicSums44k (SalienceAnalysis& analysis, const float* sharpened) noexcept;

/** Keeps (sum, f0) for the slot when sum is strictly above the slot's best. */
void keepBest (SalienceAnalysis& analysis, int slot, float f0, float sum) noexcept;
} // namespace corvane
