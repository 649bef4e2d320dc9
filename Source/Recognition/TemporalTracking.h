#pragma once

#include "Engine/Dsp/FloatRing.h"

#include <cstdint>

namespace corvane
{
struct SalienceAnalysis;

/** Per-pitch history of recent frames, from which a recogniser judges whether a note
    is rising (an onset) and whether it has risen steadily.

    Every recogniser carries one as its first base. For each pitch 28..91 (index
    k = note - 28) six histories keep the last 20 frames of harmonic sums the
    recogniser pushes each frame:
      0  log-compressed spectrum        3  sharpened spectrum
      1  square-root spectrum           4  least of three neighbouring root harmonics
      2  plain spectrum                 5  per-pitch onset values (polyphonic guitar)
    All storage is fixed; nothing allocates after construction. Audio thread only,
    inside the owning recogniser's processing.
*/
class TemporalTracking
{
public:
    static constexpr int historyCount = 6;
    static constexpr int pitchCount = 64;
    static constexpr int frameCount = 20;
    static constexpr int lowestNote = 28;
    static constexpr int highestNote = 91;
    static constexpr int noteTableSize = 92;
    static constexpr int counterStart = 10;

    enum History
    {
        logHistory = 0,
        rootHistory = 1,
        spectrumHistory = 2,
        sharpenedHistory = 3,
        minimumHistory = 4,
        onsetHistory = 5
    };

    /** 64 pitches by 20 frames, pitch-major, with one cursor shared by the 64 rings:
        the newest frame of every pitch is at the cursor. */
    struct PitchHistory
    {
        float values[pitchCount][frameCount] {};
        std::int32_t cursor = 0;

        /** Advances the cursor, then stores one value per pitch there. */
        void push (const float newest[pitchCount]) noexcept;

        /** Entry of pitch index k written n frames ago (0 = newest, n < 20). */
        float ago (int k, int n) const noexcept { return values[k][(cursor - n + frameCount) % frameCount]; }
    };

    struct Onset
    {
        float strength;
        int note;
    };

    /** The onset list of the last detectOnsets, strongest first. Its room covers every
        pitch, so filling it never allocates. */
    struct OnsetList
    {
        Onset items[pitchCount] {};
        int count = 0;

        const Onset* begin() const noexcept { return items; }
        const Onset* end() const noexcept { return items + count; }
        int size() const noexcept { return count; }
        bool empty() const noexcept { return count == 0; }
        void clear() noexcept { count = 0; }
    };

    TemporalTracking() noexcept { init(); }

    /** Zeroes the six histories and their cursors and empties the onset list; the two
        countdown arrays are left to the recogniser's sample-rate set-up. */
    void init() noexcept;

    void pushHistory (int history, const float values[pitchCount]) noexcept;

    /** Pushes one frame's harmonic sums of the four spectra (1024 bins each) and
        of the neighbour minima of the roots: spectrum into history 2, sharpened
        into 3, logs into 0, roots into 1, minima into 4. */
    void pushHarmonicSums (const SalienceAnalysis& analysis, const float* spectrum, const float* sharpened,
                           const float* logs, const float* roots) noexcept;

    /** Rise of the sharpened sums over the last three frames, or 0 when the root sums
        fell over those frames or the rise is negative. 0 for notes outside 28..91. */
    float onsetStrength (int note) const noexcept;

    /** Whether the root and log sums of the note rose at each of the three steps between
        the frames lag..lag+3 ago, the root sums by more than 10 % overall. */
    bool risesAt (int note, int lag) const noexcept;

    /** risesAt for any lag 0..13. */
    bool hasRecentRise (int note) const noexcept;

    /** Whether at least two of the four steps between the five newest frames rise by more
        than 5 %, in both the root and the log sums. */
    bool risesSteadily (int note) const noexcept;

    /** Per-frame onset marks (0, 0.25, 0.5 or 0.75 per note) of the polyphonic guitar
        recogniser; counts the two countdowns down and restarts them where a note rises
        steadily or stands out among its octave, twelfth and semitone neighbours. */
    void detectOnsets (const SalienceAnalysis& analysis, float out[noteTableSize]) noexcept;

    PitchHistory histories[historyCount];
    std::int32_t steadyRiseCounter[noteTableSize] {};
    std::int32_t onsetPeakCounter[noteTableSize] {};
    OnsetList onsets;

private:
    static bool isTrackedNote (int note) noexcept { return note >= lowestNote && note <= highestNote; }
};

/** Per pitch 28..91 (index note - 28): the sum of values (1024 bins) over the
    bins of the pitch's harmonic row that are 1 or more. */
void sumAtHarmonics (const SalienceAnalysis& analysis, const float* values, float out[TemporalTracking::pitchCount]) noexcept;

/** Per pitch 28..91: over the harmonics whose row neighbours both have bins, the
    sum of the least of the three neighbouring root values. */
void sumOfNeighbourMinima (const SalienceAnalysis& analysis, const float* roots, float out[TemporalTracking::pitchCount]) noexcept;

/** Largest of the 10 newest entries of a level ring; anything below the lowest finite
    float counts as that value. */
float recentMax (const FloatRing<50>& ring) noexcept;

/** Largest of the entries 3 to 9 frames ago of a level ring. */
float laggedMax (const FloatRing<50>& ring) noexcept;
} // namespace corvane
