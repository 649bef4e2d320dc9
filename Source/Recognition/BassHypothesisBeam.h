#pragma once

#include "Engine/Music/PitchMask.h"
#include "Recognition/PitchSetHypothesis.h"

#include <cstdint>

namespace corvane
{
struct SalienceAnalysis;

/** The bass recogniser's search for the one note that sounds: up to 150
    single-note paths through the frames, each scored by the harmonic energy
    its note explains, frame after frame.

    Each advance() keeps the three best paths (plus the best silent one when
    those three all hold a note) and extends every one of them by one frame:
    a path that is old enough may fall silent, every path may continue without
    its fading note, and every path may switch to the frame's proposed pitch.
    Paths of equal sets are not merged; the best path's set is the output.
    A silent path explains nothing, so it wins only until a note has explained
    more over the frames than the others.

    Pitches are the bass recogniser's analysis pitches 28..91 (an octave above
    the played note). All storage is fixed: two lists of 150 hypotheses, one
    being read while the next frame's is built. Audio thread only, inside the
    recogniser's per-frame processing; nothing allocates.
*/
class BassHypothesisBeam
{
public:
    static constexpr int capacity = 150;
    static constexpr int noteTableSize = 92;
    static constexpr int parentsKept = 3;
    static constexpr int maxParents = parentsKept + 1;
    static constexpr int silenceAge = 10;    // frames a note must sound before its path may fall silent
    static constexpr float fadingRatio = 0.4f;
    static constexpr float proposalFloor = 0.05f;

    /** A list of paths with the explained energies of one frame, computed
        once per pitch (0 = not yet computed). */
    struct List
    {
        PitchSetHypothesis hypotheses[capacity] {};
        std::int32_t count = 0;
        float energyCache[noteTableSize] {};

        void clear() noexcept;
    };

    BassHypothesisBeam() noexcept { init(); }

    BassHypothesisBeam (const BassHypothesisBeam&) = delete;
    BassHypothesisBeam& operator= (const BassHypothesisBeam&) = delete;

    /** Back to the one starting path (silence, score 1) and frame counter 0. */
    void init() noexcept;

    /** Copies a hypothesis in at the end; ignored when the beam holds 150. */
    void append (const PitchSetHypothesis& hypothesis) noexcept;

    /** One frame. analysis: the frame's first analysis, kept until the next
        advance; proposal[pitch] > 0.05 proposes a new note; riseRatio[pitch]
        is the pitch's level now over its level 11 frames ago (below 0.4: fading;
        a NaN is not fading). */
    void advance (SalienceAnalysis& analysis, const float proposal[noteTableSize], const float riseRatio[noteTableSize]) noexcept;

    /** The best path's set: empty or one pitch. */
    PitchMask output() const noexcept { return best().mask; }

    /** The path with the greatest score; the first in list order on ties. */
    const PitchSetHypothesis& best() const noexcept;

    /** The parents of the next frame (pointers into the held list), best
        first; returns how many (at most four). */
    int selectParents (const PitchSetHypothesis* parents[maxParents]) noexcept;

    /** Appends to list a child of parent for mask (made from parentMask for the
        age rule) scored parent's score + the energy mask explains. Null when the
        list is full. */
    PitchSetHypothesis* addChild (List& list, int frame, PitchMask parentMask, PitchMask mask, const PitchSetHypothesis& parent) noexcept;

    /** The children of one parent: silence when it is old enough, its own set
        without the suppressed pitches, and the proposed pitch. */
    void expand (const PitchSetHypothesis& parent, List& list, const float proposal[noteTableSize], PitchMask suppressed) noexcept;

    /** Pitches not allowed to sound this frame: fading ones and those below
        half the harmonic sum of a semitone neighbour. */
    static PitchMask suppressedPitches (const SalienceAnalysis& analysis, const float riseRatio[noteTableSize]) noexcept;

    /** Energy of the sharpened peaks the single pitch explains with its
        neighbour-capped harmonics (masked regions excluded). */
    static float explainedEnergy (const SalienceAnalysis& analysis, int pitch) noexcept;

    const List& held() const noexcept { return lists[current]; }
    int getCount() const noexcept { return held().count; }
    std::int32_t getFrameCounter() const noexcept { return frameCounter; }

private:
    float cachedEnergy (List& list, int pitch) noexcept;

    List lists[2];
    int current = 0;
    std::int32_t frameCounter = 0;
    SalienceAnalysis* analysis = nullptr;
    const PitchSetHypothesis* sorted[capacity] {};
};
} // namespace corvane
