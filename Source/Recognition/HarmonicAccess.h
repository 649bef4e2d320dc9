#pragma once

#include "Recognition/SalienceAnalysis.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace corvane
{
/** Shared vocabulary of the salience stage and the pitch-set scoring.

    Small inline readers over a filled SalienceAnalysis, so that each measure
    reads like its rule: S(p, m) is sharpenedAt, M(p, m) is magnitudeAt, and
    "walking the harmonics" is walkedHarmonicCount. Audio thread; no state.
*/
namespace harmonics
{
constexpr int firstPitch = 28;    // lowest MIDI note recognition works on
constexpr int lastPitch = 91;     // highest
constexpr int pitchSlots = 92;    // per-pitch tables hold notes 0..91
constexpr int count = 11;         // harmonics 1..11 are read per pitch
constexpr int spectrumBins = 1024;
constexpr int peakTableSize = 200; // peak tables hold one slot per peak region
constexpr int bassKind = 20;      // product kind of the bass edition

/** One slot per peak region, indexed by peak number. */
using PeakTable = std::array<float, peakTableSize>;

/** Per bin: 0 unclaimed, the MIDI note that alone claimed the bin's region, or -1 when claims met. */
using OwnershipMap = std::array<std::int32_t, spectrumBins>;

inline bool hasPitchRow (int p) noexcept { return p >= 0 && p < pitchSlots; }

/** Bin of harmonic m (1..11) of pitch p; 0 means none (and for pitches without a row). */
inline int binOf (const SalienceAnalysis& a, int p, int m) noexcept
{
    return hasPitchRow (p) ? static_cast<int> (a.harmonicBin[p][m]) : 0;
}

/** How many harmonics 1, 2, ... a walk visits: it stops at the first harmonic whose bin is 0. */
inline int walkedHarmonicCount (const SalienceAnalysis& a, int p) noexcept
{
    int m = 1;
    while (m <= count && binOf (a, p, m) > 0)
        ++m;
    return m - 1;
}

/** S(p, m): a missing harmonic reads bin 0, which the recognisers keep at 0. */
inline float sharpenedAt (const SalienceAnalysis& a, int p, int m) noexcept { return a.sharpened[binOf (a, p, m)]; }

/** M(p, m), with the same rule for missing harmonics. */
inline float magnitudeAt (const SalienceAnalysis& a, int p, int m) noexcept { return a.magnitude[binOf (a, p, m)]; }

inline bool isUnmaskedBin (const SalienceAnalysis& a, int bin) noexcept { return ! (a.maskedBin[bin] > 0.0f); }

/** nearest(x) = floor(x + 0.5), in single precision. */
inline int nearestBin (float x) noexcept { return static_cast<int> (std::floor (x + 0.5f)); }

inline int peakCount (const SalienceAnalysis& a) noexcept { return static_cast<int> (a.peakBin.size()); }

inline float sumOf (const PeakTable& table) noexcept
{
    float sum = 0.0f;
    for (float v : table)
        sum += v;
    return sum;
}
} // namespace harmonics
} // namespace corvane
