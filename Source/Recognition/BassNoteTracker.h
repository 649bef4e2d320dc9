#pragma once

#include "Engine/Dsp/FloatRing.h"
#include "Engine/Music/PitchMask.h"
#include "Recognition/TemporalTracking.h"

#include <cstdint>

namespace corvane
{
struct SalienceAnalysis;

/** Per-pitch note state of the bass recogniser: how long each decided pitch
    has sounded, whether it is fading, its smoothed harmonic profile, and
    whether the same pitch was just struck again.

    A pitch becomes active when it enters the decided set and inactive when
    it leaves it. While active its profile keeps the maximum of the first ten
    frames and then may fall by at most 5 % per frame, so a fresh pluck of the
    same string shows as harmonics well above the profile. Such a re-attack
    needs, besides that, a level jump a few frames back and a rising energy
    peak on that pitch; it restarts the pitch's age at 1.

    pickSingleNote then reduces the active pitches to the one note the bass
    plays, holding the last pick over short gaps.

    Pitches are analysis pitches 28..91. Fixed storage only; audio thread,
    inside the recogniser's per-frame processing; nothing allocates.
*/
class BassNoteTracker
{
public:
    static constexpr int noteTableSize = 92;
    static constexpr int harmonicSlots = 12;
    static constexpr int ringSize = 100;
    static constexpr int maxListed = 6;
    static constexpr float fadingRatio = 0.4f;
    static constexpr int holdFrames = 20;

    struct RisePair
    {
        float rise = -1.0f;
        std::int32_t pitch = -1;
    };

    BassNoteTracker() noexcept { init(); }

    /** Everything inactive, histories zero, rise pairs {-1, -1}, no pick. */
    void init() noexcept;

    /** One frame. level: the recogniser's newest level-envelope value;
        decided: the pitches decided for this frame (the first six count);
        riseRatio: per pitch, level now over 11 frames ago; threshold: the
        salience threshold (ten times the sensitivity). */
    void update (float level, const SalienceAnalysis& analysis, PitchMask decided,
                 const float riseRatio[noteTableSize], float threshold) noexcept;

    /** Active pitches that are not fading. */
    PitchMask activePitches() const noexcept;

    /** The one pitch to report from candidates: a young one (age 2 or less)
        at once when the analysis supports it as a note of its own, else the previous pick while it is among them unless another
        has more than twice its harmonic magnitude and the previous is fading
        (rise ratio below 0.6); with no candidate the last pick is held for 20
        frames. Returns 0 for none. */
    int pickSingleNote (SalienceAnalysis& analysis, PitchMask candidates,
                        const std::uint8_t pitchAges[noteTableSize], const float riseRatio[noteTableSize]) noexcept;

    const RisePair& newestPair() const noexcept { return risePairs[riseIndex]; }
    const RisePair& pairAgo (int h) const noexcept { return risePairs[((riseIndex - h) % ringSize + ringSize) % ringSize]; }
    std::int32_t pickAgo (int h) const noexcept { return picks[((pickIndex - h) % ringSize + ringSize) % ringSize]; }

    float records[noteTableSize][harmonicSlots] {};
    std::uint8_t ages[noteTableSize] {};
    std::uint8_t suppressed[noteTableSize] {};
    FloatRing<ringSize> levelHistory;
    FloatRing<ringSize> levelJumps;
    TemporalTracking::PitchHistory energyHistory;
    RisePair risePairs[ringSize] {};
    std::int32_t riseIndex = 0;
    RisePair current;
    std::int32_t picks[ringSize] {};
    std::int32_t pickIndex = 0;
    std::int32_t lastPick = 0;
    std::int32_t holdCount = 0;

private:
    void pushRisePair (RisePair pair) noexcept;
    void pushPick (std::int32_t pick) noexcept;
    void detectReattack (const SalienceAnalysis& analysis, float threshold) noexcept;

    // Per-frame work of the harmonic attribution, kept here so update allocates nothing.
    std::int32_t assigned[noteTableSize][harmonicSlots] {};
    float profile[noteTableSize][harmonicSlots] {};
};

/** Largest of the entries k to 14 frames ago (0 = newest); -3.4028235e38 when
    k > 14. NaN entries never win. */
float maxSince (const FloatRing<BassNoteTracker::ringSize>& ring, int k) noexcept;
} // namespace corvane
