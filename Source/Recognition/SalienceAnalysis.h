#pragma once

#include "Recognition/SpectralStatistics.h"

#include <cstdint>
#include <vector>

namespace corvane
{
/** One ranked pitch of a frame's salience. */
struct SalienceCandidate
{
    float salience = 0.0f;
    std::int32_t pitch = 0;
};

/** Larger salience first (for sorting candidate lists). */
bool bySalienceDescending (const SalienceCandidate& a, const SalienceCandidate& b) noexcept;

/** The per-frame work record of recognition.

    The salience computation fills it from one spectrum frame, the harmonic-sum
    kernels write its best sums, and the rest of the frame's recognition reads
    it. Per-pitch arrays are indexed by MIDI note 0..91 (28..91 are used),
    per-bin arrays by bin 0..1023.

    Construction reserves the lists (allocates: make the record outside the
    audio callback and keep it as a member); reset() brings it back to exactly
    its constructed state without allocating, so one record serves every
    frame. Audio thread.
*/
struct SalienceAnalysis
{
    static constexpr int numPitches = 92;
    static constexpr int numBins = 1024;
    static constexpr int numHarmonics = 12;
    static constexpr int firstPitch = 28;
    static constexpr int lastPitch = 91;
    /** Room the peak lists keep; the peak search can report up to 511 peaks
        before the salience computation trims them to 199. */
    static constexpr int peakCapacity = 512;

    float bandSalience[numPitches];
    float f0Bin[numPitches];
    float binWidthHz;
    std::int32_t harmonicBin[numPitches][numHarmonics];
    float harmonicPeak[numPitches][numHarmonics];
    float harmonicCapped[numPitches][numHarmonics];
    float harmonicShare[numPitches][numHarmonics];
    float salience[numPitches];
    float sharpened[numBins];
    float magnitude[numBins];
    std::int32_t peakOfBin[numBins];
    float maskedBin[numBins];
    float envelope[numBins];
    float salienceCopy[numPitches];
    float evidence[numPitches];
    float harmonicSum[numPitches];
    std::vector<SalienceCandidate> candidates;
    std::vector<SalienceCandidate> accepted;
    std::vector<std::int32_t> peakBin;
    std::vector<std::int32_t> peakStart;
    std::vector<std::int32_t> peakEnd;
    std::int32_t referencePitch;
    float unmaskedPeakTotal;
    std::int32_t testCache[3][numPitches];

    /** Every array and scalar zero, every list empty with its room reserved. */
    SalienceAnalysis();

    /** Restores the constructed state; keeps the lists' room. Real-time safe. */
    void reset() noexcept;
};

/** Sum of magnitude over harmonics 1..11 of pitch (harmonics without a bin add
    nothing); 0 for a pitch outside 0..91. */
float harmonicMagnitudeSum (const SalienceAnalysis& analysis, int pitch) noexcept;

/** Sum of sharpened^2 over harmonics 1..11 of pitch (harmonics without a bin
    add nothing); 0 for a pitch outside 0..91. */
float harmonicEnergy (const SalienceAnalysis& analysis, int pitch) noexcept;
} // namespace corvane
