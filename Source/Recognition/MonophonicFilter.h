#pragma once

#include "Engine/Music/PitchMask.h"
#include "Recognition/HypothesisEvaluator.h"
#include "Recognition/HypothesisList.h"

#include <cstdint>
#include <span>

namespace corvane
{
struct SalienceAnalysis;
struct SalienceCandidate;

/** The single-note guitar recogniser's decision of which note sounds: the
    look-ahead filter's evaluation with a beam of one.

    Each frame only the best hypothesis of the previous frame is extended, by
    at most three children: silence, its set without the frame's weak notes,
    and (unless the frame is weak) the strongest salience candidate alone when
    the frame supports it. As every child is a subset of its parent or a single
    candidate, the decided set never holds more than one note. Children are
    scored by the plain sum of the peak energy their profiles explain, sustained
    notes may only fade, notes whose levels differ by more than 5 times drop
    the weaker, and a note whose carried profile fell to half of what the frame
    shows is tried as struck again.

    Fixed storage (two lists with room for 6); audio thread, inside the
    recogniser's per-frame processing.
*/
class MonophonicFilter
{
public:
    static constexpr int room = 6;
    static constexpr int noteTableSize = 92;
    static constexpr int harmonicSlots = 12;

    /** The previous list holds the starting hypothesis: silence, score 1. */
    MonophonicFilter() noexcept;
    virtual ~MonophonicFilter() = default;

    MonophonicFilter (const MonophonicFilter&) = delete;
    MonophonicFilter& operator= (const MonophonicFilter&) = delete;

    /** One frame. candidates: the analysis's candidates, strongest first;
        onsets: not read here (the recogniser stores them in the analysis's
        evidence, where the support test reads them); ratios[note]: level now
        over 11 frames ago, below 0.4 marking a fading note; weak: the frame's
        strongest candidate is below the threshold, so no note may start. The
        analysis must stay alive until updateHolds. */
    void decide (SalienceAnalysis& analysis, std::span<const SalienceCandidate> candidates,
                 const float onsets[noteTableSize], const float ratios[noteTableSize], bool weak) noexcept;

    /** The decision of the last decide, as the look-ahead filter's output step:
        mask, ages[28..91] and the profile rows 28..91. Returns mask. */
    PitchMask& bestHypothesis (PitchMask& mask, std::uint8_t ages[noteTableSize],
                               float profiles[noteTableSize][harmonicSlots]) const noexcept;

    /** Raises (never lowers) the counters of the notes new in mask against
        previous, by the three hold tests the filters share. */
    void updateHolds (PitchMask mask, PitchMask previous, std::int32_t holds[noteTableSize]) noexcept;

    const HypothesisList& getHypotheses() const noexcept { return previous; }
    std::int32_t getFrameCounter() const noexcept { return frameCounter; }

private:
    void evaluate (const PitchSetHypothesis& parent, PitchMask set, bool weak) noexcept;

    HypothesisList previous;
    HypothesisList building;
    SalienceAnalysis* analysis = nullptr;
    std::int32_t frameCounter = 0;
    HypothesisEvaluator evaluator;
};
} // namespace corvane
